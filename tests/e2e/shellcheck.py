"""What the end-to-end scripts beside e2e.py share: a private desktop (XDG folders and HOME
under the work folder) and one shell run on a fresh copy of the demo installation with test
pages in its server folder."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import harness as gd  # noqa: E402

PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages")


def desktop(work):
    """Environment of a private desktop: every XDG folder and HOME below work."""
    return gd.private_home(work)


class ShellRun(gd.Copy):
    """One shell process on a fresh copy of the demo installation."""

    def __init__(self, session, exe, work, name, env, config=None, pages=()):
        super().__init__(os.path.join(work, name), exe, config=config,
                         pages=[os.path.join(PAGES, p) for p in pages])
        self.shell = gd.Shell(session, self.inst, env)

    def login_placed(self, name):
        """A login window element in its window's coordinates, as the shell places it."""
        return gd.layout(self.inst, 1280)[name]

    def stop(self):
        self.shell.stop()
