"""One run of the shell: the shell class every layer and bench uses, and a fresh copy of an
installation for it to run on."""

import os
import shutil
import subprocess

from .processes import stop_group
from .product import placed, read_config, stage, write_config
from .waits import wait_for


class Shell:
    """The shell running on installation `inst` on a private display (either kind). What
    differs between runs is said with parameters: `env` is added to the display's
    environment (a home, a bus, GDK_BACKEND), `log` names the file its output goes to
    (default: shell.log beside the installation), `program` the executable in `inst` (or a
    whole command, such as Wine's loader and the Windows shell). Its
    windows are found the display's way (X: by process and role; sway: by process)."""

    def __init__(self, session, inst, env=None, log=None, program="./gameshell"):
        self.session = session
        self.inst = inst
        self.env = dict(session.env)
        self.env.update(env or {})
        if log is None:
            log = os.path.join(inst, "..", "shell.log")
        # A file name, or somewhere the caller keeps (an open file, subprocess.DEVNULL).
        self.log_path = log if isinstance(log, str) else None
        self.log = open(log, "ab") if self.log_path else log
        argv = list(program) if isinstance(program, (list, tuple)) else [program]
        self.proc = subprocess.Popen(argv, cwd=inst, env=self.env,
                                     stdout=self.log, stderr=self.log, start_new_session=True)
        # One the caller leaves running ends with its display.
        session.procs.append(self.proc)

    def exited(self):
        return self.proc.poll() is not None

    def wait_exit(self, timeout=10):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        stop_group(self.proc, 5)
        if self.log_path:
            self.log.close()

    def windows(self, role=None, viewable=True):
        """Top-level windows of the shell, optionally only those with a WM_WINDOW_ROLE."""
        return self.session.windows_of(self.proc.pid, role, viewable)

    def window(self, role, timeout=10, viewable=True):
        found = wait_for(lambda: self.windows(role, viewable), timeout=timeout)
        return found[0] if found else None


class Copy:
    """A fresh copy of an installation in `folder` (install/ and server/, the shell beside
    config.xml), with `config` written into its config.xml and `pages` (paths) copied beside
    its pages; or, `beside` another copy, that copy's folder, as a player with two accounts
    runs two shells on one installation. `cfg` is what the shell will read from it."""

    def __init__(self, folder, exe, source=None, config=None, pages=(), beside=None):
        self.dir = beside.dir if beside else folder
        self.inst = beside.inst if beside else stage(folder, exe, source)
        for p in pages:
            shutil.copy2(p, os.path.join(self.dir, "server", os.path.basename(p)))
        if config:
            write_config(self.inst, config)
        self.cfg = read_config(self.inst)

    def page(self, name):
        return os.path.join(self.dir, "server", name)

    def page_url(self, name):
        return "file://" + self.page(name)

    def placed(self, box, name):
        """Where the shell puts element `name` of a window at `box`, on the screen."""
        return placed(self.inst, box, name)
