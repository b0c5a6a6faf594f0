"""End-to-end checks of the Linux shell: the built program on a copy of the demo installation,
real pages on the real engine, a private X display with a window manager, a tray host and a
solid root colour. Each check prints PASS or FAIL with what it saw; a failing check keeps its
screenshot. The last line is "N passed, N failed".

    e2e.py EXE WORK_DIR [INSTALLATION] [--only SCENARIO,...]
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import harness as gd  # noqa: E402

ROOT_COLOUR = "#ff00ff"
SCREEN = (1280, 1024)
PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages")


# --- fixtures -----------------------------------------------------------------------------

def make_environment(work):
    return gd.recording_desktop(work)


read_lines = gd.read_lines


def image_pixels(path):
    """(width, height, rgba bytes) of an image file."""
    dims = gd.run(gd.CONVERT, path + "[0]", "-format", "%w %h", "info:").split()
    w, h = int(dims[0]), int(dims[1])
    import subprocess
    data = subprocess.run([gd.CONVERT, path + "[0]", "-depth", "8", "rgba:-"],
                          capture_output=True, check=True).stdout
    return w, h, data


def rgba_at(img, x, y):
    w, _, data = img
    i = (y * w + x) * 4
    return tuple(data[i:i + 4])


def colour_of(cfg, key):
    """A colour component of a demo value (a plain number), for comparing pixels."""
    return int(cfg.get(key, "0").strip() or 0) & 255


# --- helpers over a running shell ---------------------------------------------------------

class Run(gd.Copy):
    """One shell process on a fresh copy of the installation (`beside`: a second one on that
    run's installation and home, as a player with two accounts runs them)."""

    def __init__(self, t, session, exe, source, env, name, config=None, pages=(), beside=None):
        self.t = t
        super().__init__(os.path.join(t.work, name), exe, source, config,
                         [os.path.join(PAGES, p) for p in pages], beside)
        # Each run has a bus of its own for its accessible objects: texts, and the focus in
        # its pages.
        self.bus = gd.A11yBus()
        self.env = dict(env, **self.bus.env())
        self.shell = gd.Shell(session, self.inst, self.env)
        self.session = session

    def placed(self, window, name):
        """Where the shell puts an element, in screen coordinates for the window's size."""
        return super().placed(gd.geometry(window), name)

    def login_focus(self, login):
        p = self.placed(login, "login_browserctrl")
        return (p.x + 4, p.y + 4)

    def game_focus(self, game):
        p = self.placed(game, "browser")
        return (p.x + 4, p.y + 4)

    def button_centre(self, window, prefix):
        return self.placed(window, prefix[len("game_"):-1]).centre

    def login_button_centre(self, window, prefix):
        return self.placed(window, prefix[:-1]).centre

    def call(self, window, page, method, focus):
        self.press(window, self.page(page), "btn-" + method, focus)
        return gd.wait_title(window, "gs:%s:" % method, timeout=15) or gd.title(window)

    def click_button(self, window, prefix, button=1):
        """Clicks a band button once the band shows it at its place (a size change lays the
        buttons out a moment after the window has its new size)."""
        self.click_face(self.button_centre(window, prefix), prefix, button)

    def click_login_button(self, window, prefix):
        self.click_face(self.login_button_centre(window, prefix), prefix)

    def click_face(self, centre, prefix, button=1):
        """Clicks a skin button's centre once one of its faces shows there."""
        x, y = centre
        if self.faces(prefix):
            path = os.path.join(self.t.work, "button.png")
            gd.expect(lambda: self.face_shown(gd.Shot(path), centre, prefix),
                      "%s drawn at (%d, %d)" % (prefix, x, y), 15)
        gd.click(x, y, button=button)

    def faces(self, prefix):
        """The button's face images that load (normal, over, down)."""
        out = []
        for kind in ("normal", "over", "down"):
            face = os.path.join(self.inst, "data", self.cfg.get(prefix + kind, ""))
            if os.path.isfile(face):
                out.append(image_pixels(face))
        return out

    def face_shown(self, shot, centre, prefix):
        """One of the button's faces is on the screen around centre (three points of it)."""
        x, y = centre
        name = prefix[len("game_"):-1] if prefix.startswith("game_") else prefix[:-1]
        size = gd.layout(self.inst, 1280)[name]
        half = (size.w // 2, size.h // 2)

        def shows(img):
            points = [(dx, dy) for dx, dy in ((-half[0] + 1, -half[1] + 1), (0, 0), (half[0] - 2, half[1] - 2))
                      if 0 <= half[0] + dx < img[0] and 0 <= half[1] + dy < img[1]]
            return points and all(gd.close_colour(shot.pixel(x + dx, y + dy),
                                                  rgba_at(img, half[0] + dx, half[1] + dy)[:3], 6)
                                  for dx, dy in points)
        return any(shows(img) for img in self.faces(prefix))

    def press(self, window, page_path, element_id, focus):
        gd.press_page_button(page_path, element_id, focus, window, self.bus, self.shell.proc.pid)

    def answer(self, key, timeout=10):
        """Answers the message box the shell shows with a key, once the box has the focus."""
        box = self.message(timeout)
        if box:
            # A box the window manager left without the focus is clicked forward first.
            if not gd.wait_for(lambda: gd.focused() == str(box), 5):
                gd.activate(box)
            gd.key(key)
        return box

    def close_cancelled(self, what, press, window, kept):
        """A close button's question answered Cancel (Esc): press() brings the question, and
        the shell and its window stay."""
        press()
        box = self.message()
        cap = gd.title(box) if box else None
        self.t.check("%s close asks first (caption 提示)" % what, cap == "提示", "dialog %r" % cap)
        if box:
            gd.key("Escape")
            gd.wait_for(lambda: not self.shell.windows("message"), 10)
        # The shell must stay: the time it stays up is what is checked.
        self.t.check(kept, gd.holds(lambda: not self.shell.exited() and gd.is_viewable(window), 1.0),
                     "exited=%s" % self.shell.exited())

    def message(self, timeout=10):
        return self.shell.window("message", timeout=timeout)

    def stop(self):
        self.shell.stop()
        self.bus.stop()


def away(x=5, y=5):
    """Takes the pointer off the band's buttons and waits until the band has stopped
    changing: a button the pointer left repaints its normal face."""
    gd.move(x, y)
    gd.wait_screen_still()


BAND_BUTTONS = ("close", "win", "mini", "tray", "cache", "refresh", "service", "forum")


def band_faces_off(run, shot, origin, width, scale, tol, points):
    """What is off among the shown band buttons' normal faces, in a band laid out for `width`
    logical pixels whose top-left corner is at `origin` on the screen, drawn at `scale`:
    points(img, w, h) are the face's points compared (w x h of it lies inside the button)."""
    band = gd.layout(run.inst, width)
    bad = []
    for b in BAND_BUTTONS:
        prefix = "game_%sbtn_" % b
        face = os.path.join(run.inst, "data", run.cfg.get(prefix + "normal", ""))
        if not os.path.isfile(face):
            continue
        img = image_pixels(face)
        p = band[b + "btn"]
        x0, y0 = origin[0] + scale * p.x, origin[1] + scale * p.y
        for fx, fy in points(img, min(img[0], p.w), min(img[1], p.h)):
            want = rgba_at(img, fx, fy)[:3]
            got = shot.pixel(x0 + scale * fx, y0 + scale * fy)
            if not gd.close_colour(want, got, tol):
                bad.append("%s at (%d, %d): %s want %s" % (b, x0 + scale * fx, y0 + scale * fy, got, want))
                break
    return bad


def band_matches(t, run, game, label):
    """Every shown band button sits at (width - posx, posy) with its normal face."""
    away(*run.game_focus(game))
    shot = gd.Shot(os.path.join(t.work, "band-%s.png" % label))
    g = gd.geometry(game)
    bad = band_faces_off(run, shot, g[:2], g[2], 1, 6,
                         lambda img, bw, bh: ((1, 1), (bw // 2, bh // 2), (bw - 2, bh - 2)))
    return t.check("band buttons laid out from the right edge at width %d" % g[2], not bad,
                   "; ".join(bad[:4]), shot)


def band_painting(t, r, game):
    """The band shows game_bg stretched over the whole client area (only its top 31 rows are
    not covered by the page) and the corner image stretched to 81x30 at the top-left."""
    g = gd.geometry(game)
    cw, ch = g[2], g[3]
    bg = image_pixels(os.path.join(r.inst, "data", r.cfg.get("game_bg", "")))
    corner = image_pixels(os.path.join(r.inst, "data", r.cfg.get("game_gamepic_normal", "")))

    def stretched(img, w, h, x, y):
        """The colours a stretch of img to w x h may give at (x, y): its source pixel and the
        ones beside it, for the rounding of the scaling."""
        sx, sy = (x * 2 + 1) * img[0] // (2 * w), (y * 2 + 1) * img[1] // (2 * h)
        return [rgba_at(img, min(max(sx + i, 0), img[0] - 1), min(max(sy + j, 0), img[1] - 1))[:3]
                for i in (-1, 0, 1) for j in (-1, 0, 1)]
    # Points clear of the title (from x 90), the buttons (the right 300 pixels) and the
    # corner (81x30), and the row under the corner.
    bg_points = [(x, y) for x in (210, 260, cw // 2, cw - 320) for y in (1, 15, 29, 30)] + [(20, 30), (60, 30)]
    corner_points = [(x, y) for x, y in ((2, 2), (40, 15), (78, 27), (10, 25), (70, 4))]

    def wrong(shot):
        bad = []
        for x, y in bg_points:
            got = shot.pixel(g[0] + x, g[1] + y)
            if not any(gd.close_colour(got, c, 10) for c in stretched(bg, cw, ch, x, y)):
                bad.append("background at (%d, %d): %s want %s" % (x, y, got, stretched(bg, cw, ch, x, y)[4]))
        for x, y in corner_points:
            got = shot.pixel(g[0] + x, g[1] + y)
            if not any(gd.close_colour(got, c, 10) for c in stretched(corner, 81, 30, x, y)):
                bad.append("corner at (%d, %d): %s want %s" % (x, y, got, stretched(corner, 81, 30, x, y)[4]))
        return bad
    shot = gd.wait_shot(os.path.join(t.work, "band-painting.png"), lambda s: not wrong(s))
    return t.check("the band shows its background stretched and the corner image at 81x30",
                   not wrong(shot), "; ".join(wrong(shot)[:4]), shot)


# --- scenarios ----------------------------------------------------------------------------

def start_sibling(t, session, exe, source, env, r):
    """A second copy on the main run's installation and home, at its login page, then
    minimised as from a task bar so that the first copy's windows are the ones driven."""
    sibling = Run(t, session, exe, source, env, "main-sibling", beside=r)
    login = sibling.shell.window("login", timeout=25)
    if t.check("a second copy on the same installation shows its login page",
               login is not None and gd.wait_title(login, "gs:load:1", 20), "no login page"):
        gd.run("xdotool", "windowminimize", "--sync", login)
    return sibling, login


def scenario_main(t, session, exe, source, env, links, beside=False):
    r = Run(t, session, exe, source, env, "main-beside" if beside else "main")
    sibling = sibling_game = None
    try:
        login = r.shell.window("login", timeout=25)
        if not t.check("login window appears", login is not None, "no window with role login"):
            return
        t.check("login page loads in the login window", gd.wait_title(login, "gs:load:1", 20),
                "title %r" % gd.title(login))

        # Free-form: transparent parts of the background show the root colour; opaque ones
        # show the image.
        g = gd.geometry(login)
        bg = image_pixels(os.path.join(r.inst, "data", r.cfg.get("login_bg", "")))
        t.check("login window has the background's size", (g[2], g[3]) == bg[:2],
                "window %dx%d, image %dx%d" % (g[2], g[3], bg[0], bg[1]))
        placed = gd.layout(r.inst, 1)
        boxes = [placed[n][:4] for n in ("login_browserctrl", "login_minibtn", "login_closebtn")]
        clear, opaque = gd.clear_and_opaque(bg[0], bg[1], lambda x, y: rgba_at(bg, x, y)[3], boxes)
        root = gd.hex_colour(ROOT_COLOUR)

        def login_drawn(shot):
            return ((not clear or gd.close_colour(shot.pixel(g[0] + clear[0], g[1] + clear[1]), root, 8)) and
                    (not opaque or gd.close_colour(shot.pixel(g[0] + opaque[0], g[1] + opaque[1]),
                                                   rgba_at(bg, *opaque)[:3], 12)))
        shot = gd.wait_shot(os.path.join(t.work, "login.png"), login_drawn)
        if clear:
            got = shot.pixel(g[0] + clear[0], g[1] + clear[1])
            t.check("root colour shows through the transparent part of login_bg",
                    gd.close_colour(got, root, 8), "at %s saw %s" % (clear, got), shot)
        if opaque:
            got = shot.pixel(g[0] + opaque[0], g[1] + opaque[1])
            want = rgba_at(bg, *opaque)[:3]
            t.check("opaque part of login_bg is drawn", gd.close_colour(got, want, 12),
                    "at %s saw %s want %s" % (opaque, got, want), shot)

        # Dragging the image moves the window.
        if opaque:
            sx, sy = g[0] + opaque[0], g[1] + opaque[1]
            gd.drag(sx, sy, 40, 32, lambda: gd.geometry(login)[:2] == (g[0] + 40, g[1] + 32))
            moved = gd.wait_for(lambda: gd.geometry(login)[:2] == (g[0] + 40, g[1] + 32), 10)
            t.check("dragging the login image moves the window by the same amount", moved,
                    "from %s to %s" % (g[:2], gd.geometry(login)[:2]))

        focus = r.login_focus(login)
        ver = r.cfg.get("version", "")
        t.check("get_mini_ver returns the configured version",
                r.call(login, "index.htm", "get_mini_ver", focus) == "gs:get_mini_ver:" + ver,
                "title %r" % gd.title(login))
        before = gd.geometry(login)
        res = r.call(login, "index.htm", "full_screen", focus)
        # Nothing may move: the time it stays put is what is checked.
        t.check("full_screen from the login page leaves the login window alone",
                res == "gs:full_screen:ok" and gd.holds(lambda: gd.geometry(login) == before, 1.5),
                "title %r geometry %s -> %s" % (res, before, gd.geometry(login)))
        res = r.call(login, "index.htm", "home", focus)
        t.check("home reloads the login page once",
                gd.wait_title(login, "gs:load:2", 8) and not gd.wait_title(login, "gs:load:3", 2),
                "title %r" % gd.title(login))

        # Right-click: no context menu appears.
        before_windows = set(gd.run("xdotool", "search", "--onlyvisible", "--name", ".*").split())
        gd.click(focus[0] + 150, focus[1] + 150, button=3)

        def new_windows():
            return set(gd.run("xdotool", "search", "--onlyvisible", "--name", ".*").split()) - before_windows
        # No menu may open: the time without one is what is checked.
        t.check("right-click in the page shows no context menu", gd.holds(lambda: not new_windows(), 1.5),
                "new windows %s" % sorted(new_windows()))

        # Minimise (skin button), restore as a task bar would.
        r.click_login_button(login, "login_minibtn_")
        hidden = gd.wait_for(lambda: not gd.is_viewable(login), 10)
        t.check("login minimise button hides the window", hidden,
                "state %s" % gd.net_wm_state(login).strip())
        gd.run("xdotool", "windowactivate", login)
        t.check("restored login window comes back", gd.wait_for(lambda: gd.is_viewable(login), 10),
                "not viewable")
        gd.wait_focus(login)
        res = r.call(login, "index.htm", "close_login", r.login_focus(login))
        t.check("close_login minimises the login window",
                gd.wait_for(lambda: not gd.is_viewable(login), 10), "title %r" % res)
        gd.run("xdotool", "windowactivate", login)
        gd.expect(lambda: gd.is_viewable(login), "the login window shown again")
        gd.wait_focus(login)

        # Close question, answered Cancel.
        r.close_cancelled("login", lambda: r.click_login_button(login, "login_closebtn_"), login,
                          "Cancel leaves the shell running")

        # show_game
        res = r.call(login, "index.htm", "show_game", r.login_focus(login))
        game = r.shell.window("game", timeout=20)
        if not t.check("show_game opens the game window", game is not None, "title %r" % res):
            return
        t.check("game page loads", gd.wait_title(game, "gs:load:1", 20), "title %r" % gd.title(game))
        wa = session.work_area()
        t.check("game window fills the work area", gd.wait_for(lambda: tuple(gd.geometry(game)) == wa, 10),
                "geometry %s work area %s" % (gd.geometry(game), wa))
        band_matches(t, r, game, "full")
        band_painting(t, r, game)

        gfocus = r.game_focus(game)
        ver_title = r.call(game, "game.htm", "get_mini_ver", gfocus)
        t.check("get_mini_ver from the game page", ver_title == "gs:get_mini_ver:" + ver,
                "title %r" % ver_title)

        # set_name with Chinese text repaints the title label.
        tb = r.placed(game, "title")[:4]
        s1 = gd.Shot(os.path.join(t.work, "title-before.png"))
        before_px = [s1.pixel(tb[0] + x, tb[1] + y) for y in range(tb[3]) for x in range(tb[2])]
        res = r.call(game, "game.htm", "set_name", gfocus)
        colour = tuple(colour_of(r.cfg, "game_title_" + c) for c in "rgb")

        def title_px(shot):
            return [shot.pixel(tb[0] + x, tb[1] + y) for y in range(tb[3]) for x in range(tb[2])]
        s2 = gd.wait_shot(os.path.join(t.work, "title-after.png"),
                          lambda shot: title_px(shot) != before_px and
                          sum(1 for p in title_px(shot) if gd.close_colour(p, colour, 40)) >= 10)
        after_px = title_px(s2)
        inked = sum(1 for p in after_px if gd.close_colour(p, colour, 40))
        s2.crop(tb, os.path.join(t.work, "title-label.png"))
        t.check("set_name with Chinese text redraws the title in its colour",
                res == "gs:set_name:ok" and before_px != after_px and inked >= 10,
                "title %r, changed=%s, %d pixels in the title colour" % (res, before_px != after_px, inked), s2)

        # close_login from the game page does not touch the login window.
        lview = gd.is_viewable(login)
        res = r.call(game, "game.htm", "close_login", gfocus)
        # Nothing may change: the time nothing changes is what is checked.
        t.check("close_login from the game page changes nothing",
                res == "gs:close_login:ok" and
                gd.holds(lambda: gd.is_viewable(login) == lview and gd.is_viewable(game), 1.5),
                "title %r" % res)

        # Full screen and back.
        placed = gd.geometry(game)
        res = r.call(game, "game.htm", "full_screen", gfocus)
        full = gd.wait_for(lambda: tuple(gd.geometry(game)) == (0, 0) + SCREEN, 10)
        t.check("full_screen covers the whole screen", full,
                "title %r geometry %s" % (res, gd.geometry(game)))
        # A window manager that keeps its panels above other windows lets a window cover them
        # only in its full-screen state.
        t.check("full_screen asks the window manager for its full-screen state",
                gd.wait_for(lambda: "_NET_WM_STATE_FULLSCREEN" in gd.net_wm_state(game), 10),
                gd.net_wm_state(game))
        r.call(game, "game.htm", "full_screen", r.game_focus(game))
        res = r.call(game, "game.htm", "set_window", r.game_focus(game))
        back = gd.wait_for(lambda: gd.geometry(game) == placed and
                           "_NET_WM_STATE_FULLSCREEN" not in gd.net_wm_state(game), 10)
        t.check("set_window restores the placement from before full screen and leaves the "
                "full-screen state", back,
                "title %r geometry %s want %s, %s" % (res, gd.geometry(game), placed,
                                                      gd.net_wm_state(game)))

        # Window mode: the window button toggles a 1000 x 800 window, centred on the work area.
        r.click_button(game, "game_winbtn_")
        want = gd.placement(wa, (0, 0) + SCREEN)["window"]
        ok = gd.wait_for(lambda: tuple(gd.geometry(game)) == want, 10)
        t.check("window mode gives a 1000x800 window", ok,
                "geometry %s want %s" % (gd.geometry(game), want))
        if ok:
            band_matches(t, r, game, "window")
            # Pressing the band drags the window; the top-left corner sizes it, and the
            # buttons follow the new right edge.
            g1 = gd.geometry(game)
            gd.drag(g1[0] + 300, g1[1] + 15, 30, 20,
                    lambda: gd.geometry(game) == (g1[0] + 30, g1[1] + 20, 1000, 800))
            t.check("dragging the band moves the game window",
                    gd.wait_for(lambda: gd.geometry(game) == (g1[0] + 30, g1[1] + 20, 1000, 800), 10),
                    "from %s to %s" % (g1, gd.geometry(game)))
            g1 = gd.geometry(game)

            def grown():
                g = gd.geometry(game)
                return g[2] > 1000 and g[0] + g[2] == g1[0] + g1[2]
            gd.drag(g1[0] + 50, g1[1] + 10, -60, -40, grown)
            resized = gd.wait_for(grown, 10)
            t.check("the top-left corner sizes the game window", resized,
                    "from %s to %s" % (g1, gd.geometry(game)))
            if resized:
                band_matches(t, r, game, "resized")
        # A double-click on the band toggles back.
        g2 = gd.geometry(game)
        gd.click(g2[0] + 300, g2[1] + 15, repeat=2)
        t.check("double-click on the band toggles the window mode",
                gd.wait_for(lambda: tuple(gd.geometry(game)) == wa, 10),
                "geometry %s" % (gd.geometry(game),))

        # Minimise, then back as a task bar would bring it.
        r.click_button(game, "game_minibtn_")
        t.check("game minimise button hides the window",
                gd.wait_for(lambda: not gd.is_viewable(game), 10), "still viewable")
        gd.run("xdotool", "windowactivate", game)
        gd.expect(lambda: gd.is_viewable(game), "the game window shown again")
        gd.wait_focus(game)

        # Refresh button and F5 reload the game page.
        n0 = gd.title(game)
        r.click_button(game, "game_refreshbtn_")
        t.check("refresh button reloads the game page", gd.wait_title(game, "gs:load:2", 8),
                "title %r (was %r)" % (gd.title(game), n0))
        gd.click(*r.game_focus(game))
        gd.wait_focus(game)
        gd.key("F5")
        t.check("F5 reloads the game page", gd.wait_title(game, "gs:load:3", 8),
                "title %r" % gd.title(game))
        gd.key("Escape")
        # Esc must do nothing: the time nothing happens is what is checked.
        t.check("Esc is swallowed and the game window stays",
                gd.holds(lambda: gd.is_viewable(game) and not r.shell.exited(), 1.5),
                "viewable=%s" % gd.is_viewable(game))
        # Inside the game window the right button is the left one: on a band button it clicks.
        r.click_button(game, "game_refreshbtn_", button=3)
        t.check("right-click on the refresh button reloads the game page", gd.wait_title(game, "gs:load:4", 15),
                "title %r" % gd.title(game))

        # Clear cache: question, Cancel; question, OK, then the completion message.
        r.click_button(game, "game_cachebtn_")
        box = r.message()
        t.check("clear cache asks first (caption 提示)", box is not None and gd.title(box) == "提示",
                "dialog %r" % (gd.title(box) if box else None))
        if box:
            gd.key("Escape")
            t.check("Cancel clears nothing and says nothing",
                    gd.wait_for(lambda: not r.shell.windows("message"), 10) and
                    gd.holds(lambda: not r.shell.windows("message"), 1.5),
                    "a message is still shown")
        r.click_button(game, "game_cachebtn_")
        box = r.message()
        done = None
        if box:
            gd.key("Return")
            done = gd.wait_for(lambda: [w for w in r.shell.windows("message") if gd.title(w) == "Done"], 15)
        t.check("OK clears the cache and reports it (caption Done)", bool(done),
                "messages %s" % [gd.title(w) for w in r.shell.windows("message")])
        if done:
            gd.key("Return")
            gd.wait_for(lambda: not r.shell.windows("message"), 10)
        res = r.call(game, "game.htm", "clear_cache", r.game_focus(game))
        # No message may come: the time without one is what is checked.
        t.check("clear_cache from the page asks nothing",
                res == "gs:clear_cache:ok" and gd.holds(lambda: not r.shell.windows("message"), 2.0),
                "title %r" % res)

        if beside:
            # A second copy from here on, started once the first has F4 and its cache.
            sibling, sibling_game = start_sibling(t, session, exe, source, env, r)
            gd.activate(game)

        # Link buttons open their addresses with the desktop's default handler.
        for b in ("service", "forum"):
            url = r.cfg.get("game_%sbtn_url" % b, "")
            r.click_button(game, "game_%sbtn_" % b)
            seen = gd.wait_for(lambda: url in read_lines(links), 6)
            t.check("%s button opens %s with the default handler" % (b, url), bool(seen) and url,
                    "recorded %s" % read_lines(links))

        # Tray button, tray icon double-click, F4 twice.
        tip = r.cfg.get("game_traybtn_tips", "")
        r.click_button(game, "game_traybtn_")
        t.check("tray button hides the game window", gd.wait_for(lambda: not gd.is_viewable(game), 10),
                "still viewable")
        icon = tray_icon(r, session)
        t.check("tray icon appears in the tray with the configured tip", icon is not None,
                "icons %s" % [(w, gd.title(w)) for w in r.shell.windows()])
        if icon:
            t.check("tray icon's tip text", gd.title(icon) == tip, "%r want %r" % (gd.title(icon), tip))
            ig = gd.geometry(icon)
            gd.click(ig[0] + ig[2] // 2, ig[1] + ig[3] // 2, repeat=2)
            t.check("double-click on the tray icon shows the game window",
                    gd.wait_for(lambda: gd.is_viewable(game), 10), "still hidden")
        gd.key("F4")
        t.check("F4 hides the game window", gd.wait_for(lambda: not gd.is_viewable(game), 10), "still viewable")
        gd.key("F4")
        t.check("F4 again shows it", gd.wait_for(lambda: gd.is_viewable(game), 10), "still hidden")
        gd.wait_focus(game)

        # Close: Cancel keeps it, OK ends the process with code 0.
        r.close_cancelled("game", lambda: r.click_button(game, "game_closebtn_"), game,
                          "Cancel keeps the game window")
        r.click_button(game, "game_closebtn_")
        if r.message():
            gd.key("Return")
        code = r.shell.wait_exit(10)
        t.check("OK ends the process with exit code 0", code == 0, "exit code %r" % code)
        if sibling:
            t.check("...and the second copy runs on",
                    not sibling.shell.exited() and sibling_game in sibling.shell.windows("login", viewable=False),
                    "exited=%s" % sibling.shell.exited())
    finally:
        if sibling:
            sibling.stop()
        r.stop()


def tray_icon(r, session):
    """The shell's icon in the tray: a small window of the shell inside the tray's shown panel
    (not merely below the work area, which the manager may be recomputing just then)."""
    if not session.tray_window():
        return None

    def find():
        panels = [gd.geometry(p) for p in gd.run("xdotool", "search", "--class", "trayer").split()
                  if gd.is_viewable(p)]
        for w in r.shell.windows():
            x, y, w_, h = gd.geometry(w)
            if w_ <= 64 and h <= 64 and any(px <= x and x + w_ <= px + pw and py <= y and y + h <= py + ph
                                            for px, py, pw, ph in panels):
                return w
        return None
    return gd.wait_for(find, 30)


def game_from_login(t, r):
    login = r.shell.window("login", timeout=25)
    if not login or not gd.wait_title(login, "gs:load:1", 20):
        t.check("login page ready", False, "no login page")
        return None
    r.call(login, "index.htm", "show_game", r.login_focus(login))
    game = r.shell.window("game", timeout=20)
    if game:
        gd.wait_title(game, "gs:load:1", 20)
    return game


def game_to_tray(t, r, what):
    """Opens the game window from the login page and hides it with its tray button; None
    (after a failed check named `what`) when no game window opened."""
    game = game_from_login(t, r)
    if not t.check(what, game is not None, "no game window"):
        return None
    r.click_button(game, "game_traybtn_")
    gd.expect(lambda: not gd.is_viewable(game), "the game window hidden by the tray button")
    return game


def scenario_tray_menu(t, session, exe, source, env):
    r = Run(t, session, exe, source, env, "tray")
    try:
        if not game_to_tray(t, r, "game window for the tray menu"):
            return
        icon = tray_icon(r, session)
        if not t.check("tray icon for the menu", icon is not None, "no icon"):
            return
        ig = gd.geometry(icon)
        before = set(gd.run("xdotool", "search", "--onlyvisible", "--name", ".*").split())
        gd.click(ig[0] + ig[2] // 2, ig[1] + ig[3] // 2, button=3)
        menu = gd.wait_for(lambda: [w for w in gd.run("xdotool", "search", "--onlyvisible", "--pid",
                                                         str(r.shell.proc.pid)).split() if w not in before], 10)
        shot = gd.Shot(os.path.join(t.work, "tray-menu.png"))
        t.check("right-click on the tray icon opens its menu", bool(menu), "no new window", shot)
        # The end entry ("关闭") ends the game at once, without a question.
        gd.key(*(["Down"] * gd.tray_menu_position("end") + ["Return"]))
        code = r.shell.wait_exit(10)
        t.check("tray menu's first item ends the process with code 0 and no question",
                code == 0, "exit code %r, messages %s" % (code, r.shell.windows("message")))
    finally:
        r.stop()


def gui_thread_switches(pid):
    """Voluntary context switches of the GUI thread (task id = process id) so far: each is the
    thread going back to sleep after something woke it."""
    with open("/proc/%d/task/%d/status" % (pid, pid)) as f:
        return int(re.search(r"^voluntary_ctxt_switches:\s+(\d+)", f.read(), re.M).group(1))


def scenario_idle_tray(t, session, exe, source, env):
    # The animated sample as the game picture: it animates, hidden, in the band.
    r = Run(t, session, exe, source, env, "idle", config={"game_gamepic_normal": "anim.gif"})
    try:
        if not game_to_tray(t, r, "game window with an animated picture"):
            return
        away(640, 1010)
        pid = r.shell.proc.pid
        # The engine's own one-shot work after its views are hidden (replies to its requests on
        # the display connection the GUI thread polls) ends within about 30 s; from then on
        # nothing may wake the thread. A picture that kept its frame timer wakes it ten times a
        # second.
        t.check("in the tray the GUI thread sleeps 30 s at a stretch, the hidden animated "
                "picture included", quiet_stretch(pid, 30.0, 90.0),
                "woken at least every 30 s for 90 s")
    finally:
        r.stop()


def quiet_stretch(pid, stretch, within):
    """Whether the GUI thread once slept `stretch` seconds at a stretch within `within`
    seconds. A timer of the shell's own left running (a frame timer, a placement watch, an
    idle callback that re-arms) wakes it far more often; the engine's one-shot timers after a
    change leave gaps of many seconds."""
    start = last_change = time.time()
    last = gui_thread_switches(pid)
    while time.time() - start < within:
        now = time.time()
        if now - last_change >= stretch:
            return True
        time.sleep(0.2)  # the sampling interval of the quiet stretch being measured
        v = gui_thread_switches(pid)
        if v != last:
            last, last_change = v, time.time()
    return False


def scenario_idle_front(t, session, exe, source, env):
    # The animated sample as the game picture: it animates, hidden, in the band.
    r = Run(t, session, exe, source, env, "idle-front", config={"game_gamepic_normal": "anim.gif"})
    try:
        game = game_from_login(t, r)
        if not t.check("game window for the idle checks", game is not None, "no game window"):
            return
        pid = r.shell.proc.pid
        # Full screen and back, window mode and back: every placement the shell watches ends.
        placed = gd.geometry(game)
        r.call(game, "game.htm", "full_screen", r.game_focus(game))
        gd.expect(lambda: tuple(gd.geometry(game)) == (0, 0) + SCREEN, "full screen")
        r.call(game, "game.htm", "set_window", r.game_focus(game))
        gd.expect(lambda: gd.geometry(game) == placed, "back from full screen")
        r.click_button(game, "game_winbtn_")
        gd.expect(lambda: tuple(gd.geometry(game)[2:]) == (1000, 800), "window mode")
        r.click_button(game, "game_winbtn_")
        gd.expect(lambda: gd.geometry(game) == placed, "the full window again")
        away(640, 1010)
        t.check("the game window idle in front sleeps 5 s at a stretch",
                quiet_stretch(pid, 5.0, 40.0), "woken at least every 5 s for 40 s")
        login = r.shell.window("login", timeout=5)
        gd.activate(login)
        away(640, 1010)
        t.check("the login window idle in front sleeps 5 s at a stretch",
                quiet_stretch(pid, 5.0, 40.0), "woken at least every 5 s for 40 s")
    finally:
        r.stop()


def scenario_login_close(t, session, exe, source, env):
    r = Run(t, session, exe, source, env, "login-close")
    try:
        login = r.shell.window("login", timeout=25)
        if not t.check("login window (close run)", login is not None, "none"):
            return
        gd.wait_title(login, "gs:load:1", 20)
        r.click_login_button(login, "login_closebtn_")
        if r.message():
            gd.key("Return")
        code = r.shell.wait_exit(10)
        t.check("login close answered OK ends the process with code 0", code == 0,
                "exit code %r" % code)
    finally:
        r.stop()


def scenario_silent_game(t, session, exe, source, env):
    # The game page's server takes the connection and never answers: the page never commits,
    # and the game window must come all the same, complete, filling the work area.
    import socket
    silent = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    silent.bind(("127.0.0.1", 0))
    silent.listen(8)
    page = ("<!DOCTYPE html><html><head><meta charset='utf-8'><title>gs:silent</title></head><body>"
            "<script>window.onload = function () { setTimeout(function () {"
            " window.external.show_game('http://127.0.0.1:%d/game.htm'); }, 200); };</script>"
            "</body></html>" % silent.getsockname()[1]).encode()
    login = gd.serve_page(page)
    r = Run(t, session, exe, source, env, "silent-game",
            config={"login_url": "http://127.0.0.1:%d/login.htm" % login.server_address[1]})
    try:
        game = r.shell.window("game", timeout=25)
        if not t.check("the game window opens on a page whose server never answers", game is not None,
                       "no game window; windows %s" % r.shell.windows()):
            return
        wa = session.work_area()
        t.check("the unanswered game window fills the work area",
                gd.wait_for(lambda: tuple(gd.geometry(game)) == wa, 10),
                "geometry %s work area %s" % (gd.geometry(game), wa))
        band_matches(t, r, game, "silent")
    finally:
        r.stop()
        login.shutdown()
        silent.close()


def scenario_client(t, session, exe, source, env, launched):
    r = Run(t, session, exe, source, env, "client", config={"login_url": "..\\server\\launch.htm"},
            pages=("launch.htm",))
    try:
        code = r.shell.wait_exit(25)
        got = read_lines(launched)
        want = ["user=7&key=abc|http://127.0.0.1:65500/"]
        t.check("a navigation matching the client rule starts the client with its parameters",
                got == want, "client saw %r" % got)
        t.check("the shell ends with code 0 after the hand-over", code == 0, "exit code %r" % code)
    finally:
        r.stop()


# The port the hand-over table's addresses name; the harness serves them on a free port of
# its own instead (runs side by side must not meet on one port).
TABLE_PORT = 65500


def landing_server():
    """A local web server on a free port whose every page is titled gs:landed, so a
    navigation that does not hand over is seen to arrive. None when no port is free."""
    try:
        return gd.serve_page(b"<!DOCTYPE html><title>gs:landed</title><p>landed</p>", "text/html")
    except OSError:
        return None


def scenario_handover_table(t, session, exe, source, env, launched):
    """The shared hand-over table on the address exactly as WebKit reports it: a page arms
    the rule when the row says so (it loads itself again with a backslash in its query: only a
    real load arms the rule), then goes to the row's address; the client's record or the
    landed page tells what the shell did."""
    import json
    cases = gd.load_handover_cases()
    server = landing_server()
    if not t.check("hand-over table: the landing server has its port", server is not None, "no free port"):
        return
    table_origin = "127.0.0.1:%d/" % TABLE_PORT
    origin = "127.0.0.1:%d/" % server.server_address[1]
    try:
        for c in cases:
            # The row on the landing server's port: its address, and its launch text with it.
            c = dict(c, address=c["address"].replace(table_origin, origin))
            if c["linux_launch_text"] is not None:
                c["linux_launch_text"] = c["linux_launch_text"].replace(table_origin, origin)
            page = ("<!DOCTYPE html><html><head><meta charset='utf-8'><title>gs:handover:start</title></head>"
                    "<body><script>\nvar go = function () { location.href = %s; };\n"
                    "window.onload = function () {\n"
                    "  if (%s && location.search.indexOf('armed') < 0) {"
                    " location.href = location.pathname + '?armed=web\\\\main'; } else { go(); }\n};\n"
                    "</script></body></html>\n" % (json.dumps(c["address"]), "true" if c["armed"] else "false"))
            # Written before the shell starts, outside the staged copy.
            page_file = os.path.join(t.work, "handover-%s.htm" % c["name"])
            with open(page_file, "w", encoding="utf-8") as f:
                f.write(page)
            if os.path.exists(launched):
                os.remove(launched)
            r = Run(t, session, exe, source, env, "handover-" + c["name"], config={"login_url": page_file})
            try:
                want = c["linux_launch_text"]
                if want is not None:
                    code = r.shell.wait_exit(25)
                    got = read_lines(launched)
                    t.check("hand-over %s: the client gets the launch text and the shell ends" % c["name"],
                            got == [want] and code == 0,
                            "client saw %r, exit %r" % ([g[:80] for g in got], code))
                else:
                    login = r.shell.window("login", timeout=25)
                    landed = login is not None and gd.wait_title(login, "gs:landed", 20)
                    alive = r.shell.proc.poll() is None
                    t.check("hand-over %s: no launch, the page goes on" % c["name"],
                            alive and not read_lines(launched) and (landed or c["address"].startswith("https:")),
                            "running=%s landed=%s client=%r" % (alive, landed, read_lines(launched)[:1]))
            finally:
                r.stop()
    finally:
        server.shutdown()
        server.server_close()


def minimised(w):
    """Shown by the window manager and then minimised by it (not merely not mapped yet)."""
    return "_NET_WM_STATE_HIDDEN" in gd.net_wm_state(w) and not gd.is_viewable(w)


def scenario_bad_input(t, session, exe, source, env):
    r = Run(t, session, exe, source, env, "bad", config={"login_bg": "missing.png",
                                                         "login_url": "..\\server\\hostile.htm"},
            pages=("hostile.htm",))
    try:
        # Broken skin images: a button face, the band background and the corner picture.
        for key in ("game_closebtn_normal", "game_bg", "game_gamepic_normal"):
            name = r.cfg.get(key, "")
            if name:
                with open(os.path.join(r.inst, "data", name), "wb") as f:
                    f.write(b"BM\x00\x01garbage" * 7)
        # The page minimises the window as soon as it runs, which may be before a poll has
        # seen it shown: the window is looked for shown or not, and the window manager's
        # hidden state is what says it was minimised.
        login = r.shell.window("login", timeout=25, viewable=False)
        if not t.check("without login_bg the login window still opens", login is not None, "none"):
            return
        hidden = gd.wait_for(lambda: minimised(login), 15)
        t.check("close_login minimises the plain login window", hidden, "never hidden")
        done = gd.wait_for(lambda: gd.title(login) if gd.title(login) != "gs:hostile:start" else None, 30)
        t.check("a page calling methods wrongly and in loops gets errors and the shell runs on",
                done == "gs:hostile:done" and not r.shell.exited(), "title %r" % gd.title(login))
        t.check("show_login brings the login window back",
                gd.wait_for(lambda: gd.is_viewable(login), 10), "still hidden")
        g = gd.geometry(login)
        root = gd.hex_colour(ROOT_COLOUR)
        shot = gd.wait_shot(os.path.join(t.work, "plain-login.png"),
                            lambda shot: not gd.close_colour(shot.pixel(g[0] + 1, g[1] + 1), root, 8))
        corner = shot.pixel(g[0] + 1, g[1] + 1)
        t.check("the fallback login window is a plain rectangle",
                corner is not None and not gd.close_colour(corner, gd.hex_colour(ROOT_COLOUR), 8),
                "corner %s" % (corner,), shot)
        # show_game with an empty address opens the game window on the local page, with
        # the broken images left out.
        r.press(login, r.page("hostile.htm"), "btn-show_game", r.login_focus(login))
        game = r.shell.window("game", timeout=20)
        t.check("show_game('') opens the game window on the local page despite broken images",
                game is not None and gd.wait_title(game, "gs:load:", 20) and not r.shell.exited(),
                "game %s title %r" % (game, gd.title(game) if game else None))
    finally:
        r.stop()
    # An empty config.xml: everything reads empty; the local page opens.
    r = Run(t, session, exe, source, env, "empty")
    try:
        open(os.path.join(r.inst, "config.xml"), "w").close()
        r.stop()
        r.shell = gd.Shell(session, r.inst, r.env)
        login = r.shell.window("login", timeout=25)
        t.check("an empty config.xml still shows the login window with the local page",
                login is not None and gd.wait_title(login, "gs:load:", 20),
                "title %r" % (gd.title(login) if login else None))
    finally:
        r.stop()


# --- texts a person reads: tool tips, message boxes, the tray menu ---------------------------

# This run's own texts (GB2312, as the demo's config.xml is written).
BAND_TIPS = {"refresh": "重新载入游戏", "cache": "清空缓存", "close": "退出游戏", "win": "切换窗口",
             "mini": "最小化窗口", "service": "联系客服", "forum": "进入论坛", "pay": "充值中心",
             "web": "官方主页"}
CLOSE_QUESTION = "真的要离开星河吗？"


def tooltip_windows(r):
    return [w for w in r.shell.windows() if "_NET_WM_WINDOW_TYPE_TOOLTIP" in
            gd.run("xprop", "-id", w, "_NET_WM_WINDOW_TYPE")]


def hover_tip(r, bus, centre, rest):
    """Rests the pointer on centre and returns (a tool tip window showed, the accessible
    description of what lies under the pointer). The pointer first goes to rest and the last
    tip goes away, so each tip comes from this hover."""
    gd.move(*rest)
    gd.wait_for(lambda: not tooltip_windows(r), 10)
    gd.move(*centre)
    shown = gd.wait_for(lambda: tooltip_windows(r), 8)
    for _ in range(2):
        if shown:
            break
        # A hover the toolkit did not time (the motion came while it was busy) is made again
        # with a fresh motion of one pixel.
        gd.move(centre[0] + 1, centre[1])
        gd.move(*centre)
        shown = gd.wait_for(lambda: tooltip_windows(r), 8)
    under = gd.at_point(bus.objects(r.shell.proc.pid), *centre)
    return bool(shown), (under or {}).get("description")


def message_texts(bus, pid):
    """[(caption, [texts of its labels])] of every message box the process shows."""
    nodes = bus.objects(pid)
    boxes = []
    for i, n in enumerate(nodes):
        if n["role"] in ("alert", "dialog") and n["showing"]:
            texts = []
            for m in nodes[i + 1:]:
                if m["depth"] <= n["depth"]:
                    break
                if m["role"] == "label" and m["name"]:
                    texts.append(m["name"])
            boxes.append((n["name"], texts))
    return boxes


def wait_message(bus, r, caption):
    """The texts of the message box with this caption, once the accessibility bus shows it."""
    found = gd.wait_for(lambda: [texts for cap, texts in message_texts(bus, r.shell.proc.pid)
                                 if cap == caption], 20)
    return found[0] if found else None


def scenario_texts(t, session, exe, source, env):
    config = {"game_%sbtn_tips" % b: tip for b, tip in BAND_TIPS.items()}
    config["game_closebtn_callbacktips"] = CLOSE_QUESTION
    # The corner picture animates: the control that plays it must stay hidden.
    config["game_gamepic_normal"] = "anim.gif"
    r = Run(t, session, exe, source, env, "texts", config=config)
    bus = r.bus
    try:
        login = r.shell.window("login", timeout=25)
        if not t.check("login window (texts run)", login is not None and gd.wait_title(login, "gs:load:1", 20),
                       "no login page"):
            return
        g, wa = gd.geometry(login), session.work_area()
        want = (wa[0] + (wa[2] - g[2]) // 2, wa[1] + (wa[3] - g[3]) // 2)
        t.check("the login window opens centred in the work area", tuple(g[:2]) == want,
                "at %s, want %s (work area %s, size %dx%d)" % (g[:2], want, wa, g[2], g[3]))

        rest = r.login_focus(login)
        login_texts = gd.load_login_texts()
        for prefix, tip in (("login_minibtn_", login_texts["minimise_tip"]),
                            ("login_closebtn_", login_texts["close_tip"])):
            shown, text = hover_tip(r, bus, r.login_button_centre(login, prefix), rest)
            t.check("hovering %s shows its tool tip %r" % (prefix, tip), shown and text == tip,
                    "tip window shown=%s, text %r" % (shown, text))

        r.click_login_button(login, "login_closebtn_")
        question = login_texts["close_question"]
        shown = wait_message(bus, r, login_texts["close_question_caption"])
        t.check("login close asks %s" % question,
                shown is not None and question in shown, "box texts %r" % (shown,))
        if r.message():
            gd.key("Escape")
            gd.wait_for(lambda: not r.shell.windows("message"), 10)

        r.call(login, "index.htm", "show_game", r.login_focus(login))
        game = r.shell.window("game", timeout=20)
        if not t.check("game window (texts run)", game is not None and gd.wait_title(game, "gs:load:1", 20),
                       "no game window"):
            return
        gfocus = r.game_focus(game)
        r.click_button(game, "game_closebtn_")  # the band is laid out once a button shows
        texts = wait_message(bus, r, "提示")
        t.check("game close asks the configured question", texts is not None and CLOSE_QUESTION in texts,
                "box texts %r" % (texts,))
        if r.message():
            gd.key("Escape")
            gd.wait_for(lambda: not r.shell.windows("message"), 10)

        for b in ("refresh", "cache", "close", "win", "mini", "service", "forum"):
            shown, text = hover_tip(r, bus, r.button_centre(game, "game_%sbtn_" % b), gfocus)
            t.check("hovering the %s button shows its tool tip %r" % (b, BAND_TIPS[b]),
                    shown and text == BAND_TIPS[b], "tip window shown=%s, text %r" % (shown, text))
        gd.move(*gfocus)
        gd.wait_for(lambda: not tooltip_windows(r), 10)
        centre = r.button_centre(game, "game_traybtn_")
        gd.move(*centre)
        # The tray button has no tip: the time without one is what is checked.
        quiet = gd.holds(lambda: not tooltip_windows(r), 2.5)
        under = gd.at_point(bus.objects(r.shell.proc.pid), *centre) or {}
        t.check("the tray button has no tool tip", quiet and not under.get("description"),
                "tip window %s, text %r" % (tooltip_windows(r), under.get("description")))

        # Pay and web buttons: laid out, with faces and tips, but never shown.
        gd.move(*gfocus)
        shot = gd.wait_shot(os.path.join(t.work, "hidden-buttons.png"), lambda s: not tooltip_windows(r))
        nodes = bus.objects(r.shell.proc.pid)
        for b in ("pay", "web"):
            prefix = "game_%sbtn_" % b
            on_screen = r.face_shown(shot, r.button_centre(game, prefix), prefix)
            listed = [n for n in nodes if n["description"] == BAND_TIPS[b] and n["showing"]]
            t.check("the %s button stays hidden" % b, r.faces(prefix) and not on_screen and not listed,
                    "face on screen %s, showing objects %s" % (on_screen, listed), shot)

        # The animated picture is loaded and played, but out of sight: its corner never changes.
        g = gd.geometry(game)
        corner = (g[0], g[1], 81, 31)
        path = os.path.join(t.work, "corner.png")
        first = gd.Shot(path).box(corner)
        t.check("the animated picture stays hidden (the corner does not change for 3 s)",
                gd.holds(lambda: gd.Shot(path).box(corner) == first, 3.0), "the corner changed", gd.Shot(path))

        # Clear cache: the question's and the completion's texts.
        r.click_button(game, "game_cachebtn_")
        texts = wait_message(bus, r, "提示")
        t.check("clear cache asks 确定清空缓存吗?", texts is not None and "确定清空缓存吗?" in texts,
                "box texts %r" % (texts,))
        if r.message():
            gd.key("Return")
        texts = wait_message(bus, r, "Done")
        t.check("clear cache reports 清空完成", texts is not None and "清空完成" in texts, "box texts %r" % (texts,))
        if texts is not None:
            gd.key("Return")
            gd.wait_for(lambda: not r.shell.windows("message"), 10)

        # F4 while another program has the keyboard: the game window hides and shows, and the
        # program never sees the key.
        keys_log = os.path.join(r.dir, "xev.txt")
        with open(keys_log, "w") as out:
            other = session.spawn(["xev", "-event", "keyboard", "-name", "gs-other"], log=out)
        try:
            other_w = gd.expect(lambda: (gd.run("xdotool", "search", "--onlyvisible", "--name", "^gs-other$")
                                         .split() or [None])[0], "the other program's window")
            gd.activate(other_w)
            gd.key("a")
            gd.expect(lambda: "(keysym 0x61, a)" in open(keys_log).read(), "the other program to see 'a'")
            gd.key("F4")
            hidden = gd.wait_for(lambda: not gd.is_viewable(game), 10)
            gd.key("b")
            gd.expect(lambda: "(keysym 0x62, b)" in open(keys_log).read(), "the other program to see 'b'")
            t.check("F4 while another program has the focus hides the game window, and the program "
                    "does not get the key", hidden and "F4" not in open(keys_log).read(),
                    "hidden=%s, the program saw F4: %s" % (bool(hidden), "F4" in open(keys_log).read()))
            gd.activate(other_w)
            gd.key("F4")
            shown = gd.wait_for(lambda: gd.is_viewable(game), 10)
            t.check("F4 again, from the other program, shows the game window", shown, "still hidden")
        finally:
            other.terminate()
            other.wait()

        # The tray menu as its table says, and its show entry ("打开") brings the window back.
        r.click_button(game, "game_traybtn_")
        gd.expect(lambda: not gd.is_viewable(game), "the game window hidden by the tray button")
        icon = tray_icon(r, session)
        if not t.check("tray icon (texts run)", icon is not None, "no icon"):
            return
        ig = gd.geometry(icon)
        gd.click(ig[0] + ig[2] // 2, ig[1] + ig[3] // 2, button=3)
        items = gd.wait_for(lambda: [n["name"] for n in bus.objects(r.shell.proc.pid)
                                     if n["role"] == "menu item" and n["showing"]], 20)
        menu = gd.load_tray_menu()
        t.check("the tray menu shows %s in that order" % " above ".join(e["text"] for e in menu),
                items == [e["text"] for e in menu], "items %r" % (items,))
        gd.key(*(["Down"] * gd.tray_menu_position("show") + ["Return"]))
        t.check("the tray menu's show entry shows the game window",
                gd.wait_for(lambda: gd.is_viewable(game), 10) and not r.shell.exited(),
                "viewable=%s exited=%s" % (gd.is_viewable(game), r.shell.exited()))
    finally:
        r.stop()


# --- the browser cache ----------------------------------------------------------------------

CACHE_LOGIN = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>gs:cache:login</title></head><body>
<script>window.external.show_game('http://127.0.0.1:%d/g1.htm');</script></body></html>
"""
# Two game pages showing the same picture, which the server lets clients keep for a day.
CACHE_GAME = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>gs:cache:%(name)s</title></head>
<body style="margin:0;background:#102030">
<div style="height:120px"></div>
<img id="probe" src="/probe.png" onload="document.title='gs:cache:%(name)s:loaded'">
<button id="btn-next" onclick="location.href='%(next)s.htm'">next</button>
<button id="btn-clear_cache" onclick="window.external.clear_cache(); document.title='gs:clear_cache:ok'">clear</button>
</body></html>
"""


class PageServer:
    """Serves a folder on 127.0.0.1 and counts the requests for each path. Pages are never
    stored by the client; pictures may be kept for a day."""

    def __init__(self, folder):
        import http.server
        import threading
        self.counts = {}
        self.log = []
        lock = threading.Lock()
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                path = self.path.split("?")[0]
                with lock:
                    owner.counts[path] = owner.counts.get(path, 0) + 1
                    owner.log.append(path)
                f = os.path.join(folder, os.path.basename(path))
                if not os.path.isfile(f):
                    self.send_error(404)
                    return
                body = open(f, "rb").read()
                self.send_response(200)
                page = f.endswith(".htm")
                self.send_header("Content-Type", "text/html; charset=utf-8" if page else "image/png")
                self.send_header("Cache-Control", "no-store" if page else "public, max-age=86400")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def count(self, path):
        return self.counts.get(path, 0)

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def cache_holds(folder, text):
    """Files under folder that contain text (the engine keeps each cached address in its
    record). Lists of a page's parts (the engine's SubResources records) are left out: they
    hold no content, only hints the engine may write again a moment after any load."""
    hits = []
    for d, _, files in os.walk(folder):
        if os.path.basename(d) == "SubResources":
            continue
        for name in files:
            path = os.path.join(d, name)
            try:
                if os.path.getsize(path) < (8 << 20) and text in open(path, "rb").read():
                    hits.append(path)
            except OSError:
                pass
    return hits


def scenario_cache(t, session, exe, source, env):
    web = os.path.join(t.work, "cache-web")
    os.makedirs(web, exist_ok=True)
    gd.run(gd.CONVERT, "-size", "40x40", "xc:#e0a040", os.path.join(web, "probe.png"))
    server = PageServer(web)
    for name, nxt in (("g1", "g2"), ("g2", "g1")):
        with open(os.path.join(web, name + ".htm"), "w") as f:
            f.write(CACHE_GAME % {"name": name, "next": nxt})
    with open(os.path.join(web, "login.htm"), "w") as f:
        f.write(CACHE_LOGIN % server.port)
    cache = os.path.join(t.work, "cache-home")
    probe = b"127.0.0.1:%d/probe.png" % server.port
    r = Run(t, session, exe, source, dict(env, XDG_CACHE_HOME=cache), "cache",
            config={"login_url": "http://127.0.0.1:%d/login.htm" % server.port})
    try:
        game = r.shell.window("game", timeout=30)
        if not t.check("game window on the served page", game is not None and
                       gd.wait_title(game, "gs:cache:g1:loaded", 30), "title %r" % (gd.title(game) if game else None)):
            return
        t.check("the engine keeps the picture in the cache folder", gd.wait_for(lambda: cache_holds(cache, probe), 30),
                "nothing under %s holds %s" % (cache, probe))

        def go(to, want_count, what):
            page = os.path.join(web, ("g2" if to == "g1" else "g1") + ".htm")
            r.press(game, page, "btn-next", r.game_focus(game))
            loaded = gd.wait_title(game, "gs:cache:%s:loaded" % to, 30)
            return t.check(what, loaded and server.count("/probe.png") == want_count,
                           "title %r, the server was asked %d times for the picture (want %d); "
                           "requests in order %s" % (gd.title(game), server.count("/probe.png"), want_count,
                                                     server.log))

        if not go("g2", 1, "a second page takes the picture from the cache (the server is not asked)"):
            return
        r.click_button(game, "game_cachebtn_")
        r.answer("Return")
        done = gd.wait_for(lambda: [w for w in r.shell.windows("message") if gd.title(w) == "Done"], 20)
        if done:
            r.answer("Return")
            gd.wait_for(lambda: not r.shell.windows("message"), 10)
        t.check("the cache button empties the cache folder", done and gd.wait_for(
            lambda: not cache_holds(cache, probe), 20), "still holding it: %s" % cache_holds(cache, probe)[:3])
        go("g1", 2, "after the cache button the next page asks the server for the picture again")

        gd.wait_for(lambda: cache_holds(cache, probe), 30)
        r.press(game, os.path.join(web, "g1.htm"), "btn-clear_cache", r.game_focus(game))
        t.check("clear_cache from the page empties the cache folder",
                gd.wait_title(game, "gs:clear_cache:ok", 20) and gd.wait_for(lambda: not cache_holds(cache, probe), 20),
                "title %r, still holding it: %s" % (gd.title(game), cache_holds(cache, probe)[:3]))
        go("g2", 3, "after clear_cache the next page asks the server for the picture again")
    finally:
        r.stop()
        server.stop()


# --- a desktop scale of 2 -------------------------------------------------------------------

def uniform_points(img, want=3, alpha=None, skip=lambda x, y: False):
    """Up to `want` points of an image, spread over it, whose 3x3 neighbourhood is one colour
    (and, if given, one alpha): a scaled drawing shows that colour there exactly. skip(x, y)
    leaves points out."""
    w, h, _ = img
    found = []
    for y in range(1, h - 1):
        for x in range(1, w - 1):
            if skip(x, y):
                continue
            c = rgba_at(img, x, y)
            if alpha is not None and c[3] != alpha:
                continue
            if all(rgba_at(img, x + i, y + j) == c for i in (-1, 0, 1) for j in (-1, 0, 1)):
                found.append((x, y))
    if len(found) <= want:
        return found
    return [found[i * (len(found) - 1) // (want - 1)] for i in range(want)] if want > 1 else found[:1]


def scenario_scale2(t, session, exe, source, env):
    r = Run(t, session, exe, source, dict(env, GDK_SCALE="2"), "scale2")
    try:
        login = r.shell.window("login", timeout=25)
        if not t.check("login window at scale 2", login is not None and gd.wait_title(login, "gs:load:1", 20),
                       "no login page"):
            return
        g = gd.geometry(login)
        # The demo's background is 600x420: twice that in device pixels.
        t.check("at scale 2 the login window is 1200x840 device pixels", tuple(g[2:]) == (1200, 840),
                "%dx%d" % tuple(g[2:]))
        bg = image_pixels(os.path.join(r.inst, "data", r.cfg.get("login_bg", "")))
        # Parts under the page and the buttons show those, not the image.
        placed = gd.layout(r.inst, 1280)
        boxes = [(p.x, p.y, p.w, p.h) for p in (placed[n] for n in ("login_browserctrl", "login_minibtn",
                                                                     "login_closebtn"))]

        def under_controls(x, y):
            return any(bx - 1 <= x <= bx + bw and by - 1 <= y <= by + bh for bx, by, bw, bh in boxes)
        clear = uniform_points(bg, 3, alpha=0, skip=under_controls)
        opaque = uniform_points(bg, 3, alpha=255, skip=under_controls)
        root = gd.hex_colour(ROOT_COLOUR)

        def shape_ok(shot):
            return all(gd.close_colour(shot.pixel(g[0] + 2 * x, g[1] + 2 * y), root, 8) for x, y in clear) and \
                all(gd.close_colour(shot.pixel(g[0] + 2 * x, g[1] + 2 * y), rgba_at(bg, x, y)[:3], 16)
                    for x, y in opaque)
        shot = gd.wait_shot(os.path.join(t.work, "scale2-login.png"), shape_ok)
        t.check("at scale 2 the login window keeps its shape (root colour through the clear parts, "
                "the image on the opaque ones)", clear and opaque and shape_ok(shot),
                "clear points %s show %s; opaque points %s show %s" % (
                    clear, [shot.pixel(g[0] + 2 * x, g[1] + 2 * y) for x, y in clear],
                    opaque, [shot.pixel(g[0] + 2 * x, g[1] + 2 * y) for x, y in opaque]), shot)

        r.call(login, "index.htm", "show_game", (g[0] + 2 * placed["login_browserctrl"].x + 8,
                                                 g[1] + 2 * placed["login_browserctrl"].y + 8))
        game = r.shell.window("game", timeout=20)
        if not t.check("game window at scale 2", game is not None and gd.wait_title(game, "gs:load:1", 20),
                       "no game page"):
            return
        gg = gd.geometry(game)
        # Column x = 300 (logical) holds no button, title or corner; the page's panel starts
        # with its padding in the page colour #0e1a2c.
        page = gd.hex_colour("#0e1a2c")
        col = gg[0] + 600

        def band_height(shot):
            for y in range(0, 120):
                if gd.close_colour(shot.pixel(col, gg[1] + y), page, 6):
                    return y
            return None

        def buttons_off(shot):
            # Laid out in logical pixels; points where a scaled face shows its colour exactly.
            return band_faces_off(r, shot, gg[:2], gg[2] // 2, 2, 16, lambda img, bw, bh: uniform_points(img, 3))

        gd.move(gg[0] + 600, gg[1] + 300)
        shot = gd.wait_shot(os.path.join(t.work, "scale2-game.png"),
                            lambda s: band_height(s) == 62 and not buttons_off(s))
        t.check("at scale 2 the band is 62 device pixels high", band_height(shot) == 62,
                "the page starts at row %s" % band_height(shot), shot)
        t.check("at scale 2 the band buttons are in place", not buttons_off(shot),
                "; ".join(buttons_off(shot)[:4]), shot)
    finally:
        r.stop()


def scenario_webgl(t, session, exe, source, env):
    """Where software GL draws (forced here, as a machine without a GPU has it), a WebGL page
    that asks for antialiasing gets a context without it and keeps everything else it asked
    for, read through its own object; 2-D canvases and a second request are untouched."""
    page = ("<!DOCTYPE html><html><head><title>gs:webgl:start</title></head><body>"
            "<canvas id=a></canvas><canvas id=b></canvas><canvas id=c></canvas><script>\n"
            "function attrs(gl) { if (!gl) return 'none'; var a = gl.getContextAttributes();\n"
            "  return [a.antialias, a.alpha, a.preserveDrawingBuffer, a.premultipliedAlpha].join(','); }\n"
            "var own = { alpha: false, preserveDrawingBuffer: true };\n"
            "var base = { premultipliedAlpha: false };\n"
            "var derived = Object.create(base); Object.defineProperty(derived, 'antialias',"
            " { get: function () { return true; } });\n"
            "var a = document.getElementById('a').getContext('webgl', own);\n"
            "var again = document.getElementById('a').getContext('webgl', { antialias: true });\n"
            "var b = document.getElementById('b').getContext('webgl2', derived);\n"
            "var c = document.getElementById('c').getContext('2d', { alpha: false });\n"
            "document.title = 'gs:webgl:' + attrs(a) + '|' + (again === a) + '|' + attrs(b) + '|' +"
            " (c instanceof CanvasRenderingContext2D) + '|' + own.antialias;\n"
            "</script></body></html>\n")
    page_file = os.path.join(t.work, "webgl.htm")
    with open(page_file, "w", encoding="utf-8") as f:
        f.write(page)
    r = Run(t, session, exe, source, dict(env, LIBGL_ALWAYS_SOFTWARE="1"), "webgl",
            config={"login_url": page_file})
    try:
        login = r.shell.window("login", timeout=25)
        done = login is not None and gd.wait_for(lambda: gd.title(login).startswith("gs:webgl:") and
                                                 gd.title(login) != "gs:webgl:start", 20)
        got = gd.title(login) if login else None
        # antialias, alpha, preserveDrawingBuffer, premultipliedAlpha of each context; the same
        # context on a second request; a 2-D context as asked; the page's object untouched.
        t.check("software GL: WebGL contexts come without antialiasing and with the page's "
                "other attributes", done and got == "gs:webgl:false,false,true,true|true|"
                "false,true,false,false|true|undefined", "title %r" % got)
    finally:
        r.stop()


def main():
    args = sys.argv[1:]
    only = None
    if "--only" in args:
        i = args.index("--only")
        only = [n for n in args[i + 1].split(",") if n] if i + 1 < len(args) else []
        del args[i:i + 2]
    # Every scenario but these (the run script's other part takes them).
    skip = []
    if "--skip" in args:
        i = args.index("--skip")
        skip = [n for n in args[i + 1].split(",") if n] if i + 1 < len(args) else []
        del args[i:i + 2]
    exe, work = os.path.abspath(args[0]), os.path.abspath(args[1])
    source = os.path.abspath(args[2]) if len(args) > 2 else gd.demo_source()
    os.makedirs(work, exist_ok=True)
    t = gd.Results(work)
    if not os.access(exe, os.X_OK) or not source:
        t.check("shell and demo installation present", False, "exe %s, installation %s" % (exe, source))
        return t.total()
    env, links, launched = make_environment(work)
    scenarios = (
        ("main", lambda: scenario_main(t, session, exe, source, env, links)),
        ("main_beside", lambda: scenario_main(t, session, exe, source, env, links, beside=True)),
        ("tray_menu", lambda: scenario_tray_menu(t, session, exe, source, env)),
        ("idle_tray", lambda: scenario_idle_tray(t, session, exe, source, env)),
        ("idle_front", lambda: scenario_idle_front(t, session, exe, source, env)),
        ("texts", lambda: scenario_texts(t, session, exe, source, env)),
        ("cache", lambda: scenario_cache(t, session, exe, source, env)),
        ("scale2", lambda: scenario_scale2(t, session, exe, source, env)),
        ("login_close", lambda: scenario_login_close(t, session, exe, source, env)),
        ("silent_game", lambda: scenario_silent_game(t, session, exe, source, env)),
        ("client", lambda: scenario_client(t, session, exe, source, env, launched)),
        ("handover_table", lambda: scenario_handover_table(t, session, exe, source, env, launched)),
        ("bad_input", lambda: scenario_bad_input(t, session, exe, source, env)),
        ("webgl", lambda: scenario_webgl(t, session, exe, source, env)),
    )
    names = [n for n, _ in scenarios]
    unknown = [n for n in only or () if n not in names]
    if only is not None and (unknown or not only):
        # A misspelt name must not pass as a run of nothing.
        t.check("scenarios named with --only exist", False,
                "unknown %s (scenarios: %s)" % (unknown or "none named", ", ".join(names)))
        return t.total()
    unknown = [n for n in skip if n not in names]
    if unknown:
        # Nor must a misspelt one leave a scenario run by neither part.
        t.check("scenarios named with --skip exist", False,
                "unknown %s (scenarios: %s)" % (unknown, ", ".join(names)))
        return t.total()
    session = gd.XSession(size=SCREEN, root_colour=ROOT_COLOUR).start()
    try:
        for name, scenario in scenarios:
            if (only is not None and name not in only) or name in skip:
                continue
            # Minimising, focus and the work area are the window manager's: one that has gone
            # would fail the scenario for a reason of the harness's own, so it is named.
            gone = session.wm_gone()
            if gone:
                t.check("the window manager still runs before scenario %s" % name, False, gone)
            t.run("scenario " + name, scenario)
    finally:
        session.stop()
    return t.total()


if __name__ == "__main__":
    sys.exit(main())
