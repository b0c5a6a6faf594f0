"""Drives the Linux shell the way a person would: a private X display, the shell started on
an installation, windows found by their role, pages' buttons pressed with the keyboard,
clicks and keys sent with xdotool, screenshots read pixel by pixel. Standard library only;
the X tools are xdotool, xprop, xwininfo, xsetroot, Xvfb, openbox, trayer and ImageMagick.
"""

import html.parser
import os
import re
import shutil
import signal
import subprocess
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"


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


def wait_for(fn, timeout=10.0, step=0.1):
    """Polls fn until it returns something true; returns that or None at the timeout."""
    end = time.time() + timeout
    while True:
        v = fn()
        if v:
            return v
        if time.time() >= end:
            return None
        time.sleep(step)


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
            p = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "%dx%dx24" % (w, h),
                                  "-nolisten", "tcp", "-ac"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if wait_for(lambda: os.path.exists("/tmp/.X11-unix/X%d" % n) or p.poll() is not None,
                        timeout=5) and p.poll() is None:
                self.procs.append(p)
                self.display = ":%d" % n
                break
            p.kill()
            p.wait()
        if not self.display:
            raise RuntimeError("no free X display")
        self.env["DISPLAY"] = self.display
        os.environ["DISPLAY"] = self.display
        if self.wm and shutil.which("openbox"):
            self.spawn(["openbox", "--sm-disable"])
            wait_for(lambda: "_NET_SUPPORTING_WM_CHECK" in run("xprop", "-root",
                                                                "_NET_SUPPORTING_WM_CHECK")
                     and "not found" not in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"),
                     timeout=5)
        if self.tray and shutil.which("trayer"):
            self.spawn(["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                        "--width", "120", "--heighttype", "pixel", "--height", "24",
                        "--SetDockType", "true", "--SetPartialStrut", "true",
                        "--transparent", "false", "--tint", "0x303030", "--expand", "false"])
            wait_for(lambda: self.tray_window(), timeout=5)
        # Set last: the window manager clears the root when it starts. xsetroot's colour
        # comes out black on Xvfb's default visual; an image set as the background is exact.
        tile = os.path.join("/tmp", "gs-root-%d.png" % os.getpid())
        run(CONVERT, "-size", "8x8", "xc:" + self.root_colour, tile)
        run("display", "-window", "root", tile)
        os.unlink(tile)
        return self

    def spawn(self, argv):
        p = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             env=self.env, start_new_session=True)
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
        p = subprocess.run([CHECK] + list(args), capture_output=True, timeout=60)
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
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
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

def click(x, y, button=1, repeat=1):
    run("xdotool", "mousemove", str(x), str(y))
    time.sleep(0.15)
    run("xdotool", "click", "--repeat", str(repeat), "--delay", "120", str(button))


def key(*names):
    run("xdotool", "key", "--delay", "60", *names)


class _Focusables(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.ids = []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        focusable = (tag in ("button", "select", "textarea") or
                     (tag == "input" and a.get("type", "text") != "hidden") or
                     (tag == "a" and "href" in a) or
                     ("tabindex" in a and not a["tabindex"].startswith("-")))
        if focusable and "disabled" not in a:
            self.ids.append(a.get("id", ""))


def tab_index(page_path, element_id):
    """Position of an element in the page's tab order (document order of focusables)."""
    p = _Focusables()
    p.feed(open(page_path, encoding="utf-8", errors="replace").read())
    return p.ids.index(element_id)


def press_page_button(page_path, element_id, focus_point):
    """Clicks a spot of the page that holds no control, then tabs to the element and presses
    it with the space bar, as a keyboard user would."""
    n = tab_index(page_path, element_id)
    click(*focus_point)
    time.sleep(0.2)
    key(*(["Tab"] * (n + 1)))
    key("space")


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

    def crop(self, box, path):
        x, y, w, h = box
        run(CONVERT, self.path, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", path)
        return path


def close_colour(a, b, tol=24):
    return a is not None and b is not None and all(abs(p - q) <= tol for p, q in zip(a, b))


def hex_colour(s):
    s = s.lstrip("#")
    return tuple(int(s[i:i + 2], 16) for i in (0, 2, 4))
