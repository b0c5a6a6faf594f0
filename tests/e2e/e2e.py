"""End-to-end checks of the Linux shell: the built program on a copy of the demo installation,
real pages on the real engine, a private X display with a window manager, a tray host and a
solid root colour. Each check prints PASS or FAIL with what it saw; a failing check keeps its
screenshot. The last line is "N passed, N failed".

    e2e.py EXE WORK_DIR [INSTALLATION]
"""

import os
import re
import stat
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gsdrive as gd  # noqa: E402

ROOT_COLOUR = "#ff00ff"
SCREEN = (1280, 1024)
PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages")


class Results:
    def __init__(self, work):
        self.work = work
        self.passed = 0
        self.failed = 0
        self.n = 0

    def check(self, name, ok, saw="", shot=None):
        self.n += 1
        if ok:
            self.passed += 1
            print("PASS %s" % name, flush=True)
            return True
        self.failed += 1
        kept = ""
        try:
            path = os.path.join(self.work, "fail-%02d.png" % self.n)
            if shot is not None:
                os.replace(shot.path, path)
            else:
                gd.Shot(path)
            kept = " (screenshot %s)" % path
        except Exception:  # noqa: BLE001 - a missing picture must not hide the failure
            pass
        print("FAIL %s: %s%s" % (name, saw, kept), flush=True)
        return False


# --- fixtures -----------------------------------------------------------------------------

def write_exec(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)


def make_environment(work):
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

class Run:
    """One shell process on a fresh copy of the installation."""

    def __init__(self, t, session, exe, source, env, name, config=None, pages=()):
        self.t = t
        self.dir = os.path.join(t.work, name)
        self.inst = gd.stage(self.dir, exe, source)
        for p in pages:
            import shutil
            shutil.copy2(os.path.join(PAGES, p), os.path.join(self.dir, "server", p))
        if config is not None:
            gd.write_config(self.inst, config)
        self.cfg = gd.read_config(self.inst)
        self.shell = gd.Shell(session, self.inst, env)
        self.session = session

    def page(self, name):
        return os.path.join(self.dir, "server", name)

    def placed(self, window, name):
        """Where the shell puts an element, in screen coordinates for the window's width."""
        g = gd.geometry(window)
        p = gd.layout(self.inst, max(g[2], 1))[name]
        return gd.Placed(g[0] + p.x, g[1] + p.y, p.w, p.h, p.hidden)

    def login_focus(self, login):
        p = self.placed(login, "login_browserctrl")
        return (p.x + 4, p.y + 4)

    def game_focus(self, game):
        g = gd.geometry(game)
        return (g[0] + 4, g[1] + 31 + 4)

    def button_centre(self, window, prefix):
        return self.placed(window, prefix[len("game_"):-1]).centre

    def login_button_centre(self, window, prefix):
        return self.placed(window, prefix[:-1]).centre

    def call(self, window, page, method, focus):
        gd.press_page_button(self.page(page), "btn-" + method, focus)
        return gd.wait_title(window, "gs:%s:" % method, timeout=8) or gd.title(window)

    def message(self, timeout=6):
        return self.shell.window("message", timeout=timeout)

    def stop(self):
        self.shell.stop()


def away(x=5, y=5):
    gd.run("xdotool", "mousemove", str(x), str(y))


def band_matches(t, run, game, label):
    """Every shown band button sits at (width - posx, posy) with its normal face."""
    away(*run.game_focus(game))
    time.sleep(0.6)
    shot = gd.Shot(os.path.join(t.work, "band-%s.png" % label))
    g = gd.geometry(game)
    bad = []
    for b in ("close", "win", "mini", "tray", "cache", "refresh", "service", "forum"):
        prefix = "game_%sbtn_" % b
        face = os.path.join(run.inst, "data", run.cfg.get(prefix + "normal", ""))
        if not os.path.isfile(face):
            continue
        img = image_pixels(face)
        p = run.placed(game, b + "btn")
        bw, bh = min(img[0], p.w), min(img[1], p.h)
        x0, y0 = p.x, p.y
        for fx, fy in ((1, 1), (bw // 2, bh // 2), (bw - 2, bh - 2)):
            want = rgba_at(img, fx, fy)[:3]
            got = shot.pixel(x0 + fx, y0 + fy)
            if not gd.close_colour(want, got, tol=6):
                bad.append("%s(%d,%d) want %s got %s" % (b, x0 + fx, y0 + fy, want, got))
                break
    return t.check("band buttons laid out from the right edge at width %d" % g[2], not bad,
                   "; ".join(bad[:4]), shot)


# --- scenarios ----------------------------------------------------------------------------

def scenario_main(t, session, exe, source, env, links):
    r = Run(t, session, exe, source, env, "main")
    try:
        login = r.shell.window("login", timeout=25)
        if not t.check("login window appears", login is not None, "no window with role login"):
            return
        t.check("login page loads in the login window", gd.wait_title(login, "gs:load:1", 20),
                "title %r" % gd.title(login))
        time.sleep(0.8)

        # Free-form: transparent parts of the background show the root colour; opaque ones
        # show the image.
        g = gd.geometry(login)
        bg = image_pixels(os.path.join(r.inst, "data", r.cfg.get("login_bg", "")))
        t.check("login window has the background's size", (g[2], g[3]) == bg[:2],
                "window %dx%d, image %dx%d" % (g[2], g[3], bg[0], bg[1]))
        placed = gd.layout(r.inst, 1)
        boxes = [placed[n][:4] for n in ("login_browserctrl", "login_minibtn", "login_closebtn")]

        def in_controls(x, y):
            return any(bx <= x < bx + bw and by <= y < by + bh for bx, by, bw, bh in boxes)

        clear = opaque = None
        for y in range(0, bg[1], 3):
            for x in range(0, bg[0], 3):
                if in_controls(x, y):
                    continue
                a = rgba_at(bg, x, y)[3]
                if a == 0 and clear is None:
                    clear = (x, y)
                if a == 255 and opaque is None and y > 10:
                    opaque = (x, y)
            if clear and opaque:
                break
        shot = gd.Shot(os.path.join(t.work, "login.png"))
        root = gd.hex_colour(ROOT_COLOUR)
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
            gd.run("xdotool", "mousemove", str(sx), str(sy))
            time.sleep(0.2)
            gd.run("xdotool", "mousedown", "1")
            for i in range(1, 9):
                gd.run("xdotool", "mousemove", str(sx + 5 * i), str(sy + 4 * i))
                time.sleep(0.05)
            gd.run("xdotool", "mouseup", "1")
            moved = gd.wait_for(lambda: gd.geometry(login)[:2] == (g[0] + 40, g[1] + 32), 4)
            t.check("dragging the login image moves the window by the same amount", moved,
                    "from %s to %s" % (g[:2], gd.geometry(login)[:2]))

        focus = r.login_focus(login)
        ver = r.cfg.get("version", "")
        t.check("get_mini_ver returns the configured version",
                r.call(login, "index.htm", "get_mini_ver", focus) == "gs:get_mini_ver:" + ver,
                "title %r" % gd.title(login))
        before = gd.geometry(login)
        res = r.call(login, "index.htm", "full_screen", focus)
        time.sleep(0.5)
        t.check("full_screen from the login page leaves the login window alone",
                res == "gs:full_screen:ok" and gd.geometry(login) == before,
                "title %r geometry %s -> %s" % (res, before, gd.geometry(login)))
        res = r.call(login, "index.htm", "home", focus)
        t.check("home reloads the login page once",
                gd.wait_title(login, "gs:load:2", 8) and not gd.wait_title(login, "gs:load:3", 2),
                "title %r" % gd.title(login))

        # Right-click: no context menu appears.
        before_windows = set(gd.run("xdotool", "search", "--onlyvisible", "--name", ".*").split())
        gd.click(focus[0] + 150, focus[1] + 150, button=3)
        time.sleep(0.8)
        after_windows = set(gd.run("xdotool", "search", "--onlyvisible", "--name", ".*").split())
        t.check("right-click in the page shows no context menu", after_windows <= before_windows,
                "new windows %s" % sorted(after_windows - before_windows))

        # Minimise (skin button), restore as a task bar would.
        gd.click(*r.login_button_centre(login, "login_minibtn_"))
        hidden = gd.wait_for(lambda: not gd.is_viewable(login), 4)
        t.check("login minimise button hides the window", hidden,
                "state %s" % gd.net_wm_state(login).strip())
        gd.run("xdotool", "windowactivate", login)
        t.check("restored login window comes back", gd.wait_for(lambda: gd.is_viewable(login), 4),
                "not viewable")
        time.sleep(0.5)
        res = r.call(login, "index.htm", "close_login", r.login_focus(login))
        t.check("close_login minimises the login window",
                gd.wait_for(lambda: not gd.is_viewable(login), 4), "title %r" % res)
        gd.run("xdotool", "windowactivate", login)
        gd.wait_for(lambda: gd.is_viewable(login), 4)
        time.sleep(0.5)

        # Close question, answered Cancel.
        gd.click(*r.login_button_centre(login, "login_closebtn_"))
        box = r.message()
        cap = gd.title(box) if box else None
        t.check("login close asks first (caption 提示)", cap == "提示", "dialog %r" % cap)
        if box:
            gd.key("Escape")
            gd.wait_for(lambda: not r.shell.windows("message"), 4)
        time.sleep(0.5)
        t.check("Cancel leaves the shell running", not r.shell.exited() and gd.is_viewable(login),
                "exited=%s" % r.shell.exited())

        # show_game
        res = r.call(login, "index.htm", "show_game", r.login_focus(login))
        game = r.shell.window("game", timeout=20)
        if not t.check("show_game opens the game window", game is not None, "title %r" % res):
            return
        t.check("game page loads", gd.wait_title(game, "gs:load:1", 20), "title %r" % gd.title(game))
        wa = session.work_area()
        time.sleep(0.8)
        t.check("game window fills the work area", tuple(gd.geometry(game)) == wa,
                "geometry %s work area %s" % (gd.geometry(game), wa))
        band_matches(t, r, game, "full")

        gfocus = r.game_focus(game)
        ver_title = r.call(game, "game.htm", "get_mini_ver", gfocus)
        t.check("get_mini_ver from the game page", ver_title == "gs:get_mini_ver:" + ver,
                "title %r" % ver_title)

        # set_name with Chinese text repaints the title label.
        tb = r.placed(game, "title")[:4]
        s1 = gd.Shot(os.path.join(t.work, "title-before.png"))
        before_px = [s1.pixel(tb[0] + x, tb[1] + y) for y in range(tb[3]) for x in range(tb[2])]
        res = r.call(game, "game.htm", "set_name", gfocus)
        time.sleep(0.6)
        s2 = gd.Shot(os.path.join(t.work, "title-after.png"))
        after_px = [s2.pixel(tb[0] + x, tb[1] + y) for y in range(tb[3]) for x in range(tb[2])]
        colour = tuple(colour_of(r.cfg, "game_title_" + c) for c in "rgb")
        inked = sum(1 for p in after_px if gd.close_colour(p, colour, 40))
        s2.crop(tb, os.path.join(t.work, "title-label.png"))
        t.check("set_name with Chinese text redraws the title in its colour",
                res == "gs:set_name:ok" and before_px != after_px and inked >= 10,
                "title %r, changed=%s, %d pixels in the title colour" % (res, before_px != after_px, inked), s2)

        # close_login from the game page does not touch the login window.
        lview = gd.is_viewable(login)
        res = r.call(game, "game.htm", "close_login", gfocus)
        time.sleep(0.5)
        t.check("close_login from the game page changes nothing",
                res == "gs:close_login:ok" and gd.is_viewable(login) == lview and gd.is_viewable(game),
                "title %r" % res)

        # Full screen and back.
        placed = gd.geometry(game)
        res = r.call(game, "game.htm", "full_screen", gfocus)
        full = gd.wait_for(lambda: tuple(gd.geometry(game)) == (0, 0) + SCREEN, 4)
        t.check("full_screen covers the whole screen", full,
                "title %r geometry %s" % (res, gd.geometry(game)))
        r.call(game, "game.htm", "full_screen", r.game_focus(game))
        res = r.call(game, "game.htm", "set_window", r.game_focus(game))
        back = gd.wait_for(lambda: gd.geometry(game) == placed, 4)
        t.check("set_window restores the placement from before full screen", back,
                "title %r geometry %s want %s" % (res, gd.geometry(game), placed))

        # Window mode: the window button toggles a 1000 x 800 window, centred on the work area.
        gd.click(*r.button_centre(game, "game_winbtn_"))
        want = ((wa[2] - 1000) // 2 if wa[2] >= 1000 else -((1000 - wa[2]) // 2),
                (wa[3] - 800) // 2 if wa[3] >= 800 else -((800 - wa[3]) // 2), 1000, 800)
        ok = gd.wait_for(lambda: tuple(gd.geometry(game)) == want, 4)
        t.check("window mode gives a 1000x800 window", ok,
                "geometry %s want %s" % (gd.geometry(game), want))
        if ok:
            band_matches(t, r, game, "window")
            # Pressing the band drags the window; the top-left corner sizes it, and the
            # buttons follow the new right edge.
            g1 = gd.geometry(game)
            drag(g1[0] + 300, g1[1] + 15, 30, 20)
            t.check("dragging the band moves the game window",
                    gd.wait_for(lambda: gd.geometry(game) == (g1[0] + 30, g1[1] + 20, 1000, 800), 4),
                    "from %s to %s" % (g1, gd.geometry(game)))
            g1 = gd.geometry(game)
            drag(g1[0] + 50, g1[1] + 10, -60, -40)
            resized = gd.wait_for(lambda: gd.geometry(game)[2] > 1000 and
                                  gd.geometry(game)[0] + gd.geometry(game)[2] == g1[0] + g1[2], 4)
            t.check("the top-left corner sizes the game window", resized,
                    "from %s to %s" % (g1, gd.geometry(game)))
            if resized:
                band_matches(t, r, game, "resized")
        # A double-click on the band toggles back.
        g2 = gd.geometry(game)
        gd.click(g2[0] + 300, g2[1] + 15, repeat=2)
        t.check("double-click on the band toggles the window mode",
                gd.wait_for(lambda: tuple(gd.geometry(game)) == wa, 4),
                "geometry %s" % (gd.geometry(game),))
        time.sleep(0.5)

        # Minimise, then back as a task bar would bring it.
        gd.click(*r.button_centre(game, "game_minibtn_"))
        t.check("game minimise button hides the window",
                gd.wait_for(lambda: not gd.is_viewable(game), 4), "still viewable")
        gd.run("xdotool", "windowactivate", game)
        gd.wait_for(lambda: gd.is_viewable(game), 4)
        time.sleep(0.5)

        # Refresh button and F5 reload the game page.
        n0 = gd.title(game)
        gd.click(*r.button_centre(game, "game_refreshbtn_"))
        t.check("refresh button reloads the game page", gd.wait_title(game, "gs:load:2", 8),
                "title %r (was %r)" % (gd.title(game), n0))
        gd.click(*r.game_focus(game))
        gd.key("F5")
        t.check("F5 reloads the game page", gd.wait_title(game, "gs:load:3", 8),
                "title %r" % gd.title(game))
        gd.key("Escape")
        time.sleep(0.5)
        t.check("Esc is swallowed and the game window stays", gd.is_viewable(game) and not r.shell.exited(),
                "viewable=%s" % gd.is_viewable(game))
        # Inside the game window the right button is the left one: on a band button it clicks.
        gd.click(*r.button_centre(game, "game_refreshbtn_"), button=3)
        t.check("right-click on the refresh button reloads the game page", gd.wait_title(game, "gs:load:4", 8),
                "title %r" % gd.title(game))

        # Clear cache: question, Cancel; question, OK, then the completion message.
        gd.click(*r.button_centre(game, "game_cachebtn_"))
        box = r.message()
        t.check("clear cache asks first (caption 提示)", box is not None and gd.title(box) == "提示",
                "dialog %r" % (gd.title(box) if box else None))
        if box:
            gd.key("Escape")
            time.sleep(1.0)
            t.check("Cancel clears nothing and says nothing", not r.shell.windows("message"),
                    "a message is still shown")
        gd.click(*r.button_centre(game, "game_cachebtn_"))
        box = r.message()
        done = None
        if box:
            gd.key("Return")
            done = gd.wait_for(lambda: [w for w in r.shell.windows("message") if gd.title(w) == "Done"], 8)
        t.check("OK clears the cache and reports it (caption Done)", bool(done),
                "messages %s" % [gd.title(w) for w in r.shell.windows("message")])
        if done:
            gd.key("Return")
            gd.wait_for(lambda: not r.shell.windows("message"), 4)
        res = r.call(game, "game.htm", "clear_cache", r.game_focus(game))
        time.sleep(1.0)
        t.check("clear_cache from the page asks nothing", res == "gs:clear_cache:ok" and not r.shell.windows("message"),
                "title %r" % res)

        # Link buttons open their addresses with the desktop's default handler.
        for b in ("service", "forum"):
            url = r.cfg.get("game_%sbtn_url" % b, "")
            gd.click(*r.button_centre(game, "game_%sbtn_" % b))
            seen = gd.wait_for(lambda: url in read_lines(links), 6)
            t.check("%s button opens %s with the default handler" % (b, url), bool(seen) and url,
                    "recorded %s" % read_lines(links))

        # Tray button, tray icon double-click, F4 twice.
        tip = r.cfg.get("game_traybtn_tips", "")
        gd.click(*r.button_centre(game, "game_traybtn_"))
        t.check("tray button hides the game window", gd.wait_for(lambda: not gd.is_viewable(game), 4),
                "still viewable")
        icon = tray_icon(r, session)
        t.check("tray icon appears in the tray with the configured tip", icon is not None,
                "icons %s" % [(w, gd.title(w)) for w in r.shell.windows()])
        if icon:
            t.check("tray icon's tip text", gd.title(icon) == tip, "%r want %r" % (gd.title(icon), tip))
            ig = gd.geometry(icon)
            gd.click(ig[0] + ig[2] // 2, ig[1] + ig[3] // 2, repeat=2)
            t.check("double-click on the tray icon shows the game window",
                    gd.wait_for(lambda: gd.is_viewable(game), 4), "still hidden")
        time.sleep(0.5)
        gd.key("F4")
        t.check("F4 hides the game window", gd.wait_for(lambda: not gd.is_viewable(game), 4), "still viewable")
        gd.key("F4")
        t.check("F4 again shows it", gd.wait_for(lambda: gd.is_viewable(game), 4), "still hidden")
        time.sleep(0.5)

        # Close: Cancel keeps it, OK ends the process with code 0.
        gd.click(*r.button_centre(game, "game_closebtn_"))
        box = r.message()
        t.check("game close asks first (caption 提示)", box is not None and gd.title(box) == "提示",
                "dialog %r" % (gd.title(box) if box else None))
        if box:
            gd.key("Escape")
            time.sleep(0.8)
        t.check("Cancel keeps the game window", not r.shell.exited() and gd.is_viewable(game),
                "exited=%s" % r.shell.exited())
        gd.click(*r.button_centre(game, "game_closebtn_"))
        if r.message():
            gd.key("Return")
        code = r.shell.wait_exit(10)
        t.check("OK ends the process with exit code 0", code == 0, "exit code %r" % code)
    finally:
        r.stop()


def drag(x, y, dx, dy):
    gd.run("xdotool", "mousemove", str(x), str(y))
    time.sleep(0.3)
    gd.run("xdotool", "mousedown", "1")
    for i in range(1, 11):
        gd.run("xdotool", "mousemove", str(x + dx * i // 10), str(y + dy * i // 10))
        time.sleep(0.05)
    time.sleep(0.2)
    gd.run("xdotool", "mouseup", "1")
    time.sleep(0.3)


def tray_icon(r, session):
    tray = session.tray_window()
    if not tray:
        return None
    def find():
        for w in r.shell.windows():
            x, y, w_, h = gd.geometry(w)
            if y >= session.work_area()[3] and w_ <= 64 and h <= 64:
                return w
        return None
    return gd.wait_for(find, 5)


def game_from_login(t, r):
    login = r.shell.window("login", timeout=25)
    if not login or not gd.wait_title(login, "gs:load:1", 20):
        t.check("login page ready", False, "no login page")
        return None
    time.sleep(0.5)
    r.call(login, "index.htm", "show_game", r.login_focus(login))
    game = r.shell.window("game", timeout=20)
    if game:
        gd.wait_title(game, "gs:load:1", 20)
        time.sleep(0.8)
    return game


def game_to_tray(t, r, what):
    """Opens the game window from the login page and hides it with its tray button; None
    (after a failed check named `what`) when no game window opened."""
    game = game_from_login(t, r)
    if not t.check(what, game is not None, "no game window"):
        return None
    gd.click(*r.button_centre(game, "game_traybtn_"))
    gd.wait_for(lambda: not gd.is_viewable(game), 4)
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
        time.sleep(1.0)
        shot = gd.Shot(os.path.join(t.work, "tray-menu.png"))
        menu = [w for w in gd.run("xdotool", "search", "--onlyvisible", "--pid", str(r.shell.proc.pid)).split()
                if w not in before]
        t.check("right-click on the tray icon opens its menu", bool(menu), "no new window", shot)
        # The first item, "关闭", ends the game at once, without a question.
        gd.key("Down", "Return")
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
        time.sleep(3)   # what the hiding itself set off settles
        pid = r.shell.proc.pid
        before = gui_thread_switches(pid)
        time.sleep(10)
        woke = gui_thread_switches(pid) - before
        # A picture that kept its frame timer would wake the thread at least ten times here.
        t.check("in the tray the hidden animated picture wakes nobody (10 s)", woke <= 3,
                "%d wake-ups" % woke)
    finally:
        r.stop()


def scenario_login_close(t, session, exe, source, env):
    r = Run(t, session, exe, source, env, "login-close")
    try:
        login = r.shell.window("login", timeout=25)
        if not t.check("login window (close run)", login is not None, "none"):
            return
        gd.wait_title(login, "gs:load:1", 20)
        time.sleep(0.5)
        gd.click(*r.login_button_centre(login, "login_closebtn_"))
        if r.message():
            gd.key("Return")
        code = r.shell.wait_exit(10)
        t.check("login close answered OK ends the process with code 0", code == 0,
                "exit code %r" % code)
    finally:
        r.stop()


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


def landing_server(port=65500):
    """A local web server on the table's port whose every page is titled gs:landed, so a
    navigation that does not hand over is seen to arrive. None when the port is taken."""
    import http.server
    import threading

    class Landed(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            body = b"<!DOCTYPE html><title>gs:landed</title><p>landed</p>"
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Landed)
    except OSError:
        return None
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def scenario_handover_table(t, session, exe, source, env, launched):
    """The shared hand-over table on the address exactly as WebKit reports it: a page arms
    the rule when the row says so (a backslash in its own fragment), then goes to the row's
    address; the client's record or the landed page tells what the shell did."""
    import json
    cases = gd.load_handover_cases()
    server = landing_server()
    if not t.check("hand-over table: the landing server has its port", server is not None, "port 65500 taken"):
        return
    try:
        for c in cases:
            page = ("<!DOCTYPE html><html><head><meta charset='utf-8'><title>gs:handover:start</title></head>"
                    "<body><script>\nvar go = function () { location.href = %s; };\n"
                    "window.onload = function () {\n"
                    "  if (%s) { window.onhashchange = function () { setTimeout(go, 0); };"
                    " location.hash = 'web\\\\main'; } else { go(); }\n};\n"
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
        login = r.shell.window("login", timeout=25)
        if not t.check("without login_bg the login window still opens", login is not None, "none"):
            return
        hidden = gd.wait_for(lambda: not gd.is_viewable(login), 15)
        t.check("close_login minimises the plain login window", hidden, "never hidden")
        done = gd.wait_for(lambda: gd.title(login) if gd.title(login) != "gs:hostile:start" else None, 30)
        t.check("a page calling methods wrongly and in loops gets errors and the shell runs on",
                done == "gs:hostile:done" and not r.shell.exited(), "title %r" % gd.title(login))
        t.check("show_login brings the login window back",
                gd.wait_for(lambda: gd.is_viewable(login), 5), "still hidden")
        time.sleep(0.5)
        g = gd.geometry(login)
        shot = gd.Shot(os.path.join(t.work, "plain-login.png"))
        corner = shot.pixel(g[0] + 1, g[1] + 1)
        t.check("the fallback login window is a plain rectangle",
                corner is not None and not gd.close_colour(corner, gd.hex_colour(ROOT_COLOUR), 8),
                "corner %s" % (corner,), shot)
        # show_game with an empty address opens the game window on the local page, with
        # the broken images left out.
        gd.press_page_button(r.page("hostile.htm"), "btn-show_game", r.login_focus(login))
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
        r.shell = gd.Shell(session, r.inst, env)
        login = r.shell.window("login", timeout=25)
        t.check("an empty config.xml still shows the login window with the local page",
                login is not None and gd.wait_title(login, "gs:load:", 20),
                "title %r" % (gd.title(login) if login else None))
    finally:
        r.stop()


def main():
    exe, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    source = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else gd.demo_source()
    os.makedirs(work, exist_ok=True)
    t = Results(work)
    if not os.access(exe, os.X_OK) or not source:
        t.check("shell and demo installation present", False, "exe %s, installation %s" % (exe, source))
        print("%d passed, %d failed" % (t.passed, t.failed))
        return 1
    env, links, launched = make_environment(work)
    session = gd.XSession(size=SCREEN, root_colour=ROOT_COLOUR).start()
    try:
        for scenario in (lambda: scenario_main(t, session, exe, source, env, links),
                         lambda: scenario_tray_menu(t, session, exe, source, env),
                         lambda: scenario_idle_tray(t, session, exe, source, env),
                         lambda: scenario_login_close(t, session, exe, source, env),
                         lambda: scenario_client(t, session, exe, source, env, launched),
                         lambda: scenario_handover_table(t, session, exe, source, env, launched),
                         lambda: scenario_bad_input(t, session, exe, source, env)):
            try:
                scenario()
            except Exception as e:  # noqa: BLE001 - one broken scenario must not stop the rest
                t.check("scenario ran to its end", False, "%s: %s" % (type(e).__name__, e))
    finally:
        session.stop()
    print("%d passed, %d failed" % (t.passed, t.failed))
    return 0 if t.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
