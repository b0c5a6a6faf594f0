"""Drives the Linux shell the way a person would: a private X display, the shell started on
an installation, windows found by their role, pages' buttons pressed with the keyboard,
clicks and keys sent with xdotool, screenshots read pixel by pixel. Standard library only;
the X tools are xdotool, xprop, xwininfo, xsetroot, Xvfb, openbox, trayer and ImageMagick.
"""

import ctypes
import html.parser
import json
import os
import re
import shutil
import signal
import stat
import subprocess
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"


def stop_group(proc, timeout):
    """Ends a process started in a session of its own, with everything it started: asked first,
    killed when it has not gone after `timeout` seconds."""
    if proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()


def serve_page(body, content_type="text/html; charset=utf-8", port=0):
    """A local HTTP server answering every GET with body (bytes), serving from a thread of its
    own; the caller shuts it down. Raises OSError when the port is taken."""
    import http.server
    import threading

    class Page(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            self.send_response(200)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Page)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server

def serve_folder(folder, port=0):
    """A local HTTP server for the files of `folder` on 127.0.0.1, reached by two origins
    (http://127.0.0.1:PORT and http://localhost:PORT), serving from a thread of its own; the
    caller shuts it down. A file ending in ".bin" goes as an attachment (a download).
    `server.requests` lists the paths asked for, in order."""
    import http.server
    import threading

    class Files(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=folder, **kwargs)

        def end_headers(self):
            if self.path.split("?")[0].endswith(".bin"):
                self.send_header("Content-Disposition", 'attachment; filename="payload.bin"')
            self.send_header("Cache-Control", "no-store")
            super().end_headers()

        def do_GET(self):
            server.requests.append(self.path)
            super().do_GET()

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Files)
    server.handle_error = lambda request, address: None  # a client that hung up (a cancelled download)
    server.requests = []
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def run(*args, check=False, timeout=20, env=None):
    """Runs a tool and returns its stdout as text ('' when it failed)."""
    try:
        p = subprocess.run(list(args), capture_output=True, timeout=timeout, env=env)
    except (OSError, subprocess.TimeoutExpired):
        if check:
            raise
        return ""
    if check and p.returncode != 0:
        raise RuntimeError("%s failed: %s" % (args[0], p.stderr.decode(errors="replace")))
    return p.stdout.decode("utf-8", errors="replace")


class Results:
    """PASS and FAIL lines, one per check, and their counts. With a work folder a failure keeps
    a picture there: the shot the check looked at, or the screen as it is then. keep(shot,
    path) stores it (by default an X screenshot); the layers on other displays give theirs."""

    def __init__(self, work=None, keep=None, suffix=".png"):
        self.work = work
        self.keep = keep or keep_x_shot
        self.suffix = suffix
        self.passed = 0
        self.failed = 0

    def check(self, name, ok, saw="", shot=None):
        if ok:
            self.passed += 1
            print("PASS %s" % name, flush=True)
            return True
        self.failed += 1
        kept = ""
        if self.work:
            try:
                path = os.path.join(self.work, "fail-%02d%s" % (self.passed + self.failed, self.suffix))
                self.keep(shot, path)
                kept = " (screenshot %s)" % path
            except Exception:  # noqa: BLE001 - a missing picture must not hide the failure
                pass
        print("FAIL %s: %s%s" % (name, saw, kept), flush=True)
        return False

    def run(self, name, scenario, *args):
        """Runs one scenario (or case); an exception in it is a failure of "NAME ran to its
        end", and the next one still runs."""
        try:
            scenario(*args)
        except Exception as e:  # noqa: BLE001 - one broken scenario must not stop the rest
            self.check("%s ran to its end" % name, False, "%s: %s" % (type(e).__name__, e))

    def total(self):
        """Prints the summary line; the exit code for it."""
        print("%d passed, %d failed" % (self.passed, self.failed), flush=True)
        return 0 if self.failed == 0 else 1


def keep_x_shot(shot, path):
    if shot is not None:
        os.replace(shot.path, path)
    else:
        Shot(path)


class WaitTimeout(RuntimeError):
    """A wait that ran out: its text says what was waited for."""


def wait_for(fn, timeout=10.0, step=0.1):
    """Polls fn until it returns something true; returns that or None at the timeout."""
    end = time.monotonic() + timeout
    while True:
        v = fn()
        if v:
            return v
        if time.monotonic() >= end:
            return None
        # The poll interval of every wait in the layers: nothing else here pauses.
        time.sleep(step)


def expect(fn, what, timeout=20.0, step=0.1):
    """wait_for that raises WaitTimeout("waited N s for WHAT") when the time runs out."""
    v = wait_for(fn, timeout, step)
    if not v:
        raise WaitTimeout("waited %g s for %s" % (timeout, what))
    return v


def holds(fn, seconds):
    """True when fn stays true for the whole period. Only for checks whose point is that
    nothing happens (no window opens, nothing moves, the process stays up): the period is
    itself what is tested."""
    return bool(fn()) and not wait_for(lambda: not fn(), seconds)


def chromium():
    """Path of the chromium the benches compare against, or None."""
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


def processes():
    """{pid: (parent pid, state, program path)} of every process /proc lists now."""
    out = {}
    for d in os.listdir("/proc"):
        if not d.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % d) as f:
                stat = f.read()
            with open("/proc/%s/cmdline" % d, "rb") as f:
                program = f.read().split(b"\0")[0].decode(errors="replace")
        except OSError:
            continue
        fields = stat[stat.rfind(")") + 2:].split()
        out[int(d)] = (int(fields[1]), fields[0], program)
    return out


def process_tree(root):
    """The process and all its descendants, root first."""
    children = {}
    for pid, (ppid, _, _) in processes().items():
        children.setdefault(ppid, []).append(pid)
    out, todo = [], [root]
    while todo:
        pid = todo.pop()
        out.append(pid)
        todo.extend(children.get(pid, []))
    return out


def wait_still(sample, timeout=10.0, repeats=3, step=0.15):
    """The value of sample() once it came out the same `repeats` times in a row (a window
    that has stopped moving, a picture that has stopped changing); at the timeout, the last
    value seen."""
    seen = {"last": None, "same": 0}

    def steady():
        v = sample()
        if v == seen["last"]:
            seen["same"] += 1
        else:
            seen["last"], seen["same"] = v, 1
        return seen["same"] >= repeats

    wait_for(steady, timeout, step)
    return seen["last"]


def _lock_pid(n):
    """The process id in display n's lock file, or None."""
    try:
        with open("/tmp/.X%d-lock" % n) as f:
            return int(f.read().strip())
    except (OSError, ValueError):
        return None


class XSession:
    """A private Xvfb with a solid root colour, optionally a window manager and a tray host.
    Everything it starts is stopped by its own process id."""

    def __init__(self, size=(1280, 800), root_colour="#ff00ff", wm=True, tray=True):
        self.size = size
        self.root_colour = root_colour
        self.wm = wm
        self.tray = tray
        self.procs = []
        self.display = None
        self.env = dict(os.environ)

    def start(self):
        w, h = self.size
        for n in range(90, 251):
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
        for log in (getattr(self, "wm_log", None), getattr(self, "x_log", None)):
            if log and os.path.exists(log):
                os.unlink(log)


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def _xlib():
    """libX11, with the signatures of the calls made below."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetSelectionOwner.restype = ctypes.c_ulong
    x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def selection_owner(display, name):
    """The window that owns an X selection (0 for none)."""
    x11 = _xlib()
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        return 0
    try:
        return x11.XGetSelectionOwner(dpy, x11.XInternAtom(dpy, name.encode(), 0))
    finally:
        x11.XCloseDisplay(dpy)


def send_client_message(display, window, message_type, data, to_root=False):
    """Sends a 32-bit client message about `window`: to the window itself, or with `to_root`
    to the root window, where the window manager takes it. `data` holds up to five numbers,
    an atom's name (bytes) standing for its atom. False when the display cannot be opened."""
    x11 = _xlib()
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        return False
    try:
        e = _XEvent()
        e.xclient.type = 33  # ClientMessage
        e.xclient.send_event = 1
        e.xclient.window = int(window)
        e.xclient.message_type = x11.XInternAtom(dpy, message_type, 0)
        e.xclient.format = 32
        values = [x11.XInternAtom(dpy, v, 0) if isinstance(v, bytes) else v for v in data]
        e.xclient.data[:] = (values + [0] * 5)[:5]
        if to_root:
            # SubstructureRedirectMask | SubstructureNotifyMask
            x11.XSendEvent(dpy, x11.XDefaultRootWindow(dpy), 0, (1 << 20) | (1 << 19), ctypes.byref(e))
        else:
            x11.XSendEvent(dpy, int(window), 0, 0, ctypes.byref(e))
        x11.XFlush(dpy)
        return True
    finally:
        x11.XCloseDisplay(dpy)


def ask_maximise(display, window, states=(b"_NET_WM_STATE_MAXIMIZED_VERT", b"_NET_WM_STATE_MAXIMIZED_HORZ")):
    """Asks the window manager to maximise a window (or to put it in other states, up to
    two), as its keyboard shortcut or its own placement rules would: a _NET_WM_STATE
    message to the root window. False when the display cannot be opened."""
    return send_client_message(display, window, b"_NET_WM_STATE",
                               [1, states[0], states[1] if len(states) > 1 else 0, 1], to_root=True)


class A11yBus:
    """A private D-Bus session bus. A shell started with env() in its environment puts its
    accessible objects (windows, labels, buttons with their tool tips, menu items) on the
    accessibility bus it finds there, and objects() reads them back: the texts a person
    reads, which no screenshot gives as text."""

    READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "a11y.py")
    # The reader needs the GObject bindings, which only the system's Python has.
    PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else "python3"

    def __init__(self):
        # Its own process group: the bus starts the accessibility services as its children,
        # and stop() ends them with it.
        self.proc = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                     start_new_session=True)
        self.address = self.proc.stdout.readline().strip()
        if not self.address:
            self.stop()
            raise RuntimeError("dbus-daemon gave no bus address")

    def env(self):
        return {"DBUS_SESSION_BUS_ADDRESS": self.address}

    def objects(self, pid, focused=False):
        """Every accessible object of process pid, as dicts (role, name, description, showing,
        box = [x, y, width, height] on the screen); with focused, only the objects that have
        the keyboard focus, inside web pages too (role, name, description)."""
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)
        out = run(self.PYTHON, self.READER, str(pid), *(["--focused"] if focused else []),
                  env=env, timeout=60)
        nodes = []
        for line in out.splitlines():
            try:
                nodes.append(json.loads(line))
            except ValueError:
                pass
        return nodes

    def stop(self):
        stop_group(self.proc, 10)


def at_point(nodes, x, y, role=None):
    """The smallest showing object whose box holds the point (x, y)."""
    best = None
    for n in nodes:
        b = n.get("box")
        if not n.get("showing") or not b or (role and n["role"] != role):
            continue
        if b[0] <= x < b[0] + b[2] and b[1] <= y < b[1] + b[3]:
            if best is None or b[2] * b[3] < best["box"][2] * best["box"][3]:
                best = n
    return best


# --- the installation ---------------------------------------------------------------------

def demo_source():
    """The demo installation folder (holding install/ and server/), or None."""
    d = os.path.join(ROOT, "demo")
    return d if os.path.isfile(os.path.join(d, "install", "config.xml")) else None


def stage(dest, exe, source=None):
    """Copies an installation (install/ and server/) to dest and puts the shell beside
    config.xml, as an installed copy sits. Returns the folder to run in (dest/install)."""
    source = source or demo_source()
    if source is None:
        raise RuntimeError("no demo installation (demo/install/config.xml)")
    if os.path.exists(dest):
        shutil.rmtree(dest)
    os.makedirs(dest)
    for part in ("install", "server"):
        if os.path.isdir(os.path.join(source, part)):
            shutil.copytree(os.path.join(source, part), os.path.join(dest, part))
    inst = os.path.join(dest, "install")
    shutil.copy2(exe, os.path.join(inst, "gameshell"))
    return inst


# The product's own answer to "what will the shell use": the skin checker's print options.
CHECK = os.environ.get("GS_CHECK") or os.path.join(ROOT, "build", "linux", "gameshell-check")


def _check(*args):
    try:
        # A hostile 50 MB config.xml takes the checker over a minute on a loaded machine.
        p = subprocess.run([CHECK] + list(args), capture_output=True, timeout=600)
    except (OSError, subprocess.TimeoutExpired) as e:
        raise RuntimeError("%s: %s" % (CHECK, e))
    if p.returncode != 0:
        raise RuntimeError("%s %s: exit %d: %s" % (CHECK, " ".join(args), p.returncode,
                                                    p.stderr.decode(errors="replace")))
    return p.stdout.decode("utf-8", errors="replace")


def _unescape(text):
    return re.sub(r"\\(.)", lambda m: "\n" if m.group(1) == "n" else m.group(1), text)


def read_config(inst):
    """The settings the shell will use, as text (gameshell-check --print-settings)."""
    values = {}
    for line in _check("--print-settings", inst).split("\n"):
        if line:
            key, _, value = line.partition("=")
            values[_unescape(key)] = _unescape(value)
    return values


class Placed(tuple):
    """x, y, width, height of one element, and whether the shell hides it."""
    __slots__ = ()

    def __new__(cls, x, y, w, h, hidden):
        return tuple.__new__(cls, (x, y, w, h, hidden))

    x = property(lambda s: s[0])
    y = property(lambda s: s[1])
    w = property(lambda s: s[2])
    h = property(lambda s: s[3])
    hidden = property(lambda s: s[4])
    centre = property(lambda s: (s[0] + s[2] // 2, s[1] + s[3] // 2))


def layout(inst, width, height=None):
    """Every element the windows place, by name ("closebtn", "title", "login_closebtn", ...),
    in client coordinates of a game window `width` pixels wide (gameshell-check --print-layout)."""
    size = "%dx%d" % (width, height) if height else "%d" % width
    out = {}
    for line in _check("--print-layout", size, inst).split("\n"):
        f = line.split()
        if len(f) >= 5:
            out[f[0]] = Placed(int(f[1]), int(f[2]), int(f[3]), int(f[4]), "hidden" in f[5:])
    return out


def _fixture_rows(name, fields):
    """The rows of a shared case table under tests/fixtures (tab-separated, '#' comments), as
    the C++ tests read it: a row with the wrong number of fields stops the run."""
    rows = []
    path = os.path.join(ROOT, "tests", "fixtures", name)
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            row = line.split("\t")
            if len(row) != fields:
                raise ValueError("%s:%d: %d fields, want %d" % (path, number, len(row), fields))
            rows.append(row)
    return rows


def load_login_texts():
    """The login window's texts as a player reads them (tests/fixtures/texts/login.txt), by
    name: minimise_tip, close_tip, close_question, close_question_caption."""
    return {name: text for name, text, _cp936 in _fixture_rows("texts/login.txt", 3)}


def load_tray_menu():
    """The tray menu in display order (tests/fixtures/tray/menu.txt): each entry's position
    (its D-Bus id), text as a player reads it, action ("end" or "show") and enabled state."""
    return [{"position": int(pos), "text": text, "action": action, "enabled": enabled == "yes"}
            for pos, text, _cp936, action, enabled in _fixture_rows("tray/menu.txt", 5)]


def tray_menu_position(action):
    """The position (from 1) of the tray menu's entry that does `action`."""
    return next(e["position"] for e in load_tray_menu() if e["action"] == action)


def load_handover_cases():
    """The shared hand-over table (tests/fixtures/handover/cases.txt): per address, the launch
    text on Linux (None: no launch)."""
    cases = []
    with open(os.path.join(ROOT, "tests", "fixtures", "handover", "cases.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            name, armed, address, windows, linux = line.split("\t")
            text = windows if linux == "=" else linux
            cases.append({"name": name, "armed": armed == "yes", "address": address,
                          "linux_launch_text": None if text == "-" else text})
    return cases


def write_config(inst, values):
    """Rewrites config.xml in GB2312 with the given keys replaced or added."""
    path = os.path.join(inst, "config.xml")
    raw = open(path, "rb").read()
    m = re.search(rb'encoding="([^"]+)"', raw[:200])
    enc = m.group(1).decode() if m else "utf-8"
    text = raw.decode(enc)
    for k, v in values.items():
        pat = re.compile(r"<%s>[^<]*</%s>" % (k, k))
        item = "<%s>%s</%s>" % (k, v, k)
        if pat.search(text):
            text = pat.sub(lambda _m: item, text)
        else:
            text = text.replace("</config>", "  %s\n</config>" % item)
    open(path, "wb").write(text.encode(enc))


# --- the shell process --------------------------------------------------------------------

def write_exec(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)


def recording_desktop(work):
    """A desktop of our own: a default handler for web addresses that records what it is
    asked to open, and a game client that records its parameters."""
    env = {}
    data = os.path.join(work, "xdg-data")
    config = os.path.join(work, "xdg-config")
    apps = os.path.join(data, "applications")
    os.makedirs(apps, exist_ok=True)
    os.makedirs(config, exist_ok=True)
    links = os.path.join(work, "opened.txt")
    write_exec(os.path.join(work, "bin", "record-open"),
               '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' % links)
    with open(os.path.join(apps, "gs-recorder.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n"
                "Exec=%s %%u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n"
                % os.path.join(work, "bin", "record-open"))
    defaults = ("x-scheme-handler/http=gs-recorder.desktop\n"
                "x-scheme-handler/https=gs-recorder.desktop\n")
    with open(os.path.join(config, "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\n" + defaults)
    with open(os.path.join(apps, "mimeinfo.cache"), "w") as f:
        f.write("[MIME Cache]\n" + defaults.replace(".desktop\n", ".desktop;\n"))
    env["XDG_DATA_HOME"] = data
    env["XDG_CONFIG_HOME"] = config
    env["XDG_CACHE_HOME"] = os.path.join(work, "xdg-cache")
    env["XDG_DATA_DIRS"] = "/usr/share"
    env["HOME"] = os.path.join(work, "home")
    os.makedirs(env["HOME"], exist_ok=True)

    pf = os.path.join(work, "programs")
    launched = os.path.join(work, "client.txt")
    write_exec(os.path.join(pf, "velko", "webgame", "jvkwebgame.exe"),
               '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s"\n' % launched)
    env["GAMESHELL_PROGRAM_FILES"] = pf
    return env, links, launched


def read_lines(path):
    try:
        return [l.rstrip("\n") for l in open(path, encoding="utf-8", errors="replace")]
    except OSError:
        return []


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


def window_role(w):
    m = re.search(r'WM_WINDOW_ROLE\(STRING\) = "([^"]*)"', run("xprop", "-id", w, "WM_WINDOW_ROLE"))
    return m.group(1) if m else ""


def is_viewable(w):
    return "IsViewable" in run("xwininfo", "-id", w)


def geometry(w):
    """(x, y, width, height) of a window on the screen."""
    info = run("xwininfo", "-id", w)
    def field(name):
        m = re.search(r"%s:\s+(-?\d+)" % name, info)
        return int(m.group(1)) if m else 0
    return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
            field("Width"), field("Height"))


def title(w):
    return run("xdotool", "getwindowname", w).rstrip("\n")


def wait_title(w, prefix, timeout=10):
    return wait_for(lambda: title(w) if title(w).startswith(prefix) else None, timeout=timeout)


def net_wm_state(w):
    return run("xprop", "-id", w, "_NET_WM_STATE")


# --- input --------------------------------------------------------------------------------

def pointer():
    """(x, y) of the pointer on the screen."""
    out = run("xdotool", "getmouselocation", "--shell")
    m = re.search(r"X=(-?\d+)\s+Y=(-?\d+)", out)
    return (int(m.group(1)), int(m.group(2))) if m else None


def screen_size():
    dims = run("xdotool", "getdisplaygeometry").split()
    return (int(dims[0]), int(dims[1])) if len(dims) == 2 else None


def move(x, y):
    """Puts the pointer at (x, y) (kept on the screen, as the server keeps it) and waits
    until the server reports it there."""
    size = screen_size()
    if size:
        x, y = min(max(x, 0), size[0] - 1), min(max(y, 0), size[1] - 1)
    run("xdotool", "mousemove", str(x), str(y))
    expect(lambda: pointer() == (x, y), "the pointer at (%d, %d)" % (x, y), 10)


def click(x, y, button=1, repeat=1):
    move(x, y)
    run("xdotool", "click", "--repeat", str(repeat), "--delay", "120", str(button))


def key(*names):
    run("xdotool", "key", "--delay", "60", *names)


def focused():
    """The top-level window that has the keyboard focus, as an id string ('' for none)."""
    return run("xdotool", "getwindowfocus").strip()


def wait_focus(w, timeout=10, nudge=None):
    """Waits until window w has the keyboard focus, so keys sent now reach it. nudge, when
    given, is called every 2 s of the wait."""
    last = [time.monotonic()]

    def there():
        if focused() == str(w):
            return True
        if nudge and time.monotonic() - last[0] >= 2:
            last[0] = time.monotonic()
            nudge()
        return False
    if wait_for(there, timeout):
        return True
    raise WaitTimeout("waited %g s for the keyboard focus on window %s (it is on %r)"
                      % (timeout, w, focused()))


def activate(w, timeout=10):
    """Brings w forward as a task bar would and waits until it has the keyboard focus. The
    request is sent again while it has not arrived, as a person clicks the task bar again: a
    window manager busy with another window's focus may pass over one."""
    def ask():
        run("xdotool", "windowactivate", str(w))
    ask()
    return wait_focus(w, timeout, nudge=ask)


def drag(x, y, dx, dy, arrived, steps=10, timeout=10):
    """Presses the left button at (x, y), moves the pointer by (dx, dy) and lets go once
    arrived() says the window followed. A window manager takes over a move only once the
    window asked it to, and motion sent before that is lost: so the pointer is moved by one
    pixel and back until the window has followed. Returns what arrived() returned last."""
    move(x, y)
    run("xdotool", "mousedown", "1")
    ex, ey = x + dx, y + dy
    try:
        for i in range(1, steps + 1):
            move(x + dx * i // steps, y + dy * i // steps)

        def followed():
            if arrived():
                return True
            move(ex + 1, ey + 1)
            move(ex, ey)
            return False

        ok = wait_for(followed, timeout, step=0.25)
    finally:
        run("xdotool", "mouseup", "1")
    return ok


class _Focusables(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.ids = []
        self.labels = {}   # id -> (title attribute, text)
        self._open = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        focusable = (tag in ("button", "select", "textarea") or
                     (tag == "input" and a.get("type", "text") != "hidden") or
                     (tag == "a" and "href" in a) or
                     ("tabindex" in a and not a["tabindex"].startswith("-")))
        if focusable and "disabled" not in a:
            self.ids.append(a.get("id", ""))
            self.labels[a.get("id", "")] = [a.get("title", ""), ""]
            self._open = a.get("id", "") if tag in ("button", "a") else None

    def handle_data(self, data):
        if self._open is not None:
            self.labels[self._open][1] += data

    def handle_endtag(self, tag):
        if tag in ("button", "a"):
            self._open = None


def tab_index(page_path, element_id):
    """Position of an element in the page's tab order (document order of focusables)."""
    p = _Focusables()
    p.feed(open(page_path, encoding="utf-8", errors="replace").read())
    return p.ids.index(element_id)


def press_page_button(page_path, element_id, focus_point, window=None, bus=None, pid=None):
    """Clicks a spot of the page that holds no control, then tabs to the element and presses
    it with the space bar, as a keyboard user would. With the page's window given, the keys
    go only once that window has the keyboard focus. With an accessibility bus and the
    shell's pid, the space bar goes only once the element has the focus: the engine may take
    the keys before the click that sets where tabbing starts, and then the click and the tabs
    are made again (at most three times)."""
    p = _Focusables()
    p.feed(open(page_path, encoding="utf-8", errors="replace").read())
    n = p.ids.index(element_id)
    title, text = p.labels.get(element_id, ("", ""))
    text = " ".join(text.split())

    def on_element():
        for f in bus.objects(pid, focused=True):
            if f["role"] in ("push button", "link", "entry", "combo box") and \
                    ((title and f["description"] == title) or (text and f["name"] == text)):
                return True
        return False

    for attempt in range(3):
        click(*focus_point)
        if window is not None:
            wait_focus(window)
        else:
            # The window under the pointer takes the click; the keys go once it has the focus.
            under = re.search(r"WINDOW=(\d+)", run("xdotool", "getmouselocation", "--shell"))
            if under:
                wait_for(lambda: focused() == under.group(1), 5)
        key(*(["Tab"] * (n + 1)))
        if bus is None or wait_for(on_element, 10, step=0.3):
            key("space")
            return
    raise WaitTimeout("the keyboard focus on #%s of %s (focused: %s)" % (
        element_id, os.path.basename(page_path), bus.objects(pid, focused=True)))


# --- pictures -----------------------------------------------------------------------------

class Shot:
    """A screenshot of the whole screen, kept as a PNG, with pixel access."""

    def __init__(self, path):
        self.path = path
        run("import", "-window", "root", path, check=True)
        dims = run(CONVERT, path, "-format", "%w %h", "info:").split()
        self.width, self.height = int(dims[0]), int(dims[1])
        self.data = subprocess.run([CONVERT, path, "-depth", "8", "rgb:-"],
                                   capture_output=True, check=True).stdout

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            return None
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def box(self, box):
        """The pixels of a box (x, y, width, height) as a tuple, for comparing two shots."""
        x, y, w, h = box
        return tuple(self.pixel(x + i, y + j) for j in range(h) for i in range(w))

    def crop(self, box, path):
        x, y, w, h = box
        run(CONVERT, self.path, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", path)
        return path


def wait_shot(path, shows, timeout=10.0):
    """Screenshots until shows(shot) is true; returns the last shot either way, so a check
    reports on what the screen showed when the time ran out."""
    last = [None]

    def take():
        last[0] = Shot(path)
        return shows(last[0])

    wait_for(take, timeout, step=0.2)
    return last[0]


def wait_screen_still(timeout=10.0):
    """Waits until two screenshots in a row come out the same (a repaint has landed), and
    returns the last one's pixels."""
    path = os.path.join("/tmp", "gs-still-%d.png" % os.getpid())
    try:
        return wait_still(lambda: Shot(path).data, timeout, repeats=2, step=0.1)
    finally:
        if os.path.exists(path):
            os.unlink(path)


def clear_and_opaque(width, height, alpha, boxes):
    """A fully transparent and a fully opaque spot of an image, each 2 pixels clear of the
    boxes (x, y, width, height) that controls cover and 4 clear of the edges; the opaque one
    below the top 10 rows. None for a kind the image lacks."""
    def covered(x, y):
        return any(bx - 2 <= x < bx + bw + 2 and by - 2 <= y < by + bh + 2 for bx, by, bw, bh in boxes)
    clear = opaque = None
    for y in range(4, height - 4, 3):
        for x in range(4, width - 4, 3):
            if covered(x, y):
                continue
            a = alpha(x, y)
            if a == 0 and clear is None:
                clear = (x, y)
            if a == 255 and opaque is None and y > 10:
                opaque = (x, y)
        if clear and opaque:
            break
    return clear, opaque


def close_colour(a, b, tol=24):
    return a is not None and b is not None and all(abs(p - q) <= tol for p, q in zip(a, b))


def hex_colour(s):
    s = s.lstrip("#")
    return tuple(int(s[i:i + 2], 16) for i in (0, 2, 4))
