"""Soak of the Linux shell: one process switched login -> game -> tray -> full screen -> window
mode over and over for a given time, with the animated picture (data\\anim.gif) in the game
window. Prints the memory of the process tree (PSS and RSS) at the start, after the first round
and at the end, with the growth, and the GUI thread's wake-ups per second while idle: with the
picture animating, with the game window in the tray, and in a second run with a still picture.
Nothing is asserted; the figures are printed against the goals (growth under 5 %, no wake-ups
outside animation).

    soak.py EXE WORK SECONDS
"""

import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
import gsdrive as gd  # noqa: E402

SCREEN = (1280, 1024)
IDLE_SECONDS = 30

LOGIN_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>soak:login</title></head>
<body style="background:#203050;color:#fff"><p>soak login page</p>
<script>
// g: open (or, once it runs, ask again for) the game window.
document.onkeydown = function (e) {
  if (e.key === 'g') window.external.show_game('..\\\\server\\\\soak-game.htm');
};
window.external.show_game('..\\\\server\\\\soak-game.htm');
</script></body></html>
"""

GAME_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>soak:game:0</title></head>
<body style="background:#305020;color:#fff"><p>soak game page</p><div id="n"></div>
<script>
// f: full screen, w: back to the window, n: a new title for the band. No timers: the page
// itself never wakes the shell.
var n = 0;
document.onkeydown = function (e) {
  if (e.key === 'f') window.external.full_screen();
  if (e.key === 'w') window.external.set_window();
  if (e.key === 'n') { n++; window.external.set_name('soak ' + n); document.title = 'soak:game:' + n; }
};
</script></body></html>
"""


# --- measurements ---------------------------------------------------------------------------

def tree(pid):
    """The process and all its descendants."""
    children = {}
    for d in os.listdir("/proc"):
        if not d.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % d) as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(ppid, []).append(int(d))
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def memory(pid):
    """(PSS, RSS, USS) in KiB of the process tree, the number of processes, and PSS by program.
    PSS shares pages among every process that maps them, other users' included, so on a
    shared machine it moves with them; USS (pages of the tree's own) does not."""
    pss = rss = uss = 0
    procs = tree(pid)
    by_name = {}
    for p in procs:
        try:
            with open("/proc/%d/smaps_rollup" % p) as f:
                text = f.read()
            with open("/proc/%d/comm" % p) as f:
                name = f.read().strip()
        except OSError:
            continue
        m = re.search(r"^Pss:\s+(\d+)", text, re.M)
        v = int(m.group(1)) if m else 0
        pss += v
        by_name[name] = by_name.get(name, 0) + v
        m = re.search(r"^Rss:\s+(\d+)", text, re.M)
        rss += int(m.group(1)) if m else 0
        uss += sum(int(v) for v in re.findall(r"^Private_(?:Clean|Dirty):\s+(\d+)", text, re.M))
    return pss, rss, len(procs), by_name, uss


def by_program(m):
    return ", ".join("%s %s" % (n, kib(v)) for n, v in sorted(m[3].items(), key=lambda x: -x[1]))


def switches(pid):
    """Context switches of the GUI thread (the main thread: task id = process id)."""
    with open("/proc/%d/task/%d/status" % (pid, pid)) as f:
        text = f.read()
    v = int(re.search(r"^voluntary_ctxt_switches:\s+(\d+)", text, re.M).group(1))
    n = int(re.search(r"^nonvoluntary_ctxt_switches:\s+(\d+)", text, re.M).group(1))
    return v, n


def wakeups(pid, seconds):
    """Voluntary context switches per second of the GUI thread: each one is the thread going
    back to sleep after something woke it."""
    gd.run("xdotool", "mousemove", "640", "1010")   # the pointer on the tray's free part
    time.sleep(5)
    v0, n0 = switches(pid)
    time.sleep(seconds)
    v1, n1 = switches(pid)
    return (v1 - v0) / seconds, (n1 - n0) / seconds


def gif_rate(path):
    """Frames per second of a GIF's loop, from its delays (hundredths; below 5 reads as 10)."""
    out = gd.run("identify", "-format", "%T ", path).split()
    delays = [int(d) if int(d) >= 5 else 10 for d in out if d.isdigit()]
    return len(delays) / (sum(delays) / 100.0) if delays else 0.0


# --- the shell --------------------------------------------------------------------------------

def start(work, exe, name, picture):
    folder = os.path.join(work, name)
    inst = gd.stage(folder, exe)
    server = os.path.join(folder, "server")
    with open(os.path.join(server, "soak.htm"), "w") as f:
        f.write(LOGIN_PAGE)
    with open(os.path.join(server, "soak-game.htm"), "w") as f:
        f.write(GAME_PAGE)
    gd.write_config(inst, {"login_url": "..\\server\\soak.htm", "game_gamepic_normal": picture})
    home = os.path.join(folder, "home")
    env = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
           "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
           "XDG_CACHE_HOME": os.path.join(home, ".cache")}
    os.makedirs(home, exist_ok=True)
    return inst, env


class Driver:
    def __init__(self, session, shell, inst):
        self.session, self.shell = session, shell
        self.inst = inst
        self.login = shell.window("login", timeout=30)
        self.game = shell.window("game", timeout=30) if self.login else None
        if self.game:
            gd.wait_title(self.game, "soak:game:", 30)
            gd.wait_screen_still()

    def placed(self, window, name):
        """Where the shell puts an element, in screen coordinates (gameshell-check --print-layout)."""
        g = gd.geometry(window)
        p = gd.layout(self.inst, max(g[2], 1))[name]
        return g[0] + p.x, g[1] + p.y, p.w, p.h

    def button(self, name):
        x, y, w, h = self.placed(self.game, name + "btn")
        return (x + w // 2, y + h // 2)

    def page_focus(self):
        g = gd.geometry(self.game)
        gd.click(g[0] + 40, g[1] + 31 + 40)
        gd.wait_focus(self.game)

    def tray_icon(self):
        bottom = self.session.work_area()[3]

        def find():
            for w in self.shell.windows():
                x, y, w_, h = gd.geometry(w)
                if y >= bottom and w_ <= 64 and h <= 64:
                    return w
            return None
        return gd.wait_for(find, 5)

    def until(self, what, fn, timeout=10):
        if not gd.wait_for(fn, timeout):
            raise RuntimeError("soak step did not happen: " + what)

    def round(self, n):
        game, login = self.game, self.login
        full = tuple(gd.geometry(game))
        # login: the login window forward, its page asks for the game window again (the
        # running one answers), then the game window forward.
        gd.activate(login)
        x, y, _, _ = self.placed(login, "login_browserctrl")
        gd.click(x + 10, y + 10)
        gd.wait_focus(login)
        gd.key("g")
        gd.run("xdotool", "windowactivate", game)
        self.until("game window forward", lambda: gd.is_viewable(game) and gd.focused() == str(game))
        # game: a new title through the page.
        self.page_focus()
        gd.key("n")
        self.until("title %d" % n, lambda: gd.title(game) == "soak:game:%d" % n)
        # tray: the tray button, a double-click on the icon; F4 twice.
        gd.click(*self.button("tray"))
        self.until("hidden to the tray", lambda: not gd.is_viewable(game))
        icon = self.tray_icon()
        if not icon:
            raise RuntimeError("soak step did not happen: tray icon")
        ig = gd.geometry(icon)
        gd.click(ig[0] + ig[2] // 2, ig[1] + ig[3] // 2, repeat=2)
        self.until("shown from the tray icon", lambda: gd.is_viewable(game))
        gd.key("F4")
        self.until("hidden with F4", lambda: not gd.is_viewable(game))
        gd.key("F4")
        self.until("shown with F4", lambda: gd.is_viewable(game))
        # full screen and back, from the page.
        self.page_focus()
        gd.key("f")
        self.until("full screen", lambda: tuple(gd.geometry(game)) == (0, 0) + SCREEN)
        gd.key("w")
        self.until("back from full screen", lambda: tuple(gd.geometry(game)) == full)
        # window mode and back, with the window-mode button (clicked once the band has
        # stopped changing after the last size change).
        gd.wait_screen_still()
        gd.click(*self.button("win"))
        self.until("window mode", lambda: tuple(gd.geometry(game)[2:]) == (1000, 800))
        gd.wait_screen_still()
        gd.click(*self.button("win"))
        self.until("full window", lambda: tuple(gd.geometry(game)) == full)


def kib(v):
    return "%.1f MiB" % (v / 1024.0)


def main():
    exe, work, seconds = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), float(sys.argv[3])
    if os.path.exists(work):
        shutil.rmtree(work)
    os.makedirs(work)
    source = gd.demo_source()
    anim = os.path.join(source, "install", "data", "anim.gif")
    session = gd.XSession(size=SCREEN).start()
    try:
        # --- the soak, with the animated picture -------------------------------------------
        inst, env = start(work, exe, "soak", "anim.gif")
        shell = gd.Shell(session, inst, env)
        pid = shell.proc.pid
        try:
            d = Driver(session, shell, inst)
            if not d.game:
                print("the game window did not open")
                return 1
            time.sleep(3)
            m_start = memory(pid)
            print("start:        PSS %s  RSS %s  USS %s  (%d processes: %s)" % (
                kib(m_start[0]), kib(m_start[1]), kib(m_start[4]), m_start[2], by_program(m_start)), flush=True)
            rate = gif_rate(anim)
            anim_v, anim_n = wakeups(pid, IDLE_SECONDS)
            d.round(1)
            time.sleep(3)
            m_warm = memory(pid)
            print("after round 1: PSS %s  RSS %s  USS %s  (%s)" % (
                kib(m_warm[0]), kib(m_warm[1]), kib(m_warm[4]), by_program(m_warm)), flush=True)
            rounds, t0 = 1, time.time()
            while time.time() - t0 < seconds:
                rounds += 1
                d.round(rounds)
                if rounds % 10 == 0:
                    m = memory(pid)
                    print("  round %d (%.0f s): PSS %s  RSS %s  USS %s" % (
                        rounds, time.time() - t0, kib(m[0]), kib(m[1]), kib(m[4])), flush=True)
            elapsed = time.time() - t0
            time.sleep(5)
            m_end = memory(pid)
            print("end:          PSS %s  RSS %s  USS %s  (%d processes: %s) after %d rounds in %.0f s" % (
                kib(m_end[0]), kib(m_end[1]), kib(m_end[4]), m_end[2], by_program(m_end), rounds, elapsed))
            for label, base in (("from start", m_start), ("from round 1", m_warm)):
                print("growth %-13s PSS %+.1f %%  RSS %+.1f %%  USS %+.1f %%   (goal: under 5 %%)" % (
                    label, 100.0 * (m_end[0] - base[0]) / base[0], 100.0 * (m_end[1] - base[1]) / base[1],
                    100.0 * (m_end[4] - base[4]) / base[4]))
            # Idle with the game window in the tray (the picture keeps its animation).
            gd.key("F4")
            gd.wait_for(lambda: not gd.is_viewable(d.game), 10)
            tray_v, tray_n = wakeups(pid, IDLE_SECONDS)
            gd.key("F4")
            gd.wait_for(lambda: gd.is_viewable(d.game), 10)
            end_v, end_n = wakeups(pid, IDLE_SECONDS)
        finally:
            shell.stop()
        # --- a still picture: nothing animates ----------------------------------------------
        inst, env = start(work, exe, "still", "corner.bmp")
        shell = gd.Shell(session, inst, env)
        try:
            d = Driver(session, shell, inst)
            time.sleep(3)
            still_v, still_n = wakeups(shell.proc.pid, IDLE_SECONDS)
            gd.activate(d.login)
            login_v, login_n = wakeups(shell.proc.pid, IDLE_SECONDS)
        finally:
            shell.stop()
        print("GUI thread wake-ups per second while idle (voluntary / involuntary switches, %d s each):" % IDLE_SECONDS)
        print("  game window, picture animating (GIF: %.1f frames/s), start: %.2f / %.2f" % (rate, anim_v, anim_n))
        print("  game window, picture animating, after the soak:          %.2f / %.2f" % (end_v, end_n))
        print("  game window hidden in the tray, picture animating:        %.2f / %.2f" % (tray_v, tray_n))
        print("  game window, still picture (no animation):               %.2f / %.2f   (goal: 0)" % (still_v, still_n))
        print("  login window in front, still picture (no animation):      %.2f / %.2f   (goal: 0)" % (login_v, login_n))
    finally:
        session.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
