"""End-to-end checks of the Linux shell running natively on a Wayland compositor: a headless
sway (pixman renderer) with a solid-colour window under everything, one long-lived virtual
keyboard and pointer, grim for screenshots and sway's IPC for window geometry. What the
shell asks of the compositor (its input region, its moves) is read from the client's own
protocol log (WAYLAND_DEBUG), since sway's hit-testing treats every point of a floating
window's box as the window's. Each check prints PASS or FAIL with what it saw; the last line
is "N passed, N failed".

    wayland.py STAGE_DIR

STAGE_DIR holds gameshell, install/ and server/ (a copy of an installation) and this
folder's scripts; the caller runs this as an unprivileged user (sway refuses root).
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
# The harness package sits beside this file in the staged copy, one folder up in the checkout.
sys.path.insert(1, os.path.join(HERE, ".."))
import harness as gd  # noqa: E402

SCREEN = (1280, 1024)
BACKGROUND = "#ff00ff"


def rect(n):
    r = n["rect"]
    return (r["x"], r["y"], r["width"], r["height"])


def placed(inst, window, name):
    """Where the shell puts an element of a window (a sway node), on the output: the checker's
    --print-layout for the window's width."""
    return gd.placed(inst, rect(window), name)


class Shell(gd.Shell):
    """The shell natively on Wayland, its protocol log in the work folder's shell.log. Its
    windows have no roles: the first view that is no message box is the login window."""

    def __init__(self, session, inst, env):
        super().__init__(session, inst, dict(env, GDK_BACKEND="wayland", WAYLAND_DEBUG="client"),
                         log=os.path.join(session.work, "shell.log"))
        self.login_id = None

    def views(self):
        return self.windows()

    def login(self, timeout=0.0):
        def find():
            for n in self.views():
                if self.login_id is None and n.get("name") not in MESSAGE_CAPTIONS:
                    self.login_id = n["id"]
                if n["id"] == self.login_id:
                    return n
            return None
        return gd.wait_for(find, timeout) if timeout else find()

    def game(self, timeout=0.0):
        def find():
            for n in self.views():
                if n["id"] != self.login_id and n.get("name") not in MESSAGE_CAPTIONS:
                    return n
            return None
        return gd.wait_for(find, timeout) if timeout else find()

    def message(self, timeout=6.0):
        return gd.wait_for(lambda: [n for n in self.views() if n.get("name") in MESSAGE_CAPTIONS],
                           timeout)


MESSAGE_CAPTIONS = ("提示", "Done")


def wait_title(get, prefix, timeout=10):
    def ok():
        n = get()
        return n if n and (n.get("name") or "").startswith(prefix) else None
    return gd.wait_for(ok, timeout)


def wait_focused(get, what):
    """Waits until the compositor gives the window get() returns the keyboard focus, so the
    keys sent next reach it."""
    return gd.expect(lambda: (get() or {}).get("focused"), "the keyboard focus on the %s window" % what, 10)


def wait_shot(session, shows, timeout=10.0):
    """Screenshots until shows(shot) is true; the last shot either way, so a check reports on
    what the output showed when the time ran out."""
    last = [None]

    def take():
        last[0] = session.shot()
        return shows(last[0])
    gd.wait_for(take, timeout, step=0.2)
    return last[0]


def press_page_button(vi, get, page_path, element_id, focus):
    """Clicks a spot of the page with no control, tabs to the element once the page's window
    has the keyboard focus, and presses space."""
    n = gd.tab_index(page_path, element_id)
    vi.click(*focus)
    wait_focused(get, "page's")
    vi.key(*(["Tab"] * (n + 1)))
    vi.key("space")


def call(vi, get, page_path, method, focus):
    press_page_button(vi, get, page_path, "btn-" + method, focus)
    n = wait_title(get, "gs:%s:" % method, timeout=8)
    return (n or get() or {}).get("name")


def band_matches(t, session, inst, cfg, game, label):
    """Every shown band button sits at (width - posx, posy) with its normal face."""
    x, y, w, h = rect(game)
    # Off the buttons: a button the pointer left repaints its normal face.
    session.input.move(x + 10, y + 200)

    def wrong(shot):
        bad = []
        for b in ("close", "win", "mini", "tray", "cache", "refresh", "service", "forum"):
            prefix = "game_%sbtn_" % b
            face_path = os.path.join(inst, "data", cfg.get(prefix + "normal", ""))
            if not os.path.isfile(face_path):
                continue
            face = gd.Picture.from_file(face_path)
            p = placed(inst, game, b + "btn")
            bw, bh = min(face.width, p.w), min(face.height, p.h)
            x0, y0 = p.x, p.y
            for fx, fy in ((1, 1), (bw // 2, bh // 2), (bw - 2, bh - 2)):
                want = face.pixel(fx, fy)[:3]
                got = shot.pixel(x0 + fx, y0 + fy)
                if not gd.close_colour(want, got, tol=6):
                    bad.append("%s(%d,%d) want %s got %s" % (b, x0 + fx, y0 + fy, want, got))
                    break
        return bad
    shot = wait_shot(session, lambda s: not wrong(s))
    bad = wrong(shot)
    return t.check("band buttons laid out from the right edge at width %d (%s)" % (w, label),
                   not bad, "; ".join(bad[:4]), shot)


def close_cancelled(t, shell, what, press, window, kept):
    """A close button's question, answered Cancel: press() brings the question, Escape
    answers it, and the shell with window() stays."""
    press()
    box = shell.message()
    t.check("%s close asks first (caption 提示)" % what, box and box[0].get("name") == "提示",
            "windows %s" % [n.get("name") for n in shell.views()])
    if box:
        shell.session.input.key("Escape")
        gd.wait_for(lambda: not shell.message(0.1), 4)
    # The shell must stay: the time it stays up is what is checked.
    t.check(kept, gd.holds(lambda: shell.proc.poll() is None and window(), 1.0), "exit %s" % shell.proc.poll())


def scenario_main(t, session, stage, env, links):
    inst = os.path.join(stage, "install")
    page_login = os.path.join(stage, "server", "index.htm")
    page_game = os.path.join(stage, "server", "game.htm")
    cfg = gd.read_config(inst)
    vi = session.input
    shell = Shell(session, inst, env)
    try:
        login = shell.login(timeout=25)
        if not t.check("login window appears on the Wayland display", login is not None,
                       "no window of pid %d; log %s" % (shell.proc.pid, tail(session, "shell.log"))):
            return
        t.check("login page loads", wait_title(shell.login, "gs:load:1", 20),
                "title %r" % (shell.login() or {}).get("name"))
        login = shell.login()
        bg = gd.Picture.from_file(os.path.join(inst, "data", cfg.get("login_bg", "")))
        lx, ly, lw, lh = rect(login)
        # No title bar over the skin: the compositor draws no decoration for it.
        t.check("login window has the background's size and no title bar or border",
                (lw, lh) == (bg.width, bg.height) and login.get("border") == "csd"
                and login["deco_rect"]["height"] == 0,
                "rect %s, image %dx%d, border %r, deco %s" %
                (rect(login), bg.width, bg.height, login.get("border"), login["deco_rect"]))

        login_layout = gd.layout(inst, 1)
        boxes = [login_layout[n][:4] for n in ("login_browserctrl", "login_minibtn", "login_closebtn")]
        clear, opaque = gd.clear_and_opaque(bg.width, bg.height,
                                            lambda x, y: bg.pixel(x, y)[3] if bg.channels == 4 else 255, boxes)
        vi.move(2, 2)
        desktop = gd.hex_colour(BACKGROUND)

        def login_drawn(shot):
            return clear and opaque and \
                gd.close_colour(shot.pixel(lx + clear[0], ly + clear[1]), desktop, 8) and \
                gd.close_colour(shot.pixel(lx + opaque[0], ly + opaque[1]), bg.pixel(*opaque)[:3], 12)
        shot = wait_shot(session, login_drawn)
        if t.check("login_bg has a transparent and an opaque spot outside the controls",
                   clear and opaque, "clear %s opaque %s" % (clear, opaque)):
            got = shot.pixel(lx + clear[0], ly + clear[1])
            t.check("the desktop shows through the transparent part of login_bg",
                    gd.close_colour(got, desktop, 8), "at %s saw %s" % (clear, got), shot)
            got = shot.pixel(lx + opaque[0], ly + opaque[1])
            want = bg.pixel(*opaque)[:3]
            t.check("the opaque part of login_bg is drawn", gd.close_colour(got, want, 12),
                    "at %s saw %s want %s" % (opaque, got, want), shot)

            # Input goes where the image is: the region given to the compositor leaves the
            # transparent part out (a compositor that honours it lets clicks there fall
            # through) and holds the image and every control.
            wire = WireLog(shell.log_path)
            region = wire.input_region()
            inside = [(x + w // 2, y + h // 2) for x, y, w, h in boxes if w > 0 and h > 0]
            inside.append(opaque)
            t.check("the login window's input region leaves out the transparent part and "
                    "holds the image and the controls",
                    region is not None and not in_region(region, *clear)
                    and all(in_region(region, *p) for p in inside),
                    "no input region: the whole window takes input" if region is None else
                    "region of %d rectangles; transparent %s in it: %s; outside it: %s" %
                    (len(region), clear, in_region(region, *clear),
                     [p for p in inside if not in_region(region, *p)]))

            # Dragging the image moves the window with the compositor's move.
            login = shell.login()
            lx, ly = rect(login)[:2]
            moves = WireLog(shell.log_path).moves()
            moved = vi.drag(lx + opaque[0], ly + opaque[1], 40, 32,
                            lambda: rect(shell.login())[:2] == (lx + 40, ly + 32))
            asked = WireLog(shell.log_path).moves() - moves
            t.check("dragging the login image moves the window by the same amount, with the "
                    "compositor's move", moved and asked == 1,
                    "from %s to %s, %d move requests" % ((lx, ly), rect(shell.login())[:2], asked))

        # The login close question, answered Cancel.
        def login_close_button():
            vi.click(*placed(inst, shell.login(), "login_closebtn").centre)
        close_cancelled(t, shell, "login", login_close_button, shell.login, "Cancel leaves the shell running")

        # show_game, with the login page's own button.
        login = shell.login()
        page = placed(inst, login, "login_browserctrl")
        lfocus = (page.x + 4, page.y + 4)
        press_page_button(vi, shell.login, page_login, "btn-show_game", lfocus)
        game = shell.game(timeout=20)
        if not t.check("show_game opens the game window", game is not None,
                       "windows %s" % [n.get("name") for n in shell.views()]):
            return
        t.check("game page loads", wait_title(shell.game, "gs:load:1", 20),
                "title %r" % (shell.game() or {}).get("name"))
        # The compositor decides the frame once the window is mapped and floating.
        def frameless():
            g = shell.game()
            return g and g.get("border") == "csd" and g["deco_rect"]["height"] == 0
        frameless_now = gd.wait_for(frameless, 4)
        game = shell.game()
        t.check("game window has no title bar or border", frameless_now,
                "border %r deco %s" % (game.get("border"), game["deco_rect"]))
        # No panel on this desktop: the work area is the whole output.
        t.check("game window fills the work area",
                gd.wait_for(lambda: rect(shell.game()) == (0, 0) + SCREEN, 4),
                "rect %s" % (rect(shell.game()),))
        band_matches(t, session, inst, cfg, shell.game(), "work area")
        # Keys reach the shell's own handling on this display: F5 reloads the game page.
        vi.click(4, 35)
        wait_focused(shell.game, "game")
        vi.key("F5")
        t.check("F5 reloads the game page", wait_title(shell.game, "gs:load:2", 8),
                "title %r" % (shell.game() or {}).get("name"))

        # Window mode: the window button asks for 1000 x 800.
        vi.click(*placed(inst, shell.game(), "winbtn").centre)
        ok = gd.wait_for(lambda: rect(shell.game())[2:] == (1000, 800), 4)
        t.check("window mode gives a 1000x800 window", ok, "rect %s" % (rect(shell.game()),))
        if ok:
            band_matches(t, session, inst, cfg, shell.game(), "window mode")
            # Pressing the band drags the window and the top-left corner sizes it, both
            # with the compositor's own move and resize.
            g1 = rect(shell.game())
            # (sway keeps a floating window's top-left corner when it changes size, so the
            # window sits at the output's corner: room is made for the sizing below.)
            t.check("dragging the band moves the game window",
                    vi.drag(g1[0] + 300, g1[1] + 15, 100, 80,
                            lambda: rect(shell.game()) == (g1[0] + 100, g1[1] + 80, 1000, 800)),
                    "from %s to %s" % (g1, rect(shell.game())))
            g1 = rect(shell.game())
            resized = vi.drag(g1[0] + 50, g1[1] + 10, -60, -40,
                              lambda: rect(shell.game())[2] > 1000 and
                              rect(shell.game())[0] + rect(shell.game())[2] == g1[0] + g1[2])
            t.check("the top-left corner sizes the game window", resized,
                    "from %s to %s" % (g1, rect(shell.game())))
            if resized:
                band_matches(t, session, inst, cfg, shell.game(), "sized by its corner")
        windowed = rect(shell.game())

        # Full screen and back.
        gfocus = (windowed[0] + 4, windowed[1] + 35)
        res = call(vi, shell.game, page_game, "full_screen", gfocus)
        full = gd.wait_for(lambda: rect(shell.game()) == (0, 0) + SCREEN and
                           shell.game().get("fullscreen_mode") == 1, 4)
        t.check("full_screen covers the whole output", full,
                "title %r rect %s mode %s" % (res, rect(shell.game()), shell.game().get("fullscreen_mode")))
        res = call(vi, shell.game, page_game, "set_window", (4, 35))
        back = gd.wait_for(lambda: rect(shell.game()) == windowed and
                           shell.game().get("fullscreen_mode") == 0, 4)
        t.check("set_window brings back the window from before full screen", back,
                "title %r rect %s want %s" % (res, rect(shell.game()), windowed))

        # The window button again: the work area's size once more. (sway places a floating
        # window itself and never maximises one, so only the size is the shell's.)
        vi.click(*placed(inst, shell.game(), "winbtn").centre)
        t.check("the window button goes back to the work area's size",
                gd.wait_for(lambda: rect(shell.game())[2:] == SCREEN, 4),
                "rect %s" % (rect(shell.game()),))
        # Back to the output's corner by the band, so the band's right end is on the output.
        g = rect(shell.game())
        if g[:2] != (0, 0):
            vi.drag(g[0] + 300, g[1] + 15, -g[0], -g[1], lambda: rect(shell.game())[:2] == (0, 0))

        # A link button opens its address with the desktop's default handler.
        url = cfg.get("game_servicebtn_url", "")
        vi.click(*placed(inst, shell.game(), "servicebtn").centre)
        seen = gd.wait_for(lambda: [l for l in read_lines(links) if l.startswith(url + " ")], 6)
        # With an activation token the desktop raises the browser rather than only saying
        # it is ready.
        t.check("service button opens %s with the default handler and an activation token"
                % url, bool(seen) and url and not seen[0].endswith(" token="),
                "recorded %s" % read_lines(links))

        # Behind the game window, the login window keeps only its page and buttons: with
        # the game window on another workspace, the desktop shows where login_bg was drawn.
        if clear and opaque:
            game_id = shell.game()["id"]
            session.msg("command", "[con_id=%d] move container to workspace 9" % game_id)
            login = shell.login()
            lx, ly = rect(login)[:2]
            page_box = placed(inst, login, "login_browserctrl")

            def background_gone(shot):
                return all(gd.close_colour(shot.pixel(lx + x, ly + y), desktop, 8) for x, y in (clear, opaque))
            shot = wait_shot(session, background_gone)
            seen = {p: shot.pixel(lx + p[0], ly + p[1]) for p in (clear, opaque)}
            t.check("after show_game the login window's background is gone: the desktop shows "
                    "through the image, the page stays", background_gone(shot) and
                    not gd.close_colour(shot.pixel(page_box.centre[0], page_box.centre[1]), desktop, 8),
                    "saw %s (desktop %s)" % (seen, desktop), shot)
            session.msg("command", "[con_id=%d] move container to workspace 1" % game_id)
            gd.wait_for(lambda: shell.game() and rect(shell.game())[2:] == SCREEN, 4)

        # Close: Cancel keeps it, OK ends the process with code 0.
        def close_button():
            vi.click(*placed(inst, shell.game(), "closebtn").centre)
        close_cancelled(t, shell, "game", close_button, shell.game, "Cancel keeps the game window")
        close_button()
        if shell.message():
            vi.key("Return")
        code = shell.wait_exit(10)
        t.check("OK ends the process with exit code 0", code == 0, "exit code %r" % code)
    finally:
        gd.stop_group(shell.proc, 5)


class WireLog:
    """The shell's own Wayland protocol log, as far as its login window is concerned: the
    first top-level the process made. The engine's helper processes write to the same log,
    but they make no surfaces."""

    def __init__(self, path):
        self.lines = open(path, errors="replace").read().splitlines()
        self.surface = self.toplevel = None
        xdg = {}
        for line in self.lines:
            m = re.search(r"-> xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@(\d+), "
                          r"wl_surface@(\d+)\)", line)
            if m:
                xdg[m.group(1)] = m.group(2)
            m = re.search(r"-> xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)", line)
            if m and m.group(1) in xdg:
                self.surface, self.toplevel = xdg[m.group(1)], m.group(2)
                break

    def input_region(self):
        """The rectangles of the last input region set on the login surface (None if none)."""
        if self.surface is None:
            return None
        regions, current, last = {}, {}, None
        for line in self.lines:
            m = re.search(r"-> wl_compositor@\d+\.create_region\(new id wl_region@(\d+)\)", line)
            if m:
                current[m.group(1)] = []
                continue
            m = re.search(r"-> wl_region@(\d+)\.add\((-?\d+), (-?\d+), (-?\d+), (-?\d+)\)", line)
            if m and m.group(1) in current:
                current[m.group(1)].append(tuple(int(v) for v in m.groups()[1:]))
                continue
            m = re.search(r"-> wl_surface@%s\.set_input_region\((?:wl_region@(\d+)|nil)\)" %
                          self.surface, line)
            if m:
                last = list(current.get(m.group(1), [])) if m.group(1) else None
                regions[self.surface] = last
        return last

    def moves(self):
        if self.toplevel is None:
            return 0
        return sum(1 for l in self.lines if "-> xdg_toplevel@%s.move(" % self.toplevel in l)


def in_region(rects, x, y):
    return any(rx <= x < rx + rw and ry <= y < ry + rh for rx, ry, rw, rh in rects)


def read_lines(path):
    try:
        return [l.rstrip("\n") for l in open(path, encoding="utf-8", errors="replace")]
    except OSError:
        return []


def tail(session, log, n=3):
    try:
        return " | ".join(open(os.path.join(session.work, log), errors="replace").read().splitlines()[-n:])
    except OSError:
        return ""


def main():
    stage = os.path.abspath(sys.argv[1])
    work = os.path.join(stage, "work")
    os.makedirs(work, exist_ok=True)
    session = gd.SwaySession(work, SCREEN, BACKGROUND)
    # A failure keeps the shot it looked at, or the output as it is then (grim's PPM).
    t = gd.Results(work, keep=lambda shot, path: (shot or session.shot()).save(path), suffix=".ppm")
    try:
        def scenario():
            session.start()
            env, links, _ = gd.recording_desktop(work, tokens=True)
            scenario_main(t, session, stage, env, links)
        t.run("the Wayland scenario", scenario)
    finally:
        session.stop()
    print("%d passed, %d failed" % (t.passed, t.failed))
    return 0 if t.failed == 0 and t.passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
