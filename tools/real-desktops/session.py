"""One real desktop session, headless, with the Linux shell on the demo installation, and what
a player gets there, observed: which tray the shell took (the bus), the item's tip and menu,
the band's tray button, F4 while another window has the focus, the portal's answers, the title
bar, the login window's alpha and click-through, the band's drag, full screen. Runs inside
the desktops' chroot under dbus-run-session (tools/real-desktops/run).

    session.py kde|gnome EXE OUT_DIR [--x11]

Every observation is a line "OBS <name>: <value>" in OUT_DIR/report.txt; screenshots and bus
dumps are files beside it.
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import time

import gi
gi.require_version("Gio", "2.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import Gio, GLib, GdkPixbuf  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests"))
import harness as gd  # noqa: E402
WATCHER = "org.kde.StatusNotifierWatcher"
SIZE = (1280, 800)


class Report:
    def __init__(self, out):
        self.out = out
        self.file = open(os.path.join(out, "report.txt"), "w")

    def obs(self, name, value):
        line = "OBS %s: %s" % (name, value if isinstance(value, str) else json.dumps(value, ensure_ascii=False))
        print(line, flush=True)
        self.file.write(line + "\n")
        self.file.flush()


def spin(seconds):
    """Runs the GLib loop of this thread for a while (our exported objects answer meanwhile)."""
    ctx = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        ctx.iteration(False)
        time.sleep(0.01)


def wait_for(fn, timeout=20.0, step=0.2):
    end = time.monotonic() + timeout
    while True:
        try:
            v = fn()
        except Exception:  # noqa: the peer may not be there yet
            v = None
        if v or time.monotonic() >= end:
            return v
        spin(step)


class Bus:
    def __init__(self):
        self.conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def call(self, name, path, iface, method, args=None, sig=None, reply=None, timeout=10000):
        v = GLib.Variant(sig, args) if sig else None
        r = self.conn.call_sync(name, path, iface, method, v,
                                GLib.VariantType(reply) if reply else None,
                                Gio.DBusCallFlags.NONE, timeout, None)
        return r.unpack() if r is not None else None

    def try_call(self, *a, **k):
        try:
            return ("ok", self.call(*a, **k))
        except GLib.Error as e:
            return ("error", e.message)

    def prop(self, name, path, iface, prop):
        return self.call(name, path, "org.freedesktop.DBus.Properties", "Get", (iface, prop), "(ss)", "(v)")[0]

    def owner(self, name):
        st, v = self.try_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "GetNameOwner", (name,), "(s)", "(s)")
        return v[0] if st == "ok" else None

    def own(self, name):
        return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "RequestName", (name, 4), "(su)", "(u)")[0] == 1

    def set_activation_env(self, env):
        self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                  "UpdateActivationEnvironment", (env,), "(a{ss})")

    def pid_of(self, name):
        st, v = self.try_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "GetConnectionUnixProcessID", (name,), "(s)", "(u)")
        return v[0] if st == "ok" else None


def xwayland_display():
    """The display of the compositor's Xwayland and its authority file (its command line
    names both; no file where it asks for none), or None."""
    def find():
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                args = open("/proc/%s/cmdline" % pid, "rb").read().split(b"\0")
            except OSError:
                continue
            if args and args[0].endswith(b"Xwayland"):
                display = next((a.decode() for a in args[1:] if a.startswith(b":")), None)
                auth = next((args[i + 1].decode() for i, a in enumerate(args[:-1]) if a == b"-auth"), None)
                if display:
                    return display, auth
        return None
    return wait_for(find, 30)


def start(cmd, env, log, **kw):
    return subprocess.Popen(cmd, env=env, stdout=log, stderr=subprocess.STDOUT, start_new_session=True, **kw)


def stop(p):
    if p:
        gd.stop_group(p, 5)


def load(path):
    return GdkPixbuf.Pixbuf.new_from_file(path)


def pixel(img, x, y):
    """(r, g, b, a) of a pixbuf at (x, y), or None outside it."""
    if not (0 <= x < img.get_width() and 0 <= y < img.get_height()):
        return None
    n = img.get_n_channels()
    data = img.get_pixels()
    o = y * img.get_rowstride() + x * n
    return tuple(data[o:o + 3]) + ((data[o + 3],) if n == 4 else (255,))


def close(a, b, tol=24):
    return a is not None and b is not None and all(abs(p - q) <= tol for p, q in zip(a[:3], b[:3]))


# --- KDE Plasma --------------------------------------------------------------------------

KWIN_LIST = r"""
var out = [];
var cs = workspace.clientList();
for (var i = 0; i < cs.length; i++) {
  var c = cs[i];
  var g = c.frameGeometry;
  out.push({caption: String(c.caption), cls: String(c.resourceClass), pid: c.pid,
            x: g.x, y: g.y, w: g.width, h: g.height, minimized: c.minimized,
            fullScreen: c.fullScreen, noBorder: c.noBorder, active: workspace.activeClient === c,
            skipTaskbar: c.skipTaskbar, normal: c.normalWindow,
            dock: c.dock, desktop: c.desktopWindow});
}
callDBus("org.gs.Observer", "/", "org.gs.Observer", "Report", JSON.stringify(out));
"""

KWIN_ACT = r"""
var cs = workspace.clientList();
for (var i = 0; i < cs.length; i++) {
  var c = cs[i];
  if (c.pid == %(pid)d && String(c.caption).indexOf(%(caption)s) >= 0) {
    %(body)s
  }
}
callDBus("org.gs.Observer", "/", "org.gs.Observer", "Report", "done");
"""

OBSERVER_XML = """<node><interface name="org.gs.Observer">
<method name="Report"><arg type="s" direction="in"/></method></interface></node>"""


class Kde:
    name = "kde"

    def __init__(self, env, out, log):
        self.env, self.out, self.log = env, out, log
        self.procs = []
        self.reports = []
        self.script_n = 0

    def start(self, bus):
        self.bus = bus
        env = self.env
        kwin = start(["kwin_wayland", "--virtual", "--xwayland", "--width", str(SIZE[0]),
                      "--height", str(SIZE[1]), "--socket", env["WAYLAND_DISPLAY"], "--no-lockscreen"],
                     env, self.log)
        self.procs.append(kwin)
        sock = os.path.join(env["XDG_RUNTIME_DIR"], env["WAYLAND_DISPLAY"])
        if not wait_for(lambda: os.path.exists(sock) and bus.owner("org.kde.KWin"), 60):
            raise RuntimeError("kwin_wayland did not come up")
        # Our observer: KWin scripts report through it.
        node = Gio.DBusNodeInfo.new_for_xml(OBSERVER_XML)
        bus.conn.register_object("/", node.interfaces[0], self._on_call, None, None)
        bus.own("org.gs.Observer")
        bus.set_activation_env({k: env[k] for k in ("WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "QT_QPA_PLATFORM",
                                                     "XDG_SESSION_TYPE", "KDE_FULL_SESSION", "XDG_RUNTIME_DIR",
                                                     "LIBGL_ALWAYS_SOFTWARE", "QT_QUICK_BACKEND",
                                                     "KDE_SESSION_VERSION", "XDG_DESKTOP_PORTAL_DIR") if k in env})
        self.procs.append(start(["kded5"], env, self.log))
        self.procs.append(start(["plasmashell", "--no-respawn"], env, self.log))
        from kwinput import FakeInput
        self.input = FakeInput(sock)

    def _on_call(self, conn, sender, path, iface, method, params, invocation):
        self.reports.append(params.unpack()[0])
        invocation.return_value(None)

    def script(self, text):
        self.script_n += 1
        path = os.path.join(self.out, "kwin-%d.js" % self.script_n)
        with open(path, "w") as f:
            f.write(text)
        n = len(self.reports)
        name = "gs%d" % self.script_n
        self.bus.call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                      (path, name), "(ss)", "(i)")
        self.bus.call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "start")
        got = wait_for(lambda: len(self.reports) > n, 10, 0.05)
        self.bus.try_call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                          (name,), "(s)", "(b)")
        return self.reports[n] if got else None

    def windows(self):
        r = self.script(KWIN_LIST)
        return json.loads(r) if r else []

    def act(self, pid, caption, body):
        return self.script(KWIN_ACT % {"pid": pid, "caption": json.dumps(caption), "body": body})

    def activate(self, w):
        self.act(w["pid"], w["caption"], "workspace.activeClient = c;")

    def place(self, w, x, y):
        self.act(w["pid"], w["caption"],
                 "c.frameGeometry = {x: %d, y: %d, width: c.frameGeometry.width, height: c.frameGeometry.height};"
                 % (x, y))

    def screenshot(self, path):
        """The whole screen through KWin's ScreenShot2 (the image comes through a pipe)."""
        r, w = os.pipe()
        fdlist = Gio.UnixFDList.new()
        idx = fdlist.append(w)
        os.close(w)
        try:
            reply, _ = self.bus.conn.call_with_unix_fd_list_sync(
                "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureWorkspace",
                GLib.Variant("(a{sv}h)", ({"native-resolution": GLib.Variant("b", True)}, idx)),
                GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 15000, fdlist, None)
        except GLib.Error as e:
            os.close(r)
            return "error: " + e.message
        finally:
            for fd in fdlist.steal_fds():  # our copy of the write end: else no end of file
                os.close(fd)
        meta = reply.unpack()[0]
        data = b""
        while True:
            chunk = os.read(r, 1 << 20)
            if not chunk:
                break
            data += chunk
        os.close(r)
        wdt, hgt, stride = meta["width"], meta["height"], meta["stride"]
        # QImage::Format_ARGB32 or RGB32 (4 bytes, BGRA in memory) -> PNG
        write_png(path, wdt, hgt, stride, data)
        return path

    def stop(self):
        try:
            self.input.close()
        except Exception:  # noqa
            pass
        for p in reversed(self.procs):
            stop(p)


def write_png(path, w, h, stride, bgra):
    import struct
    import zlib
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        row = bgra[y * stride:y * stride + w * 4]
        px = bytearray(w * 3)
        px[0::3] = row[2::4]
        px[1::3] = row[1::4]
        px[2::3] = row[0::4]
        raw += px

    def chunk(t, b):
        c = struct.pack(">I", len(b)) + t + b
        return c + struct.pack(">I", zlib.crc32(t + b) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 6)) + chunk(b"IEND", b""))


# --- GNOME -------------------------------------------------------------------------------

GNOME_EXTENSION = {
    "metadata.json": json.dumps({"uuid": "gs-observer@gameshell", "name": "gs observer",
                                 "description": "Opens the shell's Eval to the observer",
                                 "shell-version": ["43", "44"]}),
    # Eval answers only in the shell's unsafe mode; the observer asks its questions there.
    "extension.js": "function init() {}\nfunction enable() { global.context.unsafe_mode = true; }\n"
                    "function disable() {}\n",
}

GNOME_LIST = r"""JSON.stringify(global.get_window_actors().map(a => { const w = a.meta_window;
  const r = w.get_frame_rect();
  return {caption: String(w.get_title()), cls: String(w.get_wm_class()), pid: w.get_pid(), x: r.x, y: r.y,
          w: r.width, h: r.height, minimized: w.minimized, fullScreen: w.is_fullscreen(),
          noBorder: !w.decorated, active: w.has_focus(), skipTaskbar: w.is_skip_taskbar(),
          x11: w.get_client_type() == 1, type: w.get_window_type()}; }))"""


class Gnome:
    name = "gnome"

    def __init__(self, env, out, log):
        self.env, self.out, self.log = env, out, log
        self.procs = []

    def start(self, bus):
        self.bus = bus
        env = dict(self.env)
        ext = os.path.join(env["XDG_DATA_HOME"], "gnome-shell", "extensions", "gs-observer@gameshell")
        os.makedirs(ext, exist_ok=True)
        for name, text in GNOME_EXTENSION.items():
            with open(os.path.join(ext, name), "w") as f:
                f.write(text)
        keyfile = os.path.join(env["XDG_CONFIG_HOME"], "glib-2.0", "settings")
        os.makedirs(keyfile, exist_ok=True)
        with open(os.path.join(keyfile, "keyfile"), "w") as f:
            f.write("[org/gnome/shell]\nenabled-extensions=['gs-observer@gameshell']\n"
                    "welcome-dialog-last-shown-version='999'\n")
        env["GSETTINGS_BACKEND"] = "keyfile"
        self.env["GSETTINGS_BACKEND"] = "keyfile"
        bus.own("org.gnome.Screenshot")  # the shell's screenshot service answers its own tools
        bus.set_activation_env({k: env[k] for k in ("WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE",
                                                     "XDG_RUNTIME_DIR", "GSETTINGS_BACKEND", "XDG_DESKTOP_PORTAL_DIR") if k in env})
        shell = start(["gnome-shell", "--headless", "--wayland", "--virtual-monitor", "%dx%d" % SIZE,
                       "--wayland-display", env["WAYLAND_DISPLAY"]], env, self.log)
        self.procs.append(shell)
        if not wait_for(lambda: self.eval("1") == "1", 90, 0.5):
            raise RuntimeError("gnome-shell did not come up with Eval")
        self.eval("imports.ui.main.overview.hide(); 1")
        self.eval("global._gsKbd = imports.gi.Clutter.get_default_backend().get_default_seat()"
                  ".create_virtual_device(imports.gi.Clutter.InputDeviceType.KEYBOARD_DEVICE);"
                  "global._gsPtr = imports.gi.Clutter.get_default_backend().get_default_seat()"
                  ".create_virtual_device(imports.gi.Clutter.InputDeviceType.POINTER_DEVICE); 1")
        self.input = GnomeInput(self)

    def eval(self, code):
        st, v = self.bus.try_call("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval",
                                  (code,), "(s)", "(bs)")
        if st != "ok" or not v[0]:
            return None
        return v[1]

    def windows(self):
        r = self.eval(GNOME_LIST)
        return [w for w in json.loads(json.loads(r))] if r else []

    def _find(self, w):
        # The caption as last seen: a page may have changed the title since (as KWin's match).
        return ("global.get_window_actors().map(a => a.meta_window).find(w => w.get_pid() == %d && "
                "String(w.get_title()).includes(%s) && w.get_frame_rect().width == %d)"
                % (w["pid"], json.dumps(w["caption"]), w["w"]))

    def activate(self, w):
        self.eval("%s.activate(global.get_current_time()); 1" % self._find(w))

    def place(self, w, x, y):
        self.eval("%s.move_frame(true, %d, %d); 1" % (self._find(w), x, y))

    def overview(self, path):
        """The activities overview, where a minimised window is found again."""
        self.eval("imports.ui.main.overview.show(); 1")
        spin(2)
        shot = self.screenshot(path)
        self.eval("imports.ui.main.overview.hide(); 1")
        spin(1)
        return shot

    def screenshot(self, path):
        st, v = self.bus.try_call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                                  "org.gnome.Shell.Screenshot", "Screenshot", (False, False, path),
                                  "(bbs)", "(bs)")
        return path if st == "ok" and v[0] else "error: %s" % (v,)

    def stop(self):
        for p in reversed(self.procs):
            stop(p)


class GnomeInput:
    """Keys and pointer through a virtual device of the shell's own input seat, made in Eval."""

    def __init__(self, desk):
        sys.path.insert(0, os.path.join(ROOT, "tests"))
        from harness import wlinput
        self.desk = desk
        self.codes, self.aliases = wlinput._key_codes()
        self.code = lambda name: wlinput.VirtualInput.code(self, name)
        self.drag = lambda *a, **k: wlinput.VirtualInput.drag(self, *a, **k)
        self.click = lambda *a, **k: wlinput.VirtualInput.click(self, *a, **k)

    def _do(self, js):
        self.desk.eval("const t = imports.gi.GLib.get_monotonic_time(); %s; 1" % js)

    def key(self, *names, delay=0.05):
        for name in names:
            c = self.code(name)
            self._do("global._gsKbd.notify_key(t, %d, imports.gi.Clutter.KeyState.PRESSED)" % c)
            time.sleep(0.02)
            self._do("global._gsKbd.notify_key(t, %d, imports.gi.Clutter.KeyState.RELEASED)" % c)
            time.sleep(delay)

    def move(self, x, y):
        self._do("global._gsPtr.notify_absolute_motion(t, %d, %d)" % (x, y))

    def button(self, pressed, button=0x110):
        # The seat's virtual devices count buttons as the toolkit does (1 left, 3 right).
        number = {0x110: 1, 0x111: 3, 0x112: 2}[button]
        self._do("global._gsPtr.notify_button(t, %d, imports.gi.Clutter.ButtonState.%s)"
                 % (number, "PRESSED" if pressed else "RELEASED"))

    def close(self):
        pass


# --- the player's tour -------------------------------------------------------------------

# Added to the staged copies only: a key with the page focused presses one of the page's own
# buttons, so an observer with only keys and clicks can call the page methods (G show_game
# on the login page; F full_screen and W set_window on the game page).
PAGE_KEYS = """
<script>
document.addEventListener('keydown', function (e) {
  var ids = %s;
  var id = ids[e.key.toLowerCase()];
  if (id) document.getElementById(id).click();
});
</script>
"""
AUTO_GAME = PAGE_KEYS % "{g: 'btn-show_game'}"
GAME_KEYS = PAGE_KEYS % "{f: 'btn-full_screen', w: 'btn-set_window'}"


def stage(exe, dest):
    inst = gd.stage(dest, exe)
    for name, keys in (("index.htm", AUTO_GAME), ("game.htm", GAME_KEYS)):
        page = os.path.join(dest, "server", name)
        text = open(page, encoding="utf-8").read()
        open(page, "w", encoding="utf-8").write(text.replace("</body>", keys + "</body>"))
    return inst


def box(w):
    """x, y, width, height of a window the desktop lists."""
    return (w["x"], w["y"], w["w"], w["h"])


class LineLog:
    """A child's stdout, read line by line without blocking."""

    def __init__(self, proc):
        import threading
        self.lines = []
        self.proc = proc

        def pump():
            for line in proc.stdout:
                self.lines.append(line.decode(errors="replace").strip())
        threading.Thread(target=pump, daemon=True).start()


def tour(desk, bus, rep, exe, out, env, x11):
    shots = lambda name: desk.screenshot(os.path.join(out, name))  # noqa: E731
    rep.obs("desktop before the shell", shots("00-desktop.png"))
    rep.obs("windows before the shell", desk.windows())
    watcher_owner = bus.owner(WATCHER)
    rep.obs("StatusNotifierWatcher owner", "%s (pid %s)" % (watcher_owner, bus.pid_of(WATCHER) if watcher_owner else None))
    if watcher_owner:
        rep.obs("watcher has a host", bus.prop(WATCHER, "/StatusNotifierWatcher", WATCHER, "IsStatusNotifierHostRegistered"))
        rep.obs("items before the shell", bus.prop(WATCHER, "/StatusNotifierWatcher", WATCHER, "RegisteredStatusNotifierItems"))
    rep.obs("portal owner", bus.owner("org.freedesktop.portal.Desktop"))

    inst = stage(exe, os.path.join(out, "stage"))
    senv = dict(env)
    senv.update({"HOME": os.path.join(out, "home"), "XDG_CACHE_HOME": os.path.join(out, "home", "cache"),
                 "NO_AT_BRIDGE": "1"})
    if x11:
        senv["GDK_BACKEND"] = "x11"
    os.makedirs(senv["HOME"], exist_ok=True)
    shell_log = open(os.path.join(out, "shell.log"), "wb")
    shell = start([os.path.join(inst, "gameshell")], senv, shell_log, cwd=inst)
    ours = lambda: [w for w in desk.windows() if w["pid"] == shell.pid and w["w"] > 0]  # noqa: E731
    try:
        wins = wait_for(ours, 40)
        if not wins:
            rep.obs("login window", "none after 40 s")
            return
        login = wins[0]
        rep.obs("login window", login)
        spin(4)  # the page draws; nothing to wait on from outside
        lshot = shots("01-login.png")
        rep.obs("login screenshot", lshot)

        # Alpha: a fully transparent spot of the skin shows what is below (the desktop's
        # wallpaper in 00-desktop.png).
        img, before = load(lshot), load(os.path.join(out, "00-desktop.png"))
        spot = (login["x"] + 300, login["y"] + 5)
        rep.obs("login: transparent skin spot shows the desktop below",
                {"spot": spot, "screen": pixel(img, *spot), "desktop before": pixel(before, *spot),
                 "same": close(pixel(img, *spot), pixel(before, *spot))})
        opaque = (login["x"] + 30, login["y"] + 200)
        rep.obs("login: opaque skin spot", {"spot": opaque, "screen": pixel(img, *opaque),
                                            "desktop before": pixel(before, *opaque)})

        # Click-through: another window under the transparent spot takes the click.
        probe_p = subprocess.Popen([sys.executable, os.path.join(HERE, "probe.py"), "400", "300"],
                                   env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        probe = LineLog(probe_p)
        pw = wait_for(lambda: [w for w in desk.windows() if w["pid"] == probe_p.pid], 20)
        if pw:
            desk.place(pw[0], spot[0] - 200, spot[1] - 150)
            login = ours()[0]
            desk.activate(login)
            spin(1)
            rep.obs("active window before the clicks (the login window must be above the probe)",
                    [w["caption"] for w in desk.windows() if w["active"]])
            rep.obs("probe window and login", {"probe": [w for w in desk.windows() if w["pid"] == probe_p.pid],
                                               "login": ours()})
            shots("02-login-over-probe.png")
            img = load(os.path.join(out, "02-login-over-probe.png"))
            rep.obs("login over the probe: transparent spot shows the probe (green)", pixel(img, *spot))
            n = len(probe.lines)
            desk.input.click(*spot)
            spin(1.5)
            rep.obs("click on the transparent spot: probe saw", probe.lines[n:])
            n = len(probe.lines)
            desk.input.click(*opaque)
            spin(1.5)
            rep.obs("click on the opaque skin spot: probe saw", probe.lines[n:])
            stop(probe_p)
            wait_for(lambda: not [w for w in desk.windows() if w["pid"] == probe_p.pid], 10)

        # Drag by the skin.
        login = ours()[0]
        moved = desk.input.drag(login["x"] + 30, login["y"] + 200, 120, 70,
                                lambda: (lambda w: w and (w[0]["x"], w[0]["y"]) != (login["x"], login["y"]))(ours()))
        after = ours()
        rep.obs("login drag by (120, 70) from the skin", {"before": (login["x"], login["y"]),
                                                          "after": [(w["x"], w["y"]) for w in after],
                                                          "moved": bool(moved)})
        login = after[0]

        # On to the game: focus the page, then G (the staged page presses show_game).
        page = gd.placed(inst, box(login), "login_browserctrl")
        desk.input.click(page.x + 6, page.y + 6)
        spin(0.5)
        desk.input.key("g")
        game = None

        def find_game():
            ws = ours()
            return [w for w in ws if w["w"] > 700] or None
        game = wait_for(find_game, 30)
        if not game:
            rep.obs("game window", ["none", ours()])
            return
        spin(5)  # the game page loads and draws
        game = find_game()[0]
        rep.obs("game window", game)
        rep.obs("all windows with the game window", desk.windows())
        rep.obs("game screenshot", shots("03-game.png"))
        spin(3)
        game = find_game()[0]

        def click_btn(prefix, button=None):
            x, y = gd.placed(inst, box(find_game()[0]), prefix[len("game_"):-1]).centre
            if button:
                desk.input.click(x, y, button)
            else:
                desk.input.click(x, y)
            return (x, y)

        # Window mode / full screen.
        pos = click_btn("game_winbtn_")
        spin(2.5)
        rep.obs("after the window-mode button at %s" % (pos,), find_game())
        rep.obs("window-mode screenshot", shots("04-game-windowed.png"))
        g = find_game()[0]
        moved = desk.input.drag(g["x"] + 300, g["y"] + 10, -80, 60,
                                lambda: (lambda w: w and (w[0]["x"], w[0]["y"]) != (g["x"], g["y"]))(find_game()))
        rep.obs("band drag by (-80, 60)", {"before": (g["x"], g["y"]),
                                            "after": [(w["x"], w["y"]) for w in find_game() or []],
                                            "moved": bool(moved)})
        pos = click_btn("game_winbtn_")
        spin(2.5)
        rep.obs("after the window-mode button again at %s" % (pos,), find_game())
        rep.obs("back to full screen screenshot", shots("05-game-full.png"))

        # Full screen from the page (full_screen), and back (set_window).
        g = find_game()[0]
        desk.input.click(g["x"] + 700, g["y"] + 300)  # the game page, clear of its controls
        spin(0.5)
        desk.input.key("f")
        wait_for(lambda: find_game() and find_game()[0]["fullScreen"], 6)
        spin(1.5)
        rep.obs("the page's full_screen", find_game())
        rep.obs("full screen screenshot", shots("05a-page-full-screen.png"))
        desk.input.key("w")
        wait_for(lambda: find_game() and not find_game()[0]["fullScreen"], 6)
        spin(1.5)
        rep.obs("the page's set_window", find_game())

        # The tray button.
        pos = click_btn("game_traybtn_")
        spin(3)
        rep.obs("after the tray button at %s: our windows" % (pos,), ours())
        items = []
        if bus.owner(WATCHER):
            items = bus.prop(WATCHER, "/StatusNotifierWatcher", WATCHER, "RegisteredStatusNotifierItems")
        rep.obs("registered items after the tray button", items)
        rep.obs("tray screenshot", shots("06-tray.png"))
        mine = [i for i in items if "StatusNotifierItem-%d-" % shell.pid in i]
        if mine:
            svc = mine[0].split("/")[0]
            path = "/" + mine[0].split("/", 1)[1] if "/" in mine[0] else "/StatusNotifierItem"
            item = {}
            for p in ("Id", "Title", "Status", "Category", "ToolTip", "ItemIsMenu", "Menu", "IconName"):
                st, v = bus.try_call(svc, path, "org.freedesktop.DBus.Properties", "Get",
                                     ("org.kde.StatusNotifierItem", p), "(ss)", "(v)")
                item[p] = v[0] if st == "ok" else v
            st, v = bus.try_call(svc, path, "org.freedesktop.DBus.Properties", "Get",
                                 ("org.kde.StatusNotifierItem", "IconPixmap"), "(ss)", "(v)")
            item["IconPixmap sizes"] = [(w, h) for w, h, _ in v[0]] if st == "ok" else v
            rep.obs("the item as the panel reads it", item)
            st, v = bus.try_call(svc, item.get("Menu") or "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                                 (0, -1, []), "(iias)", "(u(ia{sv}av))")
            rep.obs("its menu", [c[1].get("label") for c in v[1][2]] if st == "ok" else v)
            desk.tray_item = (svc, item.get("Menu") or "/MenuBar")
        return shell, ours, find_game, click_btn, senv
    finally:
        desk.last_shell = shell



def diff_box(a, b, top, left=0, right=None):
    """The bounding box of the left-most group of pixels that differ between two screenshots
    below row `top`, between columns `left` and `right` (a new tray icon pushes the icons to
    its right, or changes them: only the first group is the new one)."""
    points = []
    right = min(a.get_width(), b.get_width()) if right is None else right
    for y in range(top, min(a.get_height(), b.get_height()), 2):
        for x in range(left, right, 2):
            if not close(pixel(a, x, y), pixel(b, x, y), 40):
                points.append((x, y))
    if not points:
        return None
    columns = sorted({x for x, _ in points})
    end = columns[0]
    for x in columns[1:]:
        if x - end > 6:
            break
        end = x
    group = [(x, y) for x, y in points if x <= end]
    return (columns[0], min(y for _, y in group), end, max(y for _, y in group))


def game_state(find_game, ours):
    g = find_game()
    if not g:
        return "no game window listed (hidden)" if ours() is not None else "?"
    return "minimised" if g[0]["minimized"] else ("shown, active" if g[0]["active"] else "shown")


def tour_tray_and_keys(desk, bus, rep, out, env, ctx):
    shell, ours, find_game, click_btn, senv = ctx
    shots = lambda name: desk.screenshot(os.path.join(out, name))  # noqa: E731
    state = lambda: game_state(find_game, ours)  # noqa: E731
    rep.obs("game window after the tray button", state())

    # The icon on the panel: what changed at the bottom of the screen with the window gone.
    a, b = load(os.path.join(out, "00-desktop.png")), load(os.path.join(out, "06-tray.png"))
    # The system tray sits at the panel's right end, left of the clock (whose minutes may
    # change too: the right-most 150 pixels are left out).
    box = diff_box(a, b, a.get_height() - 70, a.get_width() - 450, a.get_width() - 150)
    rep.obs("panel area that changed once the window was hidden (icon)", box)
    if not getattr(desk, "tray_item", None) and hasattr(desk, "overview"):
        rep.obs("the overview with the window minimised", desk.overview(os.path.join(out, "07-overview.png")))
    if box and getattr(desk, "tray_item", None):
        cx, cy = (box[0] + box[2]) // 2, (box[1] + box[3]) // 2
        desk.input.move(cx, cy)
        spin(2.5)
        rep.obs("hover over the icon", shots("07-tip.png"))
        desk.input.click(cx, cy)
        shown = wait_for(lambda: find_game() and not find_game()[0]["minimized"], 8)
        rep.obs("left click on the panel icon", state() if shown else "window not back: " + state())
        if shown:
            click_btn("game_traybtn_")
            wait_for(lambda: not find_game(), 8)
        desk.input.click(cx, cy, 0x111)
        spin(2)
        rep.obs("right click on the panel icon (menu)", shots("08-menu.png"))
        desk.input.key("Escape")
        spin(1)

    # F4 while another application has the focus.
    probe_p = subprocess.Popen([sys.executable, os.path.join(HERE, "probe.py"), "300", "200"], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
    probe = LineLog(probe_p)
    pw = wait_for(lambda: [w for w in desk.windows() if w["pid"] == probe_p.pid], 20)
    if pw:
        desk.activate(pw[0])
        spin(1)
        rep.obs("before F4 with the probe focused", {"game": state(), "probe": desk.windows()[-1:]})
        for i in (1, 2, 3):
            n = len(probe.lines)
            desk.input.key("F4")
            spin(2.5)
            rep.obs("F4 #%d with another window focused" % i, {"game": state(), "probe saw": probe.lines[n:],
                                                                "active": [w["caption"] for w in desk.windows() if w["active"]]})
            rep.obs("F4 #%d screenshot" % i, shots("09-f4-other-%d.png" % i))
            if find_game():  # give the focus back to the probe for the next press
                desk.activate(wait_for(lambda: [w for w in desk.windows() if w["pid"] == probe_p.pid], 5)[0])
                spin(0.5)
    stop(probe_p)

    # F4 in the game window itself.
    if not find_game():
        st = bus.try_call(desk.tray_item[0], "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                          (0, 0), "(ii)") if getattr(desk, "tray_item", None) else ("none",)
        wait_for(find_game, 8)
        rep.obs("brought back for the focused F4 (Activate as a panel sends it)", [st[0], state()])
    g = find_game()
    if g:
        if g[0]["minimized"]:
            desk.activate(g[0])
            spin(1)
            rep.obs("restored from the task bar (the desktop's activation)", state())
        g = find_game()[0]
        desk.input.click(g["x"] + 300, g["y"] + 10)
        spin(0.5)
        desk.input.key("F4")
        spin(2.5)
        rep.obs("F4 with the game window focused", state())
        desk.input.key("F4")
        spin(2.5)
        rep.obs("F4 again", state())

    # The end, through the item's first menu entry as the panel sends it.
    if getattr(desk, "tray_item", None):
        svc, menu = desk.tray_item
        st = bus.try_call(svc, menu, "com.canonical.dbusmenu", "Event",
                          (1, "clicked", GLib.Variant("s", ""), 0), "(isvu)")
        try:
            code = shell.wait(timeout=15)
        except subprocess.TimeoutExpired:
            code = "still running"
        rep.obs("menu entry 1 (close) as the panel sends it", [st[0], "exit %s" % code])


def main():
    which, exe, out = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    x11 = "--x11" in sys.argv[4:]

    def too_long(*_):
        raise TimeoutError("the tour took over 12 minutes")
    signal.signal(signal.SIGALRM, too_long)  # a stuck step still ends the desktop it started
    signal.alarm(720)
    os.makedirs(out, exist_ok=True)
    rep = Report(out)
    runtime = os.path.join(out, "xdg-runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    os.chmod(runtime, 0o700)
    home = os.path.join(out, "desktop-home")
    os.makedirs(home, exist_ok=True)
    env = {k: v for k, v in os.environ.items() if k in ("PATH", "DBUS_SESSION_BUS_ADDRESS", "LANG", "TERM")}
    env.update({"XDG_RUNTIME_DIR": runtime, "HOME": home, "WAYLAND_DISPLAY": "wayland-gs",
                "XDG_SESSION_TYPE": "wayland", "LIBGL_ALWAYS_SOFTWARE": "1", "LANG": "C.UTF-8",
                "XDG_CONFIG_HOME": os.path.join(home, ".config"), "XDG_DATA_HOME": os.path.join(home, ".local/share")})
    if which == "kde":
        env.update({"XDG_CURRENT_DESKTOP": "KDE", "KDE_FULL_SESSION": "true", "KDE_SESSION_VERSION": "5",
                    "QT_QPA_PLATFORM": "wayland", "QT_QUICK_BACKEND": "software",
                    "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS": "1",
                    # the observer's fake input is a privileged protocol
                    "KWIN_WAYLAND_NO_PERMISSION_CHECKS": "1"})
    else:
        env.update({"XDG_CURRENT_DESKTOP": "GNOME"})
    # Only this desktop's portal backends, as on a machine with one desktop (the chroot has
    # both, and the portal would fall back to the other desktop's backend).
    portals = os.path.join(out, "portals")
    os.makedirs(portals, exist_ok=True)
    for name in (["kde.portal"] if which == "kde" else ["gnome.portal", "gtk.portal", "gnome-shell.portal"]):
        src = os.path.join("/usr/share/xdg-desktop-portal/portals", name)
        if os.path.exists(src):
            shutil.copy(src, portals)
    env["XDG_DESKTOP_PORTAL_DIR"] = portals
    sys.path.insert(0, HERE)
    log = open(os.path.join(out, "desktop.log"), "wb")
    bus = Bus()
    monitor = start(["dbus-monitor", "--session"], env, open(os.path.join(out, "bus-monitor.log"), "wb"))
    desk = Kde(env, out, log) if which == "kde" else Gnome(env, out, log)
    try:
        desk.start(bus)
        if x11:
            env["DISPLAY"], auth = xwayland_display()
            if auth:
                env["XAUTHORITY"] = auth
            rep.obs("X11 flavour: the shell on the compositor's Xwayland", [env["DISPLAY"], auth])
        rep.obs("versions", versions(which))
        spin(8)  # the panel settles: nothing to wait on that says it is drawn
        ctx = tour(desk, bus, rep, exe, out, env, x11)
        if ctx:
            tour_tray_and_keys(desk, bus, rep, out, env, ctx)
    finally:
        stop(getattr(desk, "last_shell", None))
        desk.stop()
        stop(monitor)
    return 0


def versions(which):
    pkgs = ["libwebkit2gtk-4.1-0", "libgtk-3-0", "xdg-desktop-portal"]
    pkgs += ["kwin-wayland", "plasma-workspace", "xdg-desktop-portal-kde"] if which == "kde" else \
        ["gnome-shell", "mutter-common", "xdg-desktop-portal-gnome"]
    r = subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Version}\\n"] + pkgs, capture_output=True, text=True)
    return r.stdout.strip().splitlines()


if __name__ == "__main__":
    sys.exit(main())
