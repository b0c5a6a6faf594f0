"""What the end-to-end scripts beside e2e.py share: a private desktop (XDG folders and HOME
under the work folder) and one shell run on a fresh copy of the demo installation with test
pages in its server folder."""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import harness as gd  # noqa: E402

PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages")


def desktop(work):
    """Environment of a private desktop: every XDG folder and HOME below work."""
    env = {}
    for var, sub in (("HOME", "home"), ("XDG_DATA_HOME", "home/.local/share"),
                     ("XDG_CONFIG_HOME", "home/.config"), ("XDG_CACHE_HOME", "home/.cache")):
        env[var] = os.path.join(work, sub)
        os.makedirs(env[var], exist_ok=True)
    env["XDG_DATA_DIRS"] = "/usr/share"
    return env


class ShellRun:
    """One shell process on a fresh copy of the demo installation."""

    def __init__(self, session, exe, work, name, env, config=None, pages=()):
        self.dir = os.path.join(work, name)
        self.inst = gd.stage(self.dir, exe)
        for p in pages:
            shutil.copy2(os.path.join(PAGES, p), os.path.join(self.dir, "server", p))
        if config:
            gd.write_config(self.inst, config)
        self.cfg = gd.read_config(self.inst)
        self.shell = gd.Shell(session, self.inst, env)

    def page_url(self, name):
        return "file://" + os.path.join(self.dir, "server", name)

    def login_placed(self, name):
        """A login window element in its window's coordinates, as the shell places it."""
        return gd.layout(self.inst, 1280)[name]

    def stop(self):
        self.shell.stop()
