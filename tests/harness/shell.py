"""One run of the shell on an installation."""

import os
import subprocess

from .processes import run, stop_group
from .waits import wait_for
from .x11 import is_viewable, window_role


class Shell:
    def __init__(self, session, inst, env=None):
        self.session = session
        self.inst = inst
        self.env = dict(session.env)
        self.env.update(env or {})
        self.log = open(os.path.join(inst, "..", "shell.log"), "ab")
        self.proc = subprocess.Popen(["./gameshell"], cwd=inst, env=self.env,
                                     stdout=self.log, stderr=self.log, start_new_session=True)

    def exited(self):
        return self.proc.poll() is not None

    def wait_exit(self, timeout=10):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        stop_group(self.proc, 5)
        self.log.close()

    def windows(self, role=None, viewable=True):
        """Top-level windows of the shell, optionally only those with a WM_WINDOW_ROLE."""
        out = []
        for w in run("xdotool", "search", "--pid", str(self.proc.pid)).split():
            if role is not None and window_role(w) != role:
                continue
            if viewable and not is_viewable(w):
                continue
            out.append(w)
        return out

    def window(self, role, timeout=10, viewable=True):
        found = wait_for(lambda: self.windows(role, viewable), timeout=timeout)
        return found[0] if found else None
