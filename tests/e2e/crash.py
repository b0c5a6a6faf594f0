"""A web process that dies is not the end of the session: the Linux shell on the demo
installation, each view's engine process killed with SIGKILL in turn. The view gets a new
process and its page back, with a working bridge, and the other view is untouched; a second
death soon after shows a plain message in the page's place instead of reloading again.

    crash.py EXE WORK_DIR
"""

import os
import signal
import socket
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gsdrive as gd  # noqa: E402
import shellcheck as sc  # noqa: E402

LOGIN_BACKGROUND = [(0x1d, 0x27, 0x40)]                  # demo/server/index.htm
GAME_BACKGROUND = [(0x0e, 0x1a, 0x2c), (0x16, 0x31, 0x52)]  # demo/server/game.htm: panel, world


def web_processes(parent):
    """Process ids of the engine's web processes started by the shell."""
    out = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % pid) as f:
                stat = f.read()
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                cmd = f.read().split(b"\0")[0]
        except OSError:
            continue
        fields = stat[stat.rfind(")") + 2:].split()
        if fields[0] != "Z" and int(fields[1]) == parent and cmd.endswith(b"WebKitWebProcess"):
            out.append(int(pid))
    return sorted(out)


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
        game_page = os.path.join(r.dir, "server", "game.htm")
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
        login_process = back[0] if back else None
        t.check("a dead web process moves the shell to the safe rendering path and it is remembered",
                os.path.isfile(memory), "no %s" % memory)

        # The game view's process dies: it comes back, the login view keeps its process.
        gd.press_page_button(index, "btn-show_game", focus)
        game = r.shell.window("game", timeout=20)
        if not t.check("game window", game is not None and gd.wait_title(game, "gs:load:1", 20),
                       "no game page"):
            return t.total()
        gg = gd.wait_still(lambda: gd.geometry(game), 10)
        gbox = (gg[0], gg[1] + 31, gg[2], gg[3] - 31)
        gfocus = (gbox[0] + 6, gbox[1] + 6)
        game_process = [p for p in web_processes(pid) if p != login_process]
        if not t.check("the game page runs in a web process of its own", len(game_process) == 1,
                       "web processes %s, login's %s" % (web_processes(pid), login_process)):
            return t.total()
        os.kill(game_process[0], signal.SIGKILL)
        again = gd.wait_for(lambda: [p for p in web_processes(pid)
                                     if p not in (login_process, game_process[0])], 15)
        shown = again and gd.wait_for(lambda: page_colour_share(
            gd.Shot(os.path.join(work, "game-back.png")), gbox, GAME_BACKGROUND) > 0.3, 15)
        bridge = call_version(game, game_page, gfocus, ver)
        t.check("after its web process is killed the game page is back in a new process with a "
                "working bridge", not r.shell.exited() and gd.is_viewable(game) and again and shown
                and bridge,
                "exited=%s processes=%s shown=%s title=%r" % (r.shell.exited(), again, shown,
                                                               gd.title(game)))
        t.check("the login view keeps its web process while the game's dies",
                login_process is not None and alive(login_process)
                and login_process in web_processes(pid), "login's %s, now %s" % (
                    login_process, web_processes(pid)))

        # A second death soon after: a plain message, no reload loop.
        if again:
            os.kill(again[0], signal.SIGKILL)
            gd.wait_for(lambda: not alive(again[0]), 5)
            # No new process may start: the time without one is what is checked.
            gd.holds(lambda: not [p for p in web_processes(pid) if p != login_process], 4.3)
            quiet = [p for p in web_processes(pid) if p != login_process]
            shot = gd.Shot(os.path.join(work, "game-message.png"))
            plain = page_colour_share(shot, gbox, [(255, 255, 255)], 6)
            dark = page_colour_share(shot, gbox, [(0, 0, 0)], 100)
            t.check("a second death soon after shows the page's area blank with a message, "
                    "without another reload", not quiet and not r.shell.exited() and plain > 0.9
                    and 0 < dark < 0.1 and gd.is_viewable(game),
                    "new processes %s, plain %.2f, ink %.3f, exited=%s" % (quiet, plain, dark,
                                                                          r.shell.exited()))
            # The player's refresh tries the page again.
            gd.click(*gfocus)
            gd.key("F5")
            t.check("F5 after the message brings the game page back",
                    gd.wait_for(lambda: page_colour_share(gd.Shot(os.path.join(work, "game-f5.png")),
                                                          gbox, GAME_BACKGROUND) > 0.3, 15),
                    "page not shown")
        t.check("the shell is still running with both windows", not r.shell.exited()
                and gd.is_viewable(game), "exited=%s" % r.shell.exited())
    finally:
        if r:
            r.stop()
        session.stop()
    first_page_never_loads(t, exe, work)
    return t.total()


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
