"""A web process that dies is not the end of the session: the Linux shell on the demo
installation, its engine process killed with SIGKILL, first with the login page alone, then in
the game phase, where the login and game pages share that one process. Each page gets a new
process and its page back, with a working bridge; a second death soon after shows a plain
message in each page's place instead of reloading again.

    crash.py EXE WORK_DIR
"""

import os
import re
import signal
import socket
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import harness as gd  # noqa: E402
import shellcheck as sc  # noqa: E402

LOGIN_BACKGROUND = [(0x1d, 0x27, 0x40)]                  # demo/server/index.htm
GAME_BACKGROUND = [(0x0e, 0x1a, 0x2c), (0x16, 0x31, 0x52)]  # demo/server/game.htm: panel, world


def web_processes(parent):
    """Process ids of the engine's web processes started by the shell."""
    return [pid for pid, (ppid, state, program) in gd.processes().items()
            if ppid == parent and state != "Z" and program.endswith("WebKitWebProcess")]


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(") ")[1][0] != "Z"
    except OSError:
        return False


def page_colour_share(shot, box, colours, tol=10):
    """Share of sampled pixels of a screen box that have one of the colours."""
    x, y, w, h = box
    hits = n = 0
    for yy in range(y + 4, y + h - 4, 7):
        for xx in range(x + 4, x + w - 4, 7):
            n += 1
            if any(gd.close_colour(shot.pixel(xx, yy), c, tol) for c in colours):
                hits += 1
    return hits / n if n else 0.0


def page_loaded(window, timeout):
    """Waits for the demo page's title after its load (its <title> alone says gs:load:0)."""
    return gd.wait_for(lambda: re.match(r"gs:load:[1-9]", gd.title(window)), timeout)


def call_version(window, page, focus, ver):
    """Presses the page's get_mini_ver button (a second time when the keys went astray, as
    they can right after a reload) and returns the title it gave."""
    for _ in range(2):
        gd.press_page_button(page, "btn-get_mini_ver", focus)
        got = gd.wait_title(window, "gs:get_mini_ver:" + ver, 6)
        if got:
            return got
    return None


def main():
    exe, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(work, exist_ok=True)
    t = gd.Results(work)
    env = sc.desktop(os.path.join(work, "desktop"))
    session = gd.XSession(size=(1280, 1024)).start()
    r = None
    try:
        r = sc.ShellRun(session, exe, work, "crash", env)
        index = os.path.join(r.dir, "server", "index.htm")
        pid = r.shell.proc.pid
        login = r.shell.window("login", timeout=25)
        if not t.check("login window", login is not None and gd.wait_title(login, "gs:load:1", 20),
                       "no login page"):
            return t.total()
        g = gd.geometry(login)
        page = r.login_placed("login_browserctrl")
        lbox = (g[0] + page.x, g[1] + page.y, page.w, page.h)
        focus = (lbox[0] + 6, lbox[1] + 6)
        first = web_processes(pid)
        if not t.check("the login page runs in one web process of the shell", len(first) == 1,
                       "web processes %s" % first):
            return t.total()

        # Without a render node the engine gets the software path: no DMA-BUF renderer.
        if not os.path.isdir("/dev/dri"):
            environ = open("/proc/%d/environ" % first[0], "rb").read().split(b"\0")
            t.check("on a machine without a render node the engine runs without its DMA-BUF renderer",
                    b"WEBKIT_DISABLE_DMABUF_RENDERER=1" in environ,
                    "web process environment has %s" % [e for e in environ if e.startswith(b"WEBKIT")])
        memory = os.path.join(env["XDG_CACHE_HOME"], "gameshell", "render-fallback")

        # The login view's process dies: the page comes back in a new one.
        gd.run("xdotool", "mousemove", "5", "5")
        os.kill(first[0], signal.SIGKILL)
        back = gd.wait_for(lambda: [p for p in web_processes(pid) if p != first[0]], 15)
        reloaded = back and gd.wait_for(lambda: page_colour_share(
            gd.Shot(os.path.join(work, "login-back.png")), lbox, LOGIN_BACKGROUND) > 0.3, 15)
        ver = r.cfg.get("version", "")
        bridge = call_version(login, index, focus, ver)
        t.check("after its web process is killed the login page is back in a new process with a "
                "working bridge", not r.shell.exited() and gd.is_viewable(login) and back
                and reloaded and bridge,
                "exited=%s processes=%s shown=%s title=%r" % (r.shell.exited(), back, reloaded,
                                                               gd.title(login)))
        t.check("a dead web process moves the shell to the safe rendering path and it is remembered",
                os.path.isfile(memory), "no %s" % memory)

        r.stop()
        r = None
        # The game phase, on fresh runs: the login view's death above must not count as an
        # earlier one of the views below.
        game_phase_dies_once(t, session, exe, work)
        game_phase_dies_twice(t, session, exe, work)
    finally:
        if r:
            r.stop()
        session.stop()
    first_page_never_loads(t, exe, work)
    return t.total()


def focus_hidden_login(w):
    """Keyboard focus on the login window in the game phase, to press its page's buttons. That
    window has no visible pixel then (its background is hidden): no person reaches it, and the
    window manager now and then passes over a request to activate it. The manager is asked
    first; when it has not acted, the focus is set directly."""
    try:
        return gd.activate(w, timeout=6)
    except gd.WaitTimeout:
        gd.run("xdotool", "windowfocus", str(w))
        return gd.wait_focus(w, 10)


class GamePhase:
    """A shell run taken to its game window: both windows, their page boxes, and the one web
    process both pages share."""

    def __init__(self, t, session, exe, work, name):
        self.t = t
        self.r = sc.ShellRun(session, exe, work, name, sc.desktop(os.path.join(work, "desktop-" + name)))
        self.index = os.path.join(self.r.dir, "server", "index.htm")
        self.game_page = os.path.join(self.r.dir, "server", "game.htm")
        self.ver = self.r.cfg.get("version", "")
        self.pid = self.r.shell.proc.pid
        self.login = self.game = None
        self.shared = []

    def start(self):
        t, r = self.t, self.r
        self.login = r.shell.window("login", timeout=25)
        if not (self.login and gd.wait_title(self.login, "gs:load:1", 20)):
            return t.check("login window", False, "no login page")
        g = gd.geometry(self.login)
        page = r.login_placed("login_browserctrl")
        self.lbox = (g[0] + page.x, g[1] + page.y, page.w, page.h)
        self.lfocus = (self.lbox[0] + 6, self.lbox[1] + 6)
        gd.press_page_button(self.index, "btn-show_game", self.lfocus)
        self.game = r.shell.window("game", timeout=20)
        if not (self.game and gd.wait_title(self.game, "gs:load:1", 20)):
            return t.check("game window", False, "no game page")
        gg = gd.wait_still(lambda: gd.geometry(self.game), 10)
        self.gbox = tuple(gd.placed(r.inst, gg, "browser")[:4])
        self.gfocus = (self.gbox[0] + 6, self.gbox[1] + 6)
        self.shared = web_processes(self.pid)
        return t.check("the login and game pages run in one web process of the shell",
                       len(self.shared) == 1, "web processes %s" % self.shared)

    def shows_game(self, shot_name):
        return page_colour_share(gd.Shot(os.path.join(self.r.dir, shot_name)), self.gbox,
                                 GAME_BACKGROUND) > 0.3

    def message_shown(self, box, shot_name):
        """The page's area is white with a line of dark text across its middle."""
        shot = gd.Shot(os.path.join(self.r.dir, shot_name))
        plain = page_colour_share(shot, box, [(255, 255, 255)], 6)
        x, y, w, h = box
        middle = (x, y + h // 2 - 16, w, 32)
        ink = sum(1 for yy in range(middle[1], middle[1] + middle[3], 2)
                  for xx in range(x, x + w) if gd.close_colour(shot.pixel(xx, yy), (0, 0, 0), 100))
        return plain > 0.9 and 0 < ink < w * 4, "plain %.2f, ink pixels %d" % (plain, ink)

    def stop(self):
        self.r.stop()


def game_phase_dies_once(t, session, exe, work):
    """The shared process dies: both pages come back, each in a new process and with a working
    bridge; the login page, hidden behind the game, reloads as well."""
    gp = GamePhase(t, session, exe, work, "game-once")
    try:
        if not gp.start():
            return
        before = gd.wait_title(gp.login, "gs:show_game:", 10)
        os.kill(gp.shared[0], signal.SIGKILL)
        again = gd.wait_for(lambda: [p for p in web_processes(gp.pid) if p != gp.shared[0]], 15)
        shown = again and gd.wait_for(lambda: gp.shows_game("game-back.png"), 15)
        bridge = call_version(gp.game, gp.game_page, gp.gfocus, gp.ver)
        t.check("after the shared web process is killed the game page is back in a new process "
                "with a working bridge", not gp.r.shell.exited() and gd.is_viewable(gp.game)
                and again and shown and bridge,
                "exited=%s processes=%s shown=%s title=%r" % (gp.r.shell.exited(), again, shown,
                                                               gd.title(gp.game)))
        # The page's title counts its loads again once it is back.
        login_again = page_loaded(gp.login, 15)
        focus_hidden_login(gp.login)
        login_bridge = call_version(gp.login, gp.index, gp.lfocus, gp.ver)
        now = web_processes(gp.pid)
        t.check("the login page is reloaded with it, in a new process, with a working bridge",
                before and login_again and login_bridge and now and gp.shared[0] not in now,
                "title before %r, after %r, bridge %r, processes %s" % (
                    before, login_again, login_bridge, now))
        gd.activate(gp.game)
        t.check("the shell is still running with both windows", not gp.r.shell.exited()
                and gd.is_viewable(gp.game) and gd.is_viewable(gp.login),
                "exited=%s" % gp.r.shell.exited())
    finally:
        gp.stop()


def game_phase_dies_twice(t, session, exe, work):
    """The shared process dies twice in a short time: each page's area shows a plain message
    instead of reloading again, no new process starts, and the player's F5 brings the game page
    back with a working bridge."""
    gp = GamePhase(t, session, exe, work, "game-twice")
    try:
        if not gp.start():
            return
        gd.run("xdotool", "mousemove", "5", "5")
        before = gd.wait_title(gp.login, "gs:show_game:", 10)
        os.kill(gp.shared[0], signal.SIGKILL)
        again = gd.wait_for(lambda: [p for p in web_processes(gp.pid) if p != gp.shared[0]], 15)
        if not t.check("after the shared web process is killed both pages come back",
                       before and again and gd.wait_for(lambda: gp.shows_game("game-back.png"), 15)
                       and page_loaded(gp.login, 15),
                       "processes %s, login title %r" % (again, gd.title(gp.login))):
            return
        # Each page may have come back in a process of its own: all of them die.
        again = web_processes(gp.pid)
        for p in again:
            os.kill(p, signal.SIGKILL)
        gd.wait_for(lambda: not any(alive(p) for p in again), 5)
        # No new process may start: the time without one is what is checked.
        gd.holds(lambda: not web_processes(gp.pid), 4.3)
        quiet = web_processes(gp.pid)
        ok, saw = gp.message_shown(gp.gbox, "game-message.png")
        t.check("a second death soon after shows the page's area blank with a message, "
                "without another reload", not quiet and not gp.r.shell.exited() and ok
                and gd.is_viewable(gp.game),
                "new processes %s, %s, exited=%s" % (quiet, saw, gp.r.shell.exited()))
        focus_hidden_login(gp.login)
        ok, saw = gp.message_shown(gp.lbox, "login-message.png")
        t.check("the login page, gone twice as well, shows the same message", ok, saw)
        gd.activate(gp.game)
        # The player's refresh tries the page again.
        gd.click(*gp.gfocus)
        gd.key("F5")
        back = gd.wait_for(lambda: gp.shows_game("game-f5.png"), 15)
        bridge = back and call_version(gp.game, gp.game_page, gp.gfocus, gp.ver)
        t.check("F5 after the message brings the game page back with a working bridge",
                back and bridge, "shown %s, title %r" % (back, gd.title(gp.game)))
        t.check("the shell is still running with both windows", not gp.r.shell.exited()
                and gd.is_viewable(gp.game), "exited=%s" % gp.r.shell.exited())
    finally:
        gp.stop()


def first_page_never_loads(t, exe, work):
    """A login page whose server takes the request and never answers: the shell moves to the
    safe rendering path, remembers it and asks for the page again. The server answers only
    requests it receives once the fallback is remembered."""
    env = sc.desktop(os.path.join(work, "desktop-late"))
    memory = os.path.join(env["XDG_CACHE_HOME"], "gameshell", "render-fallback")
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(16)
    held = []
    stop = threading.Event()
    page = (b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
            b"<!DOCTYPE html><title>gs:late:loaded</title><body style='background:#1d2740'></body>")

    def answer(conn):
        request = b""
        conn.settimeout(0.2)
        while not stop.is_set() and b"\r\n\r\n" not in request:
            try:
                data = conn.recv(4096)
                if not data:
                    return
                request += data
            except OSError:
                pass
        if stop.is_set() or not os.path.isfile(memory):
            return  # asked before the fallback: never answered
        conn.sendall(page)
        conn.close()

    def serve():
        server.settimeout(0.2)
        while not stop.is_set():
            try:
                conn = server.accept()[0]
            except OSError:
                continue
            held.append(conn)
            threading.Thread(target=answer, args=(conn,), daemon=True).start()

    thread = threading.Thread(target=serve, daemon=True)
    thread.start()
    session = gd.XSession(size=(1280, 1024)).start()
    r = None
    try:
        url = "http://127.0.0.1:%d/login" % server.getsockname()[1]
        r = sc.ShellRun(session, exe, work, "late", env, config={"login_url": url})
        login = r.shell.window("login", timeout=25)
        loaded = login and gd.wait_for(lambda: os.path.isfile(memory), 60) and \
            gd.wait_title(login, "gs:late:loaded", 15)
        t.check("a first page that never loads moves the shell to the safe rendering path, "
                "remembered, and the page is asked for again",
                loaded and not r.shell.exited(),
                "window %s, remembered %s, title %r, exited %s" % (
                    login, os.path.isfile(memory), gd.title(login) if login else None,
                    r.shell.exited()))
    finally:
        if r:
            r.stop()
        session.stop()
        stop.set()
        thread.join()
        for c in held:
            c.close()
        server.close()


if __name__ == "__main__":
    sys.exit(main())
