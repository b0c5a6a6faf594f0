"""A guided look at the product without a display: the shell on the demo installation in a
private X display, the login page's show_game pressed, and a screenshot of each window.

    tour.py EXE STAGE_DIR SHOTS_DIR [INSTALLATION]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import harness as gd  # noqa: E402


def main():
    exe, stage_dir, shots = sys.argv[1:4]
    source = sys.argv[4] if len(sys.argv) > 4 else None
    os.makedirs(shots, exist_ok=True)
    inst = gd.stage(stage_dir, exe, source)
    page = os.path.join(stage_dir, "server", "index.htm")
    session = gd.XSession().start()
    shell = None
    try:
        shell = gd.Shell(session, inst)
        login = shell.window("login", timeout=20)
        if not login:
            print("tour: the login window did not appear (see %s)" % os.path.join(stage_dir, "shell.log"))
            return 1
        # The demo pages report their load in the title; the picture is taken once the page
        # has painted (two screenshots in a row alike).
        gd.wait_title(login, "gs:load:1", timeout=15)
        gd.wait_screen_still()
        box = gd.geometry(login)
        shot = gd.Shot(os.path.join(shots, "screen-login.png"))
        login_png = shot.crop(box, os.path.join(shots, "login.png"))
        page_box = gd.layout(inst, max(box[2], 1))["login_browserctrl"]
        bx, by = box[0] + page_box.x, box[1] + page_box.y
        print("login window: %s" % login_png)
        try:
            gd.tab_index(page, "btn-show_game")
        except (OSError, ValueError):
            print("tour: the login page has no show_game button; no game window to show")
            return 0
        gd.press_page_button(page, "btn-show_game", (bx + 4, by + 4), login)
        game = shell.window("game", timeout=20)
        if not game:
            print("tour: the game window did not appear")
            return 1
        gd.wait_title(game, "gs:load", timeout=15)
        gd.wait_screen_still()  # the band and the page painted
        shot = gd.Shot(os.path.join(shots, "screen-game.png"))
        game_png = shot.crop(gd.geometry(game), os.path.join(shots, "game.png"))
        print("game window:  %s" % game_png)
        print("whole screen: %s" % shot.path)
        return 0
    finally:
        if shell:
            shell.stop()
        session.stop()


if __name__ == "__main__":
    sys.exit(main())
