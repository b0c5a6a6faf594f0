"""Rendering bench: one canvas game scene (many moving sprites, on a 2D canvas and on WebGL)
in the game window of the Linux shell, in a bare WebKitGTK window and in chromium --app, all
with a page of the same size on one private display. The scene reports its own frames per
second in its title; the table gives them and the shell's ratios against the others, per
round and as medians.

    render.py BUILD_DIR WORK_DIR ROUNDS
"""

import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
import gsdrive as gd  # noqa: E402

PAGE = (1280, 745)          # the page area of every program
BAND = 31                   # the game window's band above its page
QUERY = "?sprites=400&seconds=8&warmup=3"
KINDS = ("2d", "webgl")


def chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


def measure(argv, session, cwd=None, env=None, timeout=60):
    """Runs a program until a window of it shows the scene's result; returns (fps, size)."""
    log = tempfile.TemporaryFile()
    p = subprocess.Popen(argv, cwd=cwd, env=dict(session.env, **(env or {})), stdout=log,
                         stderr=log, start_new_session=True)
    try:
        def result():
            for w in gd.run("xdotool", "search", "--name", "^fps:").split():
                t = gd.title(w)
                if t.startswith("fps:"):
                    return t
            return None
        title = gd.wait_for(result, timeout, 0.5)
    finally:
        try:
            os.killpg(p.pid, signal.SIGTERM)
            p.wait(timeout=10)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            os.killpg(p.pid, signal.SIGKILL)
            p.wait()
    if not title:
        return None, None
    parts = title.split(":")
    try:
        return float(parts[2]), parts[3] if len(parts) > 3 else "?"
    except ValueError:
        return None, parts[2]


def main():
    build, work, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
    os.makedirs(work, exist_ok=True)
    inst = gd.stage(os.path.join(work, "stage"), os.path.join(build, "gameshell"))
    server = os.path.join(work, "stage", "server")
    shutil.copy2(os.path.join(HERE, "scene.htm"), server)
    scene = "file://" + os.path.join(server, "scene.htm") + QUERY
    home = os.path.join(work, "home")
    chrome = chromium()
    # No window manager: the shell's game window fills the screen, so the screen is the
    # page plus the band.
    session = gd.XSession(size=(PAGE[0], PAGE[1] + BAND), wm=False, tray=False).start()
    names = ["game window", "bare WebKitGTK", "bare, no DMA-BUF"] + (["chromium --app"] if chrome else [])
    chrome_extra = 0   # chromium's own title bar, found on its first run
    table = {(n, k): [] for n in names for k in KINDS}
    sizes = {}
    try:
        for r in range(rounds):
            for kind in KINDS:
                url = scene + "#" + kind
                with open(os.path.join(server, "launch.htm"), "w") as f:
                    f.write("<!DOCTYPE html><title>launch</title><script>window.onload=function()"
                            "{window.external.show_game(%r);};</script>" % url)
                gd.write_config(inst, {"login_url": "..\\server\\launch.htm"})
                shutil.rmtree(home, ignore_errors=True)
                os.makedirs(home)
                xdg = {"HOME": home, "XDG_CACHE_HOME": os.path.join(home, ".cache"),
                       "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
                       "XDG_CONFIG_HOME": os.path.join(home, ".config")}
                bare = [os.path.join(build, "bench", "bench_bare_webkit"), url, "%dx%d" % PAGE]
                runs = [("game window", lambda: ["./gameshell"], inst, xdg),
                        ("bare WebKitGTK", lambda: bare, None, xdg),
                        ("bare, no DMA-BUF", lambda: bare, None,
                         dict(xdg, WEBKIT_DISABLE_DMABUF_RENDERER="1"))]
                if chrome:
                    profile = tempfile.mkdtemp(prefix="gs-render-chromium-")
                    # SwiftShader gives chromium WebGL without a GPU, as a player's machine
                    # without one would need.
                    runs.append(("chromium --app", lambda: [
                        chrome, "--no-sandbox", "--no-first-run", "--enable-unsafe-swiftshader",
                        "--user-data-dir=" + profile, "--window-position=0,0",
                        "--window-size=%d,%d" % (PAGE[0], PAGE[1] + chrome_extra),
                        "--app=" + url], None, xdg))
                for name, argv, cwd, env in runs:
                    fps, size = measure(argv(), session, cwd, env)
                    if name == "chromium --app" and size and "x" in size and not chrome_extra:
                        # Its window size counts its title bar: once more with the page's size.
                        chrome_extra = PAGE[1] - int(size.split("x")[1])
                        if chrome_extra:
                            fps, size = measure(argv(), session, cwd, env)
                    table[(name, kind)].append(fps)
                    sizes[(name, kind)] = size
                    print("round %d %-6s %-16s %s fps (page %s)" % (r + 1, kind, name, fps, size),
                          flush=True)
                if chrome:
                    shutil.rmtree(profile, ignore_errors=True)
    finally:
        session.stop()

    def med(values):
        values = [v for v in values if v]
        return statistics.median(values) if values else None

    print()
    print("%-6s %-16s %8s" % ("scene", "program", "fps"))
    for kind in KINDS:
        for n in names:
            m = med(table[(n, kind)])
            print("%-6s %-16s %8s" % (kind, n, "%.1f" % m if m else "-"))
    print()
    for kind in KINDS:
        shell = table[("game window", kind)]
        for other in names[1:]:
            ratios = [a / b for a, b in zip(shell, table[(other, kind)]) if a and b]
            m = med(ratios)
            print("%-6s game window / %-16s %s" % (kind, other, "%.2fx" % m if m else "-"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
