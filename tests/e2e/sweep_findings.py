"""Faults the sweep found in the Linux shell, each checked on the real engine and display:
where the engine keeps website data, what window.external exposes and whether a page can get
past it to the shell's channel, band double-clicks under a window manager, and set_window
right after full_screen.

    sweep_findings.py EXE WORK_DIR
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import harness as gd  # noqa: E402
import shellcheck as sc  # noqa: E402

SCREEN = (1280, 1024)
NINE = sorted(["home", "set_name", "show_game", "close_login", "show_login", "clear_cache",
               "full_screen", "set_window", "get_mini_ver"])


def files_under(folder):
    out = []
    for base, _, names in os.walk(folder):
        out.extend(os.path.relpath(os.path.join(base, n), folder) for n in names)
    return sorted(out)


def facts(title):
    return dict(part.split("=", 1) for part in title[len("gs:probe:"):].split(";") if "=" in part)


def main():
    exe, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(work, exist_ok=True)
    t = gd.Results(work)
    env = sc.desktop(os.path.join(work, "desktop"))
    session = gd.XSession(size=SCREEN).start()
    r = None
    try:
        r = sc.ShellRun(session, exe, work, "findings", env,
                        config={"login_url": "..\\server\\probe.htm"},
                        pages=("probe.htm", "rounds.htm"))
        login = r.shell.window("login", timeout=25)
        if not t.check("login window with the probe page", login is not None, "no login window"):
            return t.total()
        probe = gd.wait_for(lambda: gd.title(login) if ";storage=" in gd.title(login) else None, 25)
        f = facts(probe or "")

        # window.external: the nine methods as its own properties, no prototype behind them.
        t.check("window.external has exactly the nine methods and nothing inherited",
                f.get("names") == ",".join(NINE) and f.get("proto") == "true"
                and f.get("inherited") == "false" and f.get("kept") == "true",
                "page saw %r" % probe)
        # A page that posts to the channel by its name (here and from a frame of its own),
        # redefines window.external or spies on the bridge's calls opens no game window.
        stray = r.shell.window("game", timeout=4)
        t.check("a page cannot reach the shell's channel around window.external",
                probe and stray is None,
                "found %r, game window %s" % (f.get("reached"), stray))

        # Website data (local storage, IndexedDB) goes under the cache folder.
        data_home = env["XDG_DATA_HOME"]
        cache = os.path.join(env["XDG_CACHE_HOME"], "gameshell")
        stored = gd.wait_for(lambda: [p for p in files_under(cache)
                                      if "localstorage" in p.lower() or "indexeddb" in p.lower()], 10)
        t.check("website data is written under the cache folder and nothing under the data folder",
                f.get("storage") == "ok" and stored and not files_under(data_home),
                "storage %r; under the cache: %s; under %s: %s" % (
                    f.get("storage"), (stored or [])[:3], data_home, files_under(data_home)[:5]))

        # The bridge still works for the page that tampered with it.
        gd.click(*gd.geometry(login)[:2])
        g = gd.geometry(login)
        page = r.login_placed("login_browserctrl")
        fx = g[0] + page.x + 8
        fy = g[1] + page.y + 8
        gd.press_page_button(os.path.join(r.dir, "server", "probe.htm"), "btn-show_game", (fx + 200, fy + 60))
        game = r.shell.window("game", timeout=20)
        if not t.check("show_game still works from that page", game is not None, "no game window"):
            return t.total()
        gd.wait_title(game, "gs:rounds:ready", 20)
        wa = session.work_area()
        gd.wait_for(lambda: tuple(gd.geometry(game)) == wa, 6)

        # Band double-clicks: each one toggles the window mode, none is taken by a move.
        toggled = 0
        tries = 12
        for i in range(tries):
            before = tuple(gd.geometry(game))
            bx = before[0] + 400 + 7 * i
            by = before[1] + 14
            gd.move(bx, by)
            # Quick double-clicks, as players make them (the desktop allows 400 ms).
            gd.run("xdotool", "click", "--repeat", "2", "--delay", str((20, 60, 120)[i % 3]), "1")
            if gd.wait_for(lambda: tuple(gd.geometry(game)) != before and
                           gd.geometry(game)[2] in (1000, wa[2]), 3):
                toggled += 1
            # Two double-clicks are told apart by a pause longer than the desktop's 400 ms:
            # the pause is part of the gesture.
            time.sleep(0.45)
        t.check("every band double-click toggles the window mode (%d tries)" % tries,
                toggled == tries, "%d of %d toggled" % (toggled, tries))
        # The rest in window mode, where the window manager does move the window.
        if gd.geometry(game)[2] != 1000:
            gd.run("xdotool", "mousemove", str(gd.geometry(game)[0] + 400), str(gd.geometry(game)[1] + 14))
            gd.run("xdotool", "click", "--repeat", "2", "--delay", "90", "1")
            gd.wait_for(lambda: gd.geometry(game)[2] == 1000, 3)
        # A press whose pointer moves by less than a few pixels (a hand between the two
        # clicks of a double-click) starts no window-manager move: the window stays put.
        g0 = tuple(gd.geometry(game))
        gd.move(g0[0] + 450, g0[1] + 14)
        gd.run("xdotool", "mousedown", "1")
        gd.move(g0[0] + 452, g0[1] + 15)
        gd.run("xdotool", "mouseup", "1")
        # The window must stay: the time it stays put is what is checked.
        t.check("a band press with a 2-pixel slip does not move the window",
                gd.holds(lambda: tuple(gd.geometry(game)) == g0, 1.0), "from %s to %s" % (g0, gd.geometry(game)))
        # A press that moves does drag the band.
        g1 = tuple(gd.geometry(game))
        sx, sy = g1[0] + 420, g1[1] + 14
        gd.drag(sx, sy, 40, 30, lambda: tuple(gd.geometry(game)) == (g1[0] + 40, g1[1] + 30, 1000, 800))
        t.check("pressing the band and moving drags the window by the same amount",
                gd.wait_for(lambda: tuple(gd.geometry(game)) == (g1[0] + 40, g1[1] + 30, 1000, 800), 10),
                "from %s to %s" % (g1, gd.geometry(game)))

        # set_window right after full_screen, a hundred times.
        placed = tuple(gd.wait_still(lambda: gd.geometry(game), 10))
        gd.click(*gd.placed(r.inst, placed, "browser").centre)
        gd.key("r")
        done = gd.wait_for(lambda: gd.title(game) if gd.title(game).startswith("gs:rounds:done") else None, 240, 0.5)
        settled = gd.wait_for(lambda: tuple(gd.geometry(game)) == placed, 4)
        t.check("100 rounds of full_screen then set_window: the placement comes back every time",
                done is not None and done.startswith("gs:rounds:done:bad=0:") and settled,
                "page %r, geometry %s want %s" % (done or gd.title(game), gd.geometry(game), placed))
    finally:
        if r:
            r.stop()
        session.stop()
    return t.total()


if __name__ == "__main__":
    sys.exit(main())
