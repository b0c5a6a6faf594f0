"""A private display: Xvfb with a solid root colour, a window manager and a tray host; or two
monitors side by side."""

import os
import re
import shutil
import signal
import subprocess

from .processes import run
from .product import ROOT
from .shots import CONVERT, Shot
from .waits import WaitTimeout, expect, wait_for
from .x11 import selection_owner


def _lock_pid(n):
    """The process id in display n's lock file, or None."""
    try:
        with open("/tmp/.X%d-lock" % n) as f:
            return int(f.read().strip())
    except (OSError, ValueError):
        return None


class XSession:
    """A private Xvfb with a solid root colour, optionally a window manager and a tray host.
    Everything it starts is stopped by its own process id. With two_monitors, the display is
    two 1280 x 1024 monitors side by side as the toolkit sees them (the left one primary),
    made by scripts/lib.sh's xorg_two_monitors_start; set_monitors(1) pulls the right one and
    set_monitors(2) plugs it back."""

    def __init__(self, size=(1280, 800), root_colour="#ff00ff", wm=True, tray=True, two_monitors=False):
        self.two_monitors = two_monitors
        if two_monitors:
            size = (2560, 1024)
        self.size = size
        self.root_colour = root_colour
        self.wm = wm
        self.tray = tray
        self.procs = []
        self.display = None
        self.env = dict(os.environ)

    def start(self):
        w, h = self.size
        if self.two_monitors:
            self.start_two_monitors()
        for n in (() if self.display else range(90, 251)):
            if os.path.exists("/tmp/.X%d-lock" % n) or os.path.exists("/tmp/.X11-unix/X%d" % n):
                continue
            # The server's own messages are kept: a client that cannot connect is reported
            # with what the server said.
            self.x_log = os.path.join("/tmp", "gs-xvfb-%d-%d.log" % (n, os.getpid()))
            with open(self.x_log, "wb") as out:
                p = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "%dx%dx24" % (w, h),
                                      "-nolisten", "tcp", "-ac", "-noreset"],
                                     stdout=out, stderr=out)
            # Two sessions starting at once may pick the same number: the display is ours
            # only when its lock file names our server.
            if wait_for(lambda: p.poll() is not None or (_lock_pid(n) == p.pid and os.path.exists(
                    "/tmp/.X11-unix/X%d" % n)), timeout=30) and p.poll() is None and _lock_pid(n) == p.pid:
                self.procs.append(p)
                self.display = ":%d" % n
                break
            p.kill()
            p.wait()
            os.unlink(self.x_log)
        if not self.display:
            raise RuntimeError("no free X display")
        self.env["DISPLAY"] = self.display
        os.environ["DISPLAY"] = self.display
        if self.wm and shutil.which("openbox"):
            self.start_wm()
        if self.tray and shutil.which("trayer"):
            # Trayer shows its window only once it holds an icon; it is ready when it owns the
            # tray selection. One that never gets there (seen once in many starts on a loaded
            # machine) is stopped and started again.
            said = []
            for attempt in range(3):
                log = os.path.join("/tmp", "gs-trayer-%s-%d.log" % (self.display.lstrip(":"), os.getpid()))
                with open(log, "wb") as out:
                    tray = subprocess.Popen(
                        ["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                         "--width", "120", "--heighttype", "pixel", "--height", "24",
                         "--SetDockType", "true", "--SetPartialStrut", "true",
                         "--transparent", "false", "--tint", "0x303030", "--expand", "false"],
                        stdout=out, stderr=out, env=self.env, start_new_session=True)
                self.procs.append(tray)
                up = wait_for(lambda: selection_owner(self.display, "_NET_SYSTEM_TRAY_S0") or
                              tray.poll() is not None, 30) and tray.poll() is None
                code = tray.poll()
                if not up and code is None:
                    tray.kill()
                    tray.wait()
                lines = open(log, errors="replace").read().splitlines()
                os.unlink(log)
                if up:
                    break
                self.procs.remove(tray)
                # A server between clients may be resetting (seen: "cannot open display"); the
                # next try waits until it answers again.
                wait_for(lambda: subprocess.run(["xprop", "-root", "-display", self.display],
                                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                                env=self.env).returncode == 0, 10)
                said.append("%s%s" % ("exited with code %s" % code if code is not None else "hung",
                                      ", saying: " + " | ".join(lines[-4:]) if lines else ", saying nothing"))
            else:
                gone = self.wm_gone() or "the window manager runs"
                server = self.server_said()
                self.stop()  # the caller never gets the session to stop
                raise WaitTimeout("waited 3 x 30 s for trayer to own the tray of display %s: %s (%s; %s)"
                                  % (self.display, "; ".join(said), gone, server))
        # Set last: the window manager clears the root when it starts. xsetroot's colour
        # comes out black on Xvfb's default visual; an image set as the background is exact.
        tile = os.path.join("/tmp", "gs-root-%d.png" % os.getpid())
        run(CONVERT, "-size", "8x8", "xc:" + self.root_colour, tile)
        run("display", "-window", "root", tile)
        os.unlink(tile)
        want = tuple(int(self.root_colour.lstrip("#")[i:i + 2], 16) for i in (0, 2, 4))
        path = os.path.join("/tmp", "gs-root-%d-shot.png" % os.getpid())
        expect(lambda: Shot(path).pixel(0, 0) == want, "the root colour %s on display %s"
               % (self.root_colour, self.display), timeout=30)
        os.unlink(path)
        return self

    def start_two_monitors(self):
        """The two-monitor display, from its one starter in scripts/lib.sh, run by a shell that
        waits for the server and, when ended, stops it."""
        self.x_log = os.path.join("/tmp", "gs-xorg-%d.log" % os.getpid())
        if os.path.exists(self.x_log):
            os.unlink(self.x_log)
        with open(self.x_log, "ab") as out:
            p = subprocess.Popen(
                ["bash", "-c", '. "$1" && trap "xorg_two_monitors_stop; exit 0" TERM && '
                 'xorg_two_monitors_start "$2" && echo "$DISPLAY $XORG_PID" && wait "$XORG_PID"',
                 "bash", os.path.join(ROOT, "scripts", "lib.sh"), self.x_log],
                stdout=subprocess.PIPE, stderr=out)
        said = p.stdout.readline().decode().split()
        p.stdout.close()
        if len(said) != 2:
            p.wait()
            raise RuntimeError("no two-monitor display: " + self.server_said())
        self.procs.append(p)
        self.display, self.xorg_pid = said[0], int(said[1])

    def set_monitors(self, count):
        """Plugs in (2) or pulls (1) the right monitor; True once the server lists that many."""
        out = subprocess.run(["bash", "-c", '. "$1" && xorg_two_monitors_arrange "$2"', "bash",
                              os.path.join(ROOT, "scripts", "lib.sh"), str(count)], env=self.env,
                             capture_output=True)
        return out.returncode == 0

    def gdk_monitors(self):
        """The monitors as GTK lists them on this display: (x, y, width, height) each, the
        primary first. GTK's own list, since the server's may hold monitors it leaves out."""
        code = ("import gi; gi.require_version('Gdk', '3.0'); from gi.repository import Gdk\n"
                "d = Gdk.Display.get_default()\n"
                "ms = [d.get_monitor(i) for i in range(d.get_n_monitors())]\n"
                "for m in sorted(ms, key=lambda m: not m.is_primary()):\n"
                "    g = m.get_geometry(); print(g.x, g.y, g.width, g.height)\n")
        out = run("/usr/bin/python3", "-c", code, env=self.env)
        return [tuple(int(v) for v in line.split()) for line in out.splitlines() if line.strip()]

    def start_wm(self):
        """Starts openbox, its messages kept for when it ends early, and waits until it
        manages the display."""
        self.wm_log = os.path.join("/tmp", "gs-openbox-%s-%d.log" % (self.display.lstrip(":"), os.getpid()))
        with open(self.wm_log, "wb") as out:
            self.wm_proc = subprocess.Popen(["openbox", "--sm-disable"], stdout=out, stderr=out,
                                            env=self.env, start_new_session=True)
        self.procs.append(self.wm_proc)
        # A manager that comes up late would clear the root colour set below.
        expect(lambda: self.wm_proc.poll() is None and
               "_NET_SUPPORTING_WM_CHECK" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")
               and "not found" not in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"),
               "openbox to manage display %s" % self.display, timeout=60)

    def server_said(self):
        """The X server's last messages, skipping its usual start-up warnings."""
        try:
            lines = open(self.x_log, errors="replace").read().splitlines()
        except (OSError, AttributeError):
            return "no server log"
        lines = [l for l in lines if l.strip() and "Could not resolve keysym" not in l]
        return "the server said: " + " | ".join(lines[-6:]) if lines else "the server said nothing"

    def wm_gone(self):
        """None while the window manager runs (or the session has none); once it has ended,
        how it ended, and it is started again so that what follows has a manager."""
        p = getattr(self, "wm_proc", None)
        if p is None or p.poll() is None:
            return None
        try:
            said = " | ".join(open(self.wm_log, errors="replace").read().splitlines()[-3:])
        except OSError:
            said = ""
        how = "openbox on %s ended with code %s%s" % (self.display, p.returncode,
                                                       "; it said: " + said if said else "")
        self.procs.remove(p)
        self.start_wm()
        return how

    def spawn(self, argv):
        p = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             env=self.env, start_new_session=True)
        self.procs.append(p)
        return p

    def spawn_logged(self, argv, out):
        """Starts a program on this display with its output to the file object out."""
        p = subprocess.Popen(argv, stdout=out, stderr=subprocess.DEVNULL, env=self.env,
                             start_new_session=True)
        self.procs.append(p)
        return p

    def tray_window(self):
        ids = run("xdotool", "search", "--class", "trayer").split()
        return ids[0] if ids else None

    def work_area(self):
        m = re.search(r"_NET_WORKAREA\(CARDINAL\) = (\d+), (\d+), (\d+), (\d+)",
                      run("xprop", "-root", "_NET_WORKAREA"))
        if m:
            return tuple(int(v) for v in m.groups())
        return (0, 0) + tuple(self.size)

    def alive(self):
        """Whether the X server of this session still runs."""
        return bool(self.procs) and self.procs[0].poll() is None

    def stop(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.procs = []
        # A two-monitor server whose shell did not stop it in time.
        if getattr(self, "xorg_pid", None) and _lock_pid(int(self.display.lstrip(":"))) == self.xorg_pid:
            os.kill(self.xorg_pid, signal.SIGKILL)
        for log in (getattr(self, "wm_log", None), getattr(self, "x_log", None)):
            if log and os.path.exists(log):
                os.unlink(log)
