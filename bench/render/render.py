"""Rendering bench: one canvas game scene (many moving sprites, on a 2D canvas and on WebGL)
in the game window of the Linux shell, in a bare WebKitGTK window and in chromium --app, all
with a page of the same size on private displays. The scene reports its own frames per
second and its page size in its title. A figure counts only when the page had the size asked
for. The table gives the frame rates, the CPU time each program (with the X server) spent per
frame, and the shell's ratios against the others, per round and as medians.

    render.py BUILD_DIR WORK_DIR ROUNDS
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests"))
import harness as gd  # noqa: E402

PAGE = (1280, 745)          # the page area of every program
QUERY = "?sprites=400&seconds=8&warmup=3"
# WebGL twice: as most games ask for it (antialiased, which the shell declines where the CPU
# draws GL and chromium grants), and asking for no antialiasing, the same work everywhere.
KINDS = ("2d", "webgl", "webgl-aa0")


HZ = os.sysconf("SC_CLK_TCK")


def usage(session_id, extra_pids):
    """CPU time used so far by every process of a session and by the given processes, and
    the page faults they took (a program that maps fresh memory for every frame shows it)."""
    seconds, faults = 0, 0
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[3]) == session_id or int(entry) in extra_pids:
            seconds += (int(fields[11]) + int(fields[12])) / HZ
            faults += int(fields[7]) + int(fields[9])
    return seconds, faults


def scene_titles():
    return [gd.title(w) for w in gd.run("xdotool", "search", "--name", "^(count|fps):").split()]


# The scene's background colours (2D tiles, WebGL clear colours): a page showing the scene
# shows them in much of its area.
SCENE_COLOURS = ((26, 42, 64), (34, 52, 78), (26, 41, 64), (26, 46, 64))


def scene_on_screen(session):
    """True when the screen shows the scene: a frame rate counts only for frames a player
    sees (a program may run the page's frames and never show them)."""
    try:
        raw = subprocess.run(["import", "-display", session.env["DISPLAY"], "-window", "root",
                              "-depth", "8", "rgb:-"], capture_output=True, timeout=30).stdout
    except (OSError, subprocess.TimeoutExpired):
        return False
    pixels = len(raw) // 3
    step = 97  # a sample spread over the screen
    seen = sum(1 for i in range(0, pixels, step)
               if any(all(abs(raw[3 * i + c] - colour[c]) <= 3 for c in range(3))
                      for colour in SCENE_COLOURS))
    return seen * step >= pixels // 4


def measure(argv, session, cwd=None, env=None, timeout=60):
    """Runs a program until a window of it shows the scene's result. Returns (fps, page size,
    CPU milliseconds and page faults per frame of the program's processes and the X server
    while counting, whether the scene was on the screen).
    The CPU figure depends less on what else the machine runs than the frame rate."""
    # The window tools ask the display named in the environment: this run's one.
    os.environ["DISPLAY"] = session.env["DISPLAY"]
    log = tempfile.TemporaryFile()
    p = gd.Shell(session, cwd, env, log=log, program=argv).proc
    server = {session.procs[0].pid}
    try:
        started = gd.wait_for(lambda: any(t.startswith(("count:", "fps:")) for t in scene_titles()),
                              timeout, 0.05)
        shown = bool(started) and scene_on_screen(session)
        (cpu0, faults0), t0 = usage(p.pid, server), time.monotonic()
        title = started and gd.wait_for(
            lambda: next((t for t in scene_titles() if t.startswith("fps:")), None), timeout, 0.05)
        (cpu1, faults1), t1 = usage(p.pid, server), time.monotonic()
    finally:
        gd.stop_group(p, 10)
    if not title:
        # What the program said, to tell a slow start from a crash.
        log.seek(0)
        tail = log.read().decode("utf-8", "replace").strip().splitlines()[-5:]
        print("  %s: no result in %d s%s" % (os.path.basename(argv[0]), timeout,
                                            "".join("\n    " + line for line in tail)), flush=True)
        return None, None, None, None, False
    parts = title.split(":")
    try:
        fps = float(parts[2])
    except ValueError:
        return None, parts[2], None, None, False
    size = parts[3] if len(parts) > 3 else "?"
    frames = fps * (t1 - t0)
    if frames <= 0:
        return fps, size, None, None, shown
    return fps, size, (cpu1 - cpu0) * 1000 / frames, (faults1 - faults0) / frames, shown


def main():
    build, work, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
    os.makedirs(work, exist_ok=True)
    inst = gd.stage(os.path.join(work, "stage"), os.path.join(build, "gameshell"))
    server = os.path.join(work, "stage", "server")
    shutil.copy2(os.path.join(HERE, "scene.htm"), server)
    scene = "file://" + os.path.join(server, "scene.htm") + QUERY
    home = os.path.join(work, "home")
    page_size = "%dx%d" % PAGE
    chrome = gd.chromium()
    # No window manager: the shell's game window fills the screen, so that screen is the page
    # plus the band. Chromium shows a bar above its page (its warning about --no-sandbox) and,
    # in a window as tall as the screen, sometimes not (a bigger page): it gets a taller
    # screen of its own.
    band = gd.layout(inst, PAGE[0], PAGE[1])["browser"].y  # the game window's band above its page
    session = gd.XSession(size=(PAGE[0], PAGE[1] + band), wm=False, tray=False).start()
    chrome_session = gd.XSession(size=(PAGE[0], PAGE[1] + 300), wm=False, tray=False).start() \
        if chrome else None
    names = ["game window", "bare WebKitGTK", "bare, no DMA-BUF"] + (["chromium --app"] if chrome else [])
    chrome_extra = 0   # chromium's bar above the page, learnt from the page size it gave
    table = {(n, k): [] for n in names for k in KINDS}
    cpu = {(n, k): [] for n in names for k in KINDS}
    faults = {(n, k): [] for n in names for k in KINDS}
    try:
        for r in range(rounds):
            for kind in KINDS:
                url = scene + "#" + kind
                with open(os.path.join(server, "launch.htm"), "w") as f:
                    f.write("<!DOCTYPE html><title>launch</title><script>window.onload=function()"
                            "{window.external.show_game(%r);};</script>" % url)
                gd.write_config(inst, {"login_url": "..\\server\\launch.htm"})
                bare = [os.path.join(build, "bench", "bench_bare_webkit"), url, page_size]

                def fresh_home():
                    # Nothing remembered from an earlier run (the shell's rendering fallback,
                    # chromium's window state).
                    shutil.rmtree(home, ignore_errors=True)
                    os.makedirs(home)
                    return {"HOME": home, "XDG_CACHE_HOME": os.path.join(home, ".cache"),
                            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
                            "XDG_CONFIG_HOME": os.path.join(home, ".config")}

                def chromium_argv():
                    # SwiftShader gives chromium WebGL without a GPU, as a player's machine
                    # without one would need. With its GPU compositing on that machine, its
                    # WebGL frames never reached the screen.
                    return [chrome, "--no-sandbox", "--no-first-run", "--enable-unsafe-swiftshader",
                            "--disable-gpu-compositing",
                            "--user-data-dir=" + os.path.join(home, "chromium"),
                            "--window-position=0,0",
                            "--window-size=%d,%d" % (PAGE[0], PAGE[1] + chrome_extra),
                            "--app=" + url]
                runs = [("game window", lambda: ["./gameshell"], inst, {}, session),
                        ("bare WebKitGTK", lambda: bare, None, {}, session),
                        ("bare, no DMA-BUF", lambda: bare, None,
                         {"WEBKIT_DISABLE_DMABUF_RENDERER": "1"}, session)]
                if chrome:
                    runs.append(("chromium --app", chromium_argv, None, {}, chrome_session))
                for name, argv, cwd, env, where in runs:
                    for attempt in range(3):
                        fps, size, ms, pf, shown = measure(argv(), where, cwd, dict(fresh_home(), **env))
                        if fps is None:
                            # A start that failed (seen: a display not yet taking clients) is
                            # tried again; its lines above say why.
                            continue
                        if size == page_size or name != "chromium --app" or "x" not in size:
                            break
                        # Its window size counts its bar: again with the page's size.
                        chrome_extra += PAGE[1] - int(size.split("x")[1])
                    ok = size == page_size and shown
                    table[(name, kind)].append(fps if ok else None)
                    cpu[(name, kind)].append(ms if ok else None)
                    faults[(name, kind)].append(pf if ok else None)
                    print("round %d %-9s %-16s %s fps, %s CPU ms/frame, %s page faults/frame (page %s%s%s)" % (
                        r + 1, kind, name, fps, "%.1f" % ms if ms else "-",
                        "%.0f" % pf if pf is not None else "-", size,
                        "" if size == page_size else ", not %s: not counted" % page_size,
                        "" if shown else ", scene not on the screen: not counted"), flush=True)
    finally:
        session.stop()
        if chrome_session:
            chrome_session.stop()

    def med(values):
        values = [v for v in values if v is not None]
        return statistics.median(values) if values else None

    print()
    print("load average at the end: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
    print("%-9s %-16s %8s %14s %18s" % ("scene", "program", "fps", "CPU ms/frame", "page faults/frame"))
    for kind in KINDS:
        for n in names:
            m, c, f = med(table[(n, kind)]), med(cpu[(n, kind)]), med(faults[(n, kind)])
            print("%-9s %-16s %8s %14s %18s" % (kind, n, "%.1f" % m if m else "-", "%.1f" % c if c else "-",
                                                "%.0f" % f if f is not None else "-"))
    print()
    for kind in KINDS:
        shell = table[("game window", kind)]
        for other in names[1:]:
            ratios = [a / b for a, b in zip(shell, table[(other, kind)]) if a and b]
            m = med(ratios)
            print("%-9s game window / %-16s %s" % (kind, other, "%.2fx" % m if m else "-"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
