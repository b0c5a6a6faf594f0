"""End-to-end checks of the Linux shell on a player's desktop: two monitors side by side, as the
toolkit sees them (the game window on the monitor it is on, the login window's monitor at
opening, a monitor pulled from under the game window), the keyboard focus on the page when each window opens,
F5 on a login page that failed to load, and several copies on one installation and one home.
Each check prints PASS or FAIL; the last line is "N passed, N failed".

    desktops.py EXE WORK_DIR [SCENARIO...]
"""

import os
import socket
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import harness as gd  # noqa: E402

MONITOR = (1280, 1024)  # each of the two, side by side

# The login page calls show_game on the key "g"; the game page asks for full screen on "f" and
# leaves it on "w". Each page names every key it receives in its title.
LOGIN_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>gs:login:ready</title></head>
<body><script>
document.addEventListener("keydown", function (e) {
  document.title = "gs:login:key:" + e.code;
  if (e.key === "g") window.external.show_game(%r);
});
</script></body></html>"""
GAME_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>gs:game:ready</title></head>
<body><script>
document.addEventListener("keydown", function (e) {
  document.title = "gs:game:key:" + e.code;
  if (e.key === "f") window.external.full_screen();
  if (e.key === "w") window.external.set_window();
});
</script></body></html>"""


class Copy:
    """One shell on an installation: a fresh one, or `beside` another copy's (same folder,
    same home), as a player with two accounts runs them."""

    def __init__(self, session, work, name, exe, beside=None, config=None):
        self.copy = gd.Copy(os.path.join(work, name), exe, config=config,
                            beside=beside and beside.copy)
        self.dir, self.inst = self.copy.dir, self.copy.inst
        if beside:
            self.env = beside.env
        else:
            home = os.path.join(self.dir, "home")
            os.makedirs(home, exist_ok=True)
            self.env = {"HOME": home, "XDG_CACHE_HOME": os.path.join(home, ".cache"),
                        "XDG_DATA_HOME": os.path.join(home, ".local"), "NO_AT_BRIDGE": "1",
                        "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/%s" % name}
        self.shell = gd.Shell(session, self.inst, self.env)

    def stop(self):
        self.shell.stop()


def write_pages(copy, login_url=None):
    server = os.path.join(copy.dir, "server")
    game = "file://" + os.path.join(server, "monitors-game.htm")
    with open(os.path.join(server, "monitors-login.htm"), "w") as f:
        f.write(LOGIN_PAGE % game)
    with open(os.path.join(server, "monitors-game.htm"), "w") as f:
        f.write(GAME_PAGE)
    gd.write_config(copy.inst, {"login_url": login_url or os.path.join(server, "monitors-login.htm")})


def key_to(window, name):
    """A key to a window activated as a task bar would (no click inside it): only a window
    whose page has the keyboard focus passes it on to the page. With no window manager to ask,
    the focus is set directly."""
    managed = "window id #" in gd.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")
    gd.run("xdotool", "windowactivate" if managed else "windowfocus", "--sync", window)
    gd.wait_focus(window)
    gd.key(name)


def windowed_on(monitor):
    """The 1000 x 800 window mode's box on a monitor (x, y, w, h) with no panels."""
    x, y, w, h = monitor
    return (x + (w - 1000) // 2, y + (h - 800) // 2, 1000, 800)


_band_points = iter(range(300, 600, 20))


def toggle_window_mode(game):
    """A double-click on the band, between the corner that sizes the window and the buttons.
    Each one at a point of its own: GTK takes a press soon after a double-click, at the same
    point of the window, for a third click."""
    x, y = gd.geometry(game)[:2]
    gd.click(x + next(_band_points), y + 15, repeat=2)


class Labelled:
    """Results whose checks' names say where they ran."""

    def __init__(self, t, label):
        self.t, self.label = t, label

    def check(self, name, ok, saw="", shot=None):
        return self.t.check("%s (%s)" % (name, self.label), ok, saw, shot)


def scenario_monitors(t, session, work, exe):
    """Two monitors side by side, each 1280 x 1024, the left one primary: the game window keeps
    to the monitor it is on, opens on the login window's, and comes to the remaining monitor
    when its own is pulled."""
    t = Labelled(t, "openbox" if session.wm else "no window manager")
    W, H = MONITOR
    left, right = (0, 0, W, H), (W, 0, W, H)
    # A display that silently has one monitor would let every check below pass on the left one.
    if not t.check("the toolkit lists two monitors side by side", session.gdk_monitors() == [left, right],
                   session.gdk_monitors()):
        return
    game_window_keeps_to_its_monitor(t, session, work, exe, left, right)
    game_window_opens_on_the_login_windows_monitor(t, session, work, exe, right)


def game_window_keeps_to_its_monitor(t, session, work, exe, left, right):
    W = MONITOR[0]
    c = Copy(session, work, "monitors-" + t.label.replace(" ", "-"), exe)
    write_pages(c)
    try:
        login = c.shell.window("login", timeout=30)
        if not t.check("login window", login and gd.wait_title(login, "gs:login:ready", 25), "no login page"):
            return
        key_to(login, "g")
        game = c.shell.window("game", timeout=20)
        if not t.check("the login page's show_game opens the game window", game, gd.title(login)):
            return
        gd.wait_title(game, "gs:game:ready", 20)
        t.check("the game window opens filling the primary monitor, where the login window is",
                gd.wait_for(lambda: gd.geometry(game) == left, 10), gd.geometry(game))

        # The player takes the window to the right monitor: window mode, then the band dragged.
        toggle_window_mode(game)
        on_left = windowed_on(left)
        if not t.check("window mode on the left monitor", gd.wait_for(lambda: gd.geometry(game) == on_left, 10),
                       gd.geometry(game)):
            return
        on_right = windowed_on(right)
        gd.drag(on_left[0] + 250, on_left[1] + 15, W, 0, lambda: gd.geometry(game) == on_right, steps=16)
        if not t.check("the band dragged to the right monitor",
                       gd.wait_for(lambda: gd.geometry(game) == on_right, 10), gd.geometry(game)):
            return
        key_to(game, "f")
        t.check("full screen covers the right monitor, the one the window is on",
                gd.wait_title(game, "gs:game:key:KeyF", 10) and gd.wait_for(lambda: gd.geometry(game) == right, 10),
                (gd.title(game), gd.geometry(game)))
        key_to(game, "w")
        t.check("leaving full screen gives back the window on the right monitor",
                gd.wait_title(game, "gs:game:key:KeyW", 10) and
                gd.wait_for(lambda: gd.geometry(game) == on_right, 10), (gd.title(game), gd.geometry(game)))
        toggle_window_mode(game)
        t.check("window mode toggled on the right monitor fills that monitor's work area",
                gd.wait_for(lambda: gd.geometry(game) == right, 10), gd.geometry(game))
        toggle_window_mode(game)
        t.check("...and toggles back to the window centred on it",
                gd.wait_for(lambda: gd.geometry(game) == on_right, 10), gd.geometry(game))

        # The right monitor is pulled while the full-screen window covers it.
        key_to(game, "f")
        if not t.check("full screen on the right monitor again", gd.wait_for(lambda: gd.geometry(game) == right, 10),
                       gd.geometry(game)):
            return
        if not t.check("the right monitor pulled", session.set_monitors(1) and gd.wait_for(
                lambda: session.gdk_monitors() == [left], 10), session.gdk_monitors()):
            return
        t.check("a pulled monitor: the full-screen window comes to cover the remaining one",
                gd.wait_for(lambda: gd.geometry(game) == left, 10), gd.geometry(game))
        key_to(game, "w")
        t.check("...and leaving full screen puts the window saved on the pulled monitor on the remaining one",
                gd.wait_title(game, "gs:game:key:KeyW", 10) and
                gd.wait_for(lambda: gd.geometry(game) == on_left, 10), (gd.title(game), gd.geometry(game)))
        t.check("the shell runs on", not c.shell.exited(), "exited")
    finally:
        c.stop()
        session.set_monitors(2)


def game_window_opens_on_the_login_windows_monitor(t, session, work, exe, right):
    """The login window moved to the right monitor before show_game."""
    W = MONITOR[0]
    c = Copy(session, work, "monitors-login-right-" + t.label.replace(" ", "-"), exe)
    write_pages(c)
    try:
        login = c.shell.window("login", timeout=30)
        if not t.check("login window (second start)", login and gd.wait_title(login, "gs:login:ready", 25),
                       "no login page"):
            return
        _, ly, lw, _ = gd.geometry(login)
        there = (W + (W - lw) // 2, ly)
        gd.run("xdotool", "windowmove", "--sync", login, str(there[0]), str(there[1]))
        if not t.check("the login window moved to the right monitor",
                       gd.wait_for(lambda: gd.geometry(login)[:2] == there, 10), gd.geometry(login)):
            return
        key_to(login, "g")
        game = c.shell.window("game", timeout=20)
        if not t.check("show_game from the right monitor opens the game window", game, gd.title(login)):
            return
        t.check("the game window opens on the login window's monitor, filling its work area",
                gd.wait_for(lambda: gd.geometry(game) == right, 10), gd.geometry(game))
    finally:
        c.stop()


def scenario_focus(t, session, work, exe):
    """The player's first keys reach the page in each window, without a click."""
    c = Copy(session, work, "focus", exe)
    write_pages(c)
    try:
        login = c.shell.window("login", timeout=30)
        if not t.check("login window (focus)", login and gd.wait_title(login, "gs:login:ready", 25), "no login page"):
            return
        gd.wait_focus(login)
        gd.key("k")
        t.check("the first key after the login window opens reaches the login page",
                gd.wait_title(login, "gs:login:key:KeyK", 5), gd.title(login))
        gd.key("g")
        game = c.shell.window("game", timeout=20)
        if not t.check("game window (focus)", game and gd.wait_title(game, "gs:game:ready", 20), "no game page"):
            return
        gd.wait_focus(game)
        gd.key("space")
        t.check("the first key after the game window opens reaches the game page",
                gd.wait_title(game, "gs:game:key:Space", 5), gd.title(game))
    finally:
        c.stop()


class SwitchingServer:
    """A login page's server that answers 503 with a "down" page until switched on."""

    def __init__(self):
        import http.server
        import threading
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                up = owner.up
                body = b"<!DOCTYPE html><title>gs:retry:%s</title>" % (b"loaded" if up else b"down")
                self.send_response(200 if up else 503)
                self.send_header("Content-Type", "text/html")
                self.send_header("Cache-Control", "no-store")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.up = False
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        self.server.shutdown()


def scenario_login_retry(t, session, work, exe):
    """The login page failed (its server was down) when the shell started: F5 tries again."""
    server = SwitchingServer()
    c = Copy(session, work, "retry", exe, config={"login_url": "http://127.0.0.1:%d/login.htm" % server.port})
    try:
        login = c.shell.window("login", timeout=30)
        if not t.check("login window on a page that failed", login and gd.wait_title(login, "gs:retry:down", 25),
                       "title %r" % (gd.title(login) if login else None)):
            return
        server.up = True
        # Nothing loads by itself: the time it stays failed is what is checked.
        t.check("the failed page stays failed", gd.holds(lambda: gd.title(login) == "gs:retry:down", 2.0),
                gd.title(login))
        key_to(login, "F5")
        t.check("F5 in the login window loads the page once its server is up",
                gd.wait_title(login, "gs:retry:loaded", 15), gd.title(login))
    finally:
        c.stop()
        server.stop()


def scenario_ten_copies(t, session, work, exe):
    """Ten copies started at once on one installation: none crashes, each shows its page."""
    first = Copy(session, work, "ten", exe)
    write_pages(first)
    copies = [first] + [Copy(session, work, "ten", exe, beside=first) for _ in range(9)]
    try:
        shown = gd.wait_for(lambda: all(c.shell.window("login", timeout=0.1) and
                                        gd.title(c.shell.window("login", timeout=0.1)) == "gs:login:ready"
                                        for c in copies), 120)
        codes = [c.shell.proc.poll() for c in copies]
        t.check("ten copies started at once: each shows its login page, none ends",
                shown and codes == [None] * 10, codes)
        slots = sorted(d for d in os.listdir(os.path.join(first.env["XDG_CACHE_HOME"], "gameshell"))
                       if d.startswith("copy-"))
        t.check("...each with a cache folder no other running copy uses", len(slots) == 9, slots)
    finally:
        for c in copies:
            c.stop()


def main():
    exe, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    only = sys.argv[3:]
    os.makedirs(work, exist_ok=True)
    t = gd.Results()
    t.work = work
    # The monitors twice: with no window manager, where the shell alone keeps the game window
    # on a monitor (openbox, for one, moves windows off a pulled monitor itself), and under
    # openbox, whose own full-screen and placement rules then meet the shell's.
    for name, scenario, two_monitors, wm in (("monitors", scenario_monitors, True, False),
                                             ("monitors-openbox", scenario_monitors, True, True),
                                             ("focus", scenario_focus, False, True),
                                             ("login-retry", scenario_login_retry, False, True),
                                             ("ten", scenario_ten_copies, False, True)):
        if only and name not in only:
            continue
        session = gd.XSession(size=(2 * MONITOR[0], MONITOR[1]), wm=wm, tray=False, two_monitors=two_monitors)
        try:
            session.start()
            t.run("%s scenario" % name, scenario, t, session, work, exe)
        except Exception as e:  # a display that does not start fails its scenario, not the others
            t.check("%s scenario's display" % name, False, e)
        finally:
            session.stop()
    return t.total()


if __name__ == "__main__":
    sys.exit(main())
