"""End-to-end checks of the Linux shell on a player's desktop: two RandR monitors side by side
on one X screen (the game window on the monitor it is on, the login window's monitor at opening,
a monitor removed under the game window), the keyboard focus on the page when each window opens,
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
        if beside:
            self.dir, self.inst, self.env = beside.dir, beside.inst, beside.env
        else:
            self.dir = os.path.join(work, name)
            self.inst = gd.stage(self.dir, exe)
            home = os.path.join(self.dir, "home")
            os.makedirs(home, exist_ok=True)
            self.env = {"HOME": home, "XDG_CACHE_HOME": os.path.join(home, ".cache"),
                        "XDG_DATA_HOME": os.path.join(home, ".local"), "NO_AT_BRIDGE": "1",
                        "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/%s" % name}
            if config:
                gd.write_config(self.inst, config)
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


_monitor_names = iter(range(1, 1000))


def set_monitors(*boxes):
    """The screen's RandR monitors: each (x, y, w, h), each a new monitor (a fresh name); the
    first is the primary."""
    for line in gd.run("xrandr", "--listmonitors").split("\n")[1:]:
        parts = line.split()
        if len(parts) >= 2 and parts[1].lstrip("+*").startswith("gs-"):
            gd.run("xrandr", "--delmonitor", parts[1].lstrip("+*"))
    for i, (x, y, w, h) in enumerate(boxes):
        gd.run("xrandr", "--setmonitor", "gs-%d" % next(_monitor_names),
               "%d/%dx%d/%d+%d+%d" % (w, w // 4, h, h // 4, x, y), "screen" if i == 0 else "none")
    # A monitor plugged or pulled comes with a screen change notice, which setting a monitor
    # alone does not send: naming the primary output again sends one.
    gd.run("xrandr", "--output", "screen", "--primary")
    return gd.wait_for(lambda: gd.run("xrandr", "--listmonitors").startswith("Monitors: %d" % len(boxes)), 10)


def key_to(window, name):
    """A key to a window activated as a task bar would (no click inside it): only a window
    whose page has the keyboard focus passes it on to the page."""
    gd.run("xdotool", "windowactivate", "--sync", window)
    gd.wait_focus(window)
    gd.key(name)


def scenario_monitors(t, session, work, exe):
    """The game window on a monitor away from the screen's origin, and that monitor replaced by
    another while the window covers it. The toolkit lists only RandR monitors that have an
    output, and the virtual server has one, so one monitor is shown at a time."""
    W, H = MONITOR
    left, right = (0, 0, W, H), (W, 0, W, H)
    if not t.check("one RandR monitor, on the right half of the screen", set_monitors(right),
                   gd.run("xrandr", "--listmonitors")):
        return
    c = Copy(session, work, "monitors", exe)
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
        t.check("the game window fills the monitor's work area",
                gd.wait_for(lambda: gd.geometry(game) == right, 10), gd.geometry(game))
        key_to(game, "f")
        t.check("full screen covers the monitor the game window is on",
                gd.wait_title(game, "gs:game:key:KeyF", 10) and gd.wait_for(lambda: gd.geometry(game) == right, 10),
                (gd.title(game), gd.geometry(game)))
        # The monitor goes away (a cable pulled) and another one remains, on the left.
        set_monitors(left)
        t.check("a removed monitor: the full-screen window moves to the remaining one",
                gd.wait_for(lambda: gd.geometry(game) == left, 10), gd.geometry(game))
        t.check("the shell runs on", not c.shell.exited(), "exited")
    finally:
        c.stop()
        set_monitors(left)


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
    session = gd.XSession(size=(2 * MONITOR[0], MONITOR[1]), wm=True, tray=False).start()
    try:
        for name, scenario in (("monitors", scenario_monitors), ("focus", scenario_focus),
                               ("login-retry", scenario_login_retry), ("ten", scenario_ten_copies)):
            if only and name not in only:
                continue
            t.run("%s scenario" % name, scenario, t, session, work, exe)
    finally:
        session.stop()
    return t.total()


if __name__ == "__main__":
    sys.exit(main())
