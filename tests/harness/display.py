"""A private display, one of two kinds with the same face (start, spawn, env, size, stop): Xvfb
with a solid root colour, a window manager and a tray host, or two monitors side by side
(XSession); or a headless sway with a backdrop and virtual input devices (SwaySession)."""

import glob
import json
import os
import re
import shutil
import signal
import stat
import subprocess

from . import wlinput
from .processes import run, stop_group
from .product import ROOT
from .shots import CONVERT, Picture, Shot
from .waits import WaitTimeout, expect, wait_for
from .x11 import is_viewable, selection_owner, window_role

HERE = os.path.dirname(os.path.abspath(__file__))


def _lock_pid(n):
    """The process id in display n's lock file, or None."""
    try:
        with open("/tmp/.X%d-lock" % n) as f:
            return int(f.read().strip())
    except (OSError, ValueError):
        return None


class Display:
    """What both kinds share: the programs started on the display, stopped with it by their
    own process ids."""

    def __init__(self, work=None):
        self.work = work or "/tmp"
        self.procs = []
        self.env = dict(os.environ)

    def spawn(self, argv, env=None, log=None, cwd=None):
        """Starts a program on this display in a process group of its own, stopped with the
        session: `env` is its whole environment (default: the session's), `log` a file name
        (in the session's work folder unless absolute) or file object for its output (default:
        none)."""
        out, opened = subprocess.DEVNULL, None
        if isinstance(log, str):
            out = opened = open(log if os.path.isabs(log) else os.path.join(self.work, log), "ab")
        elif log is not None:
            out = log
        try:
            p = subprocess.Popen(argv, env=self.env if env is None else env, cwd=cwd, stdout=out, stderr=out,
                                 start_new_session=True)
        finally:
            if opened:
                opened.close()
        self.procs.append(p)
        return p


    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def stop_started(self):
        """Stops everything started here, last first: a program in a group of its own with its
        group, asked first and killed after 5 s."""
        for p in reversed(self.procs):
            if p.poll() is not None:
                continue
            try:
                own_group = os.getpgid(p.pid) == p.pid
            except ProcessLookupError:
                continue
            if own_group:
                stop_group(p, 5)
                continue
            p.terminate()
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        self.procs = []


class XSession(Display):
    """A private Xvfb with a solid root colour, optionally a window manager and a tray host.
    Everything it starts is stopped by its own process id. With two_monitors, the display is
    two 1280 x 1024 monitors side by side as the toolkit sees them (the left one primary),
    made by scripts/lib.sh's xorg_two_monitors_start; set_monitors(1) pulls the right one and
    set_monitors(2) plugs it back."""

    def __init__(self, size=(1280, 800), root_colour="#ff00ff", wm=True, tray=True, two_monitors=False,
                 work=None):
        super().__init__(work)
        self.two_monitors = two_monitors
        if two_monitors:
            size = (2560, 1024)
        self.size = size
        self.root_colour = root_colour
        self.wm = wm
        self.tray = tray
        self.display = None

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
            try:
                self.start_tray()
            except WaitTimeout as e:
                gone = self.wm_gone() or "the window manager runs"
                server = self.server_said()
                self.stop()  # the caller never gets the session to stop
                raise WaitTimeout("%s (%s; %s)" % (e, gone, server))
        if self.root_colour:
            self.set_root_colour()
        return self

    def start_tray(self, panel=True, attempts=3):
        """Starts trayer at the bottom right and returns its process once it owns the tray
        selection. As a `panel` it reserves its strip (the work area ends above it) and is
        painted dark grey; otherwise it is a bare dock. Trayer shows its window only once it
        holds an icon, so owning the selection is what says it is ready. One that never gets
        there (seen once in many starts on a loaded machine) is stopped and started again;
        after `attempts` starts, WaitTimeout says what each one said."""
        argv = ["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                "--width", "120", "--heighttype", "pixel", "--height", "24", "--SetDockType", "true"]
        if panel:
            argv += ["--SetPartialStrut", "true", "--transparent", "false", "--tint", "0x303030"]
        argv += ["--expand", "false"]
        said = []
        for attempt in range(attempts):
            log = os.path.join("/tmp", "gs-trayer-%s-%d.log" % (self.display.lstrip(":"), os.getpid()))
            with open(log, "wb") as out:
                tray = subprocess.Popen(argv, stdout=out, stderr=out, env=self.env, start_new_session=True)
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
                return tray
            self.procs.remove(tray)
            # A server between clients may be resetting (seen: "cannot open display"); the
            # next try waits until it answers again.
            wait_for(lambda: subprocess.run(["xprop", "-root", "-display", self.display],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                            env=self.env).returncode == 0, 10)
            said.append("%s%s" % ("exited with code %s" % code if code is not None else "hung",
                                  ", saying: " + " | ".join(lines[-4:]) if lines else ", saying nothing"))
        raise WaitTimeout("waited %d x 30 s for trayer to own the tray of display %s: %s"
                          % (attempts, self.display, "; ".join(said)))

    def stop_tray(self, tray):
        """Ends a tray started by start_tray; True once the tray selection has no owner."""
        stop_group(tray, 5)
        if tray in self.procs:
            self.procs.remove(tray)
        return bool(wait_for(lambda: selection_owner(self.display, "_NET_SYSTEM_TRAY_S0") == 0, 10))

    def set_root_colour(self):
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

    def windows_of(self, pid, role=None, viewable=True):
        """Top-level windows of process pid, optionally only those with a WM_WINDOW_ROLE."""
        out = []
        for w in run("xdotool", "search", "--pid", str(pid)).split():
            if role is not None and window_role(w) != role:
                continue
            if viewable and not is_viewable(w):
                continue
            out.append(w)
        return out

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
        self.stop_started()
        # A two-monitor server whose shell did not stop it in time.
        if getattr(self, "xorg_pid", None) and _lock_pid(int(self.display.lstrip(":"))) == self.xorg_pid:
            os.kill(self.xorg_pid, signal.SIGKILL)
        for log in (getattr(self, "wm_log", None), getattr(self, "x_log", None)):
            if log and os.path.exists(log):
                os.unlink(log)


class SwaySession(Display):
    """A private Wayland display: sway on the headless backend (pixman renderer), as this
    user, with its own runtime folder; a backdrop window in `background` below everything,
    and one long-lived virtual keyboard and pointer (`input`). Everything it starts is
    stopped by its own process id."""

    PYTHON = "/usr/bin/python3"

    def __init__(self, work, size=(1280, 1024), background="#ff00ff"):
        super().__init__(work)
        self.size = tuple(size)
        self.background = background
        self.run_dir = os.path.join(work, "runtime")
        os.makedirs(self.run_dir, mode=0o700, exist_ok=True)
        os.chmod(self.run_dir, 0o700)
        self.env = {
            "PATH": "/usr/bin:/bin", "HOME": os.path.join(work, "home"),
            "XDG_RUNTIME_DIR": self.run_dir, "LANG": "C.UTF-8",
        }
        os.makedirs(self.env["HOME"], exist_ok=True)
        self.ipc = None
        self.input = None

    def start(self):
        conf = os.path.join(self.work, "sway.conf")
        with open(conf, "w") as f:
            f.write("output HEADLESS-1 mode %dx%d position 0 0\n" % self.size)
            # A stacking desktop, as on GNOME or KDE: the shell's windows float. The
            # backdrop is tiled, so it stays below every floating window.
            f.write('for_window [app_id="gameshell"] floating enable\n')
            f.write('for_window [title="gs-backdrop"] border none\n')
            f.write("focus_on_window_activation focus\n")
        env = dict(self.env, WLR_BACKENDS="headless", WLR_RENDERER="pixman",
                   WLR_LIBINPUT_NO_DEVICES="1", WLR_HEADLESS_OUTPUTS="1")
        self.spawn(["sway", "-c", conf], env, "sway.log")
        sock = wait_for(lambda: glob.glob(os.path.join(self.run_dir, "sway-ipc.*.sock")), 15)
        wl = wait_for(lambda: [p for p in glob.glob(os.path.join(self.run_dir, "wayland-*"))
                               if stat.S_ISSOCK(os.stat(p).st_mode)], 15)
        if not sock or not wl:
            raise RuntimeError("sway did not start (see %s)" % os.path.join(self.work, "sway.log"))
        self.ipc = sock[0]
        self.env["SWAYSOCK"] = self.ipc
        self.env["WAYLAND_DISPLAY"] = os.path.basename(wl[0])
        out = wait_for(lambda: [o for o in self.msg("get_outputs") or []
                                if o.get("current_mode", {}).get("width") == self.size[0]], 10)
        if not out:
            raise RuntimeError("sway's output never took the mode %dx%d: %s" %
                               (self.size[0], self.size[1], self.msg("get_outputs")))
        self.input = wlinput.VirtualInput(wl[0], *self.size)
        self.spawn([self.PYTHON, os.path.join(HERE, "backdrop.py"), self.background],
                   dict(self.env, GDK_BACKEND="wayland"), "backdrop.log")
        if not wait_for(lambda: self.windows(lambda n: n.get("name") == "gs-backdrop"), 15):
            raise RuntimeError("the backdrop window never showed")
        return self

    def windows_of(self, pid, role=None, viewable=True):
        """The views of process pid in sway's tree (a Wayland window has no role)."""
        return self.windows(lambda n: n.get("pid") == pid)

    def msg(self, kind, *command):
        p = subprocess.run(["swaymsg", "-s", self.ipc, "-t", kind, "-r"] + list(command),
                           capture_output=True, timeout=10)
        try:
            return json.loads(p.stdout.decode() or "null")
        except ValueError:
            return None

    def windows(self, keep=lambda n: True):
        """Every window (view) in sway's tree, floating ones included, in tree order."""
        out = []

        def walk(n):
            if n.get("type") in ("con", "floating_con") and ("app_id" in n or "shell" in n) and \
                    (n.get("pid") or n.get("app_id")) and keep(n):
                out.append(n)
            for c in n.get("nodes", []) + n.get("floating_nodes", []):
                walk(c)
        walk(self.msg("get_tree") or {})
        return out

    def shot(self):
        p = subprocess.run(["grim", "-t", "ppm", "-"], env=self.env, capture_output=True,
                           timeout=20)
        if p.returncode != 0:
            raise RuntimeError("grim failed: %s" % p.stderr.decode(errors="replace"))
        return Picture.from_ppm(p.stdout)

    def stop(self):
        if self.input:
            self.input.close()
        self.stop_started()


def xvfb_for_scripts(argv):
    """For scripts/lib.sh's xvfb_start, given ["WIDTHxHEIGHT[x24]"]: starts a bare Xvfb (no
    window manager, no tray, the root left as the server paints it) that outlives this program,
    and prints "DISPLAY PID" for the script to use and to stop by that process id."""
    import sys
    try:
        w, h = (int(v) for v in argv[0].split("x")[:2])
    except (IndexError, ValueError):
        print("usage: xvfb_for_scripts WIDTHxHEIGHT[x24]", file=sys.stderr)
        return 2
    try:
        session = XSession(size=(w, h), root_colour=None, wm=False, tray=False).start()
    except RuntimeError as e:
        print(e, file=sys.stderr)
        return 1
    os.unlink(session.x_log)  # the server keeps writing to it; nobody reads it after us
    print(session.display, session.procs[0].pid, flush=True)
    return 0
