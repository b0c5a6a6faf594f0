"""Soak of the Linux shell: one process switched login -> game -> tray -> full screen -> window
mode over and over for a given time, in up to three variants:
  anim     the demo's animated GIF as the corner picture;
  damaged  the same GIF cut off in its second frame (a truncated download);
  hostile  the animated GIF, and a game page that allocates and frees memory in a loop.
For each it prints the memory of the process tree and of the shell's own process (the UI
process) by round, and the growth from the first round to the last. Then when the GUI thread
wakes while idle: the game window in front and in the tray, and the login window in front,
with the demo's still picture and with the animated GIF (the band keeps the picture hidden,
so it must wake no one). Nothing is asserted; the figures are printed against the goals
(growth under 5 %, no idle wake-ups).

    soak.py EXE WORK SECONDS [VARIANT[:SECONDS]...] [idle] [--table FILE]

idle (the wake-ups) runs after the variants named, or alone; with no variant named, all
three and idle run. --table appends the rounds of each variant as Markdown tables to FILE.
"""

import os
import re
import shutil
import signal
import struct
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests"))
import harness as gd  # noqa: E402

SCREEN = (1280, 1024)
IDLE_SECONDS = 30
# A memory row every this many rounds (and after round 1 and the last one).
EVERY = 20
VARIANTS = ("anim", "damaged", "hostile")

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
</script>HOSTILE</body></html>
"""

# The hostile page's churn: every 50 ms a burst of objects, typed arrays, strings and detached
# elements (about 30 MB), all dropped at once; the page never paints it.
HOSTILE = """<script>
var churn = 0;
setInterval(function () {
  var keep = [];
  for (var i = 0; i < 20000; i++) keep.push({ i: i, s: 'x' + i, a: [i, i + 1, i + 2] });
  for (var j = 0; j < 8; j++) keep.push(new Float64Array(262144));
  keep.push(new Array(50000).join('churn'));
  var box = document.createElement('div');
  for (var k = 0; k < 2000; k++) box.appendChild(document.createElement('span'));
  keep.push(box);
  churn++;
  keep = null;
}, 50);
</script>"""


def damaged_gif(source, dest):
    """The GIF cut off 20 bytes into its second image (its data runs out mid-frame)."""
    data = open(source, "rb").read()
    pos, images = 13, []
    if data[10] & 0x80:
        pos += 3 * (2 << (data[10] & 7))
    while pos < len(data) and len(images) < 2:
        if data[pos] == 0x21:
            pos += 2
        elif data[pos] == 0x2C:
            images.append(pos)
            flags = data[pos + 9]
            pos += 10 + (3 * (2 << (flags & 7)) if flags & 0x80 else 0) + 1
        else:
            break
        while pos < len(data) and data[pos]:
            pos += data[pos] + 1
        pos += 1
    cut = images[1] + 20 if len(images) > 1 else len(data) // 2
    with open(dest, "wb") as f:
        f.write(data[:cut])
    return cut, len(data)


# --- measurements ---------------------------------------------------------------------------

def rollup(p):
    """(PSS, RSS, USS, anonymous) in KiB of one process, or None once it is gone. Anonymous
    memory (heaps, stacks, the engine's own pages) is where a leak shows; unlike USS and PSS
    it does not move when other processes map or drop the same library pages."""
    try:
        with open("/proc/%d/smaps_rollup" % p) as f:
            text = f.read()
    except OSError:
        return None

    def field(name):
        m = re.search(r"^%s:\s+(\d+)" % name, text, re.M)
        return int(m.group(1)) if m else 0
    return (field("Pss"), field("Rss"), field("Private_Clean") + field("Private_Dirty"),
            field("Anonymous"))


def comm(p):
    try:
        with open("/proc/%d/comm" % p) as f:
            return f.read().strip()
    except OSError:
        return "?"


def resident_pages(p):
    """The physical page numbers of a process's resident pages (root only: others read 0)."""
    ranges, current = [], None
    with open("/proc/%d/smaps" % p) as f:
        for line in f:
            m = re.match(r"^([0-9a-f]+)-([0-9a-f]+) ", line)
            if m:
                current = (int(m.group(1), 16), int(m.group(2), 16))
            elif line.startswith("Rss:") and current and int(line.split()[1]) > 0:
                ranges.append(current)
    pages = set()
    with open("/proc/%d/pagemap" % p, "rb") as pm:
        for a, b in ranges:
            pm.seek(a // 4096 * 8)
            for (entry,) in struct.iter_unpack("<Q", pm.read((b - a) // 4096 * 8)):
                if entry >> 63:
                    pages.add(entry & ((1 << 55) - 1))
    return pages


def footprint(pids):
    """Resident pages of the processes counted once each, in KiB: what their PSS would add up
    to with no other process on the machine sharing their pages. PSS itself divides a shared
    page among every process that maps it, other users' included, so it moves when they
    start or end; this does not. None without the right to read page frame numbers."""
    pages = set()
    try:
        for p in pids:
            pages |= resident_pages(p)
    except OSError:
        return None
    pages.discard(0)
    return len(pages) * 4 if pages else None


def memory(pid):
    """Memory of the process tree in KiB: 'tree' and 'shell' (the UI process alone) as
    (PSS, RSS, USS, anonymous), 'procs' the number of processes, 'uss_by' USS by program name, and
    'footprint' the tree's resident pages counted once (see footprint()). PSS moves with
    other users' processes on a shared machine; USS and the footprint do not."""
    tree_sum, by, shell, procs = [0, 0, 0, 0], {}, (0, 0, 0, 0), 0
    pids = gd.process_tree(pid)
    for p in pids:
        r = rollup(p)
        if r is None:
            continue
        procs += 1
        tree_sum = [a + b for a, b in zip(tree_sum, r)]
        if p == pid:
            shell = r
        name = comm(p)
        by[name] = by.get(name, 0) + r[2]
    return {"tree": tuple(tree_sum), "shell": shell, "procs": procs, "uss_by": by,
            "footprint": footprint(pids)}


def by_program(m):
    return ", ".join("%s %s" % (n, kib(v)) for n, v in sorted(m["uss_by"].items(), key=lambda x: -x[1]))


def switches(pid):
    """Context switches of the GUI thread (the main thread: task id = process id)."""
    with open("/proc/%d/task/%d/status" % (pid, pid)) as f:
        text = f.read()
    v = int(re.search(r"^voluntary_ctxt_switches:\s+(\d+)", text, re.M).group(1))
    n = int(re.search(r"^nonvoluntary_ctxt_switches:\s+(\d+)", text, re.M).group(1))
    return v, n


# --- the shell --------------------------------------------------------------------------------

def start(work, exe, name, picture, hostile=False):
    folder = os.path.join(work, name)
    inst = gd.stage(folder, exe)
    server = os.path.join(folder, "server")
    with open(os.path.join(server, "soak.htm"), "w") as f:
        f.write(LOGIN_PAGE)
    with open(os.path.join(server, "soak-game.htm"), "w") as f:
        f.write(GAME_PAGE.replace("HOSTILE", HOSTILE if hostile else ""))
    gd.write_config(inst, {"login_url": "..\\server\\soak.htm", "game_gamepic_normal": picture})
    return inst, gd.private_home(folder)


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
        return tuple(gd.placed(self.inst, gd.geometry(window), name)[:4])

    def button(self, name):
        x, y, w, h = self.placed(self.game, name + "btn")
        return (x + w // 2, y + h // 2)

    def page_focus(self):
        page = self.placed(self.game, "browser")
        gd.click(page[0] + 40, page[1] + 40)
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


def mib(v):
    return "%.1f" % (v / 1024.0)


def growth(a, b):
    return 100.0 * (b - a) / a if a else 0.0


def soak(session, work, exe, variant, seconds, source):
    """One variant's rounds; returns its rows [(round, seconds, memory)] or None."""
    anim = os.path.join(source, "install", "data", "anim.gif")
    picture, note = "anim.gif", "the demo's animated GIF"
    inst, env = start(work, exe, variant, picture, hostile=(variant == "hostile"))
    if variant == "damaged":
        picture = "damaged.gif"
        cut, size = damaged_gif(anim, os.path.join(inst, "data", picture))
        gd.write_config(inst, {"game_gamepic_normal": picture})
        note = "the demo's GIF cut off in its second frame (%d of %d bytes)" % (cut, size)
    elif variant == "hostile":
        note += "; a game page allocating and dropping about 30 MB every 50 ms"
    print("== %s: %s" % (variant, note), flush=True)
    shell = gd.Shell(session, inst, env)
    pid = shell.proc.pid
    rows = []

    def row(n, t0):
        m = memory(pid)
        rows.append((n, time.time() - t0, m))
        t, u = m["tree"], m["shell"]
        print("  round %4d %5.0f s  tree PSS %s USS %s RSS %s anon %s footprint %s (%d processes)  "
              "shell PSS %s USS %s RSS %s anon %s" % (
                  n, rows[-1][1], kib(t[0]), kib(t[2]), kib(t[1]), kib(t[3]), kib(m["footprint"] or 0),
                  m["procs"], kib(u[0]), kib(u[2]), kib(u[1]), kib(u[3])), flush=True)
    try:
        d = Driver(session, shell, inst)
        if not d.game:
            print("  the game window did not open")
            return None
        t0 = time.time()
        row(0, t0)
        d.round(1)
        row(1, t0)
        rounds = 1
        while time.time() - t0 < seconds:
            rounds += 1
            d.round(rounds)
            if rounds % EVERY == 0:
                row(rounds, t0)
        if rows[-1][0] != rounds:
            row(rounds, t0)
        print("  by program (USS), end: %s" % by_program(rows[-1][2]))
        first, last = rows[1][2], rows[-1][2]
        for what in ("tree", "shell"):
            a, b = first[what], last[what]
            print("  growth round 1 -> %d, %-5s PSS %+.1f %%  USS %+.1f %%  RSS %+.1f %%  anon %+.1f %%"
                  "   (goal: under 5 %%)" % (rounds, what, growth(a[0], b[0]), growth(a[2], b[2]),
                                              growth(a[1], b[1]), growth(a[3], b[3])), flush=True)
        if first["footprint"] and last["footprint"]:
            print("  growth round 1 -> %d, tree  footprint %+.1f %%" % (
                rounds, growth(first["footprint"], last["footprint"])), flush=True)
    finally:
        shell.stop()
    return note, rows


def write_table(path, variant, note, rows):
    first, last = rows[1][2], rows[-1][2]
    with open(path, "a") as f:
        f.write("\n## %s: %s, %d rounds in %.0f s\n\n" % (variant, note, rows[-1][0], rows[-1][1]))
        f.write("MiB. Tree: the shell and its web and network processes; shell: the UI process "
                "alone. Anon: anonymous memory. Footprint: the tree's resident pages counted once "
                "each.\n\n")
        f.write("| round | s | tree PSS | tree USS | tree RSS | tree anon | tree footprint "
                "| shell PSS | shell USS | shell RSS | shell anon |\n")
        f.write("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n")
        for n, t, m in rows:
            f.write("| %d | %.0f | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n" % (
                n, t, mib(m["tree"][0]), mib(m["tree"][2]), mib(m["tree"][1]), mib(m["tree"][3]),
                mib(m["footprint"] or 0), mib(m["shell"][0]), mib(m["shell"][2]), mib(m["shell"][1]),
                mib(m["shell"][3])))

        def g(what, i):
            return growth(first[what][i], last[what][i])
        f.write("\nGrowth from round 1 to round %d: tree PSS %+.1f %%, USS %+.1f %%, RSS %+.1f %%, "
                "anon %+.1f %%, footprint %+.1f %%; shell PSS %+.1f %%, USS %+.1f %%, RSS %+.1f %%, "
                "anon %+.1f %%.\n" % (
                    rows[-1][0], g("tree", 0), g("tree", 2), g("tree", 1), g("tree", 3),
                    growth(first["footprint"] or 0, last["footprint"] or 0),
                    g("shell", 0), g("shell", 2), g("shell", 1), g("shell", 3)))
        f.write("USS by program at the end: %s.\n" % by_program(last))


def wake_times(pid, seconds):
    """When the GUI thread woke over `seconds` from now: [(seconds since the start, count)].
    Sampled five times a second; each voluntary switch is the thread going back to sleep
    after something woke it."""
    t0, last, out = time.time(), switches(pid)[0], []
    while time.time() - t0 < seconds:
        time.sleep(0.2)
        v = switches(pid)[0]
        if v != last:
            out.append((time.time() - t0, v - last))
            last = v
    return out


def idle_state(pid, label, change, out):
    """Makes the change (a key, a click) with the pointer out of the way and lets the burst
    of work it sets off end (a second without a wake-up), then records the wake-ups over two
    periods of IDLE_SECONDS."""
    gd.run("xdotool", "mousemove", "640", "1010")   # the pointer on the tray's free part
    change()
    gd.wait_still(lambda: switches(pid)[0], 10, repeats=6, step=0.2)
    out.append((label, wake_times(pid, 2 * IDLE_SECONDS)))


def idle(session, work, exe, source):
    """Wake-ups in each idle state: [(label, [(seconds, count)])]."""
    out = []
    for picture in ("corner.bmp", "anim.gif"):
        inst, env = start(work, exe, "idle-" + picture.split(".")[0], picture)
        shell = gd.Shell(session, inst, env)
        pid = shell.proc.pid
        try:
            d = Driver(session, shell, inst)
            if not d.game:
                print("the game window did not open")
                return out
            what = "still picture" if picture == "corner.bmp" else "animated picture"

            def to_tray():
                gd.key("F4")
                gd.wait_for(lambda: not gd.is_viewable(d.game), 10)

            def back():
                gd.key("F4")
                gd.wait_for(lambda: gd.is_viewable(d.game), 10)
            # From the game page loaded and drawn.
            idle_state(pid, "game window in front, " + what, lambda: None, out)
            idle_state(pid, "game window in the tray, " + what, to_tray, out)
            if picture == "corner.bmp":
                back()
                idle_state(pid, "login window in front (game window behind it), " + what,
                           lambda: gd.activate(d.login), out)
        finally:
            shell.stop()
    return out


def print_idle(states):
    print("GUI thread wake-ups while idle, in the first and the second %d s after the state began, "
          "and when (goal: 0):" % IDLE_SECONDS)
    for label, times in states:
        first = sum(n for t, n in times if t < IDLE_SECONDS)
        second = sum(n for t, n in times if t >= IDLE_SECONDS)
        print("  %-62s %3d  %3d   %s" % (label, first, second,
                                        " ".join("%.1fs:%d" % (t, n) for t, n in times) or "-"), flush=True)


def main():
    args = sys.argv[1:]
    table = None
    if "--table" in args:
        i = args.index("--table")
        table = os.path.abspath(args[i + 1])
        del args[i:i + 2]
    exe, work, seconds = os.path.abspath(args[0]), os.path.abspath(args[1]), float(args[2])
    # A variant may carry its own time: damaged:300.
    variants = [(v.split(":")[0], float(v.split(":")[1]) if ":" in v else seconds)
                for v in (args[3:] or list(VARIANTS) + ["idle"])]
    for v, _ in variants:
        if v not in VARIANTS and v != "idle":
            print("unknown variant %s (one of %s, idle)" % (v, ", ".join(VARIANTS)))
            return 2
    if os.path.exists(work):
        shutil.rmtree(work)
    os.makedirs(work)
    source = gd.demo_source()
    session = gd.XSession(size=SCREEN).start()
    try:
        for v, t in variants:
            if v == "idle":
                continue
            got = soak(session, work, exe, v, t, source)
            if got and table:
                write_table(table, v, *got)
        if "idle" not in [v for v, _ in variants]:
            return 0
        print_idle(idle(session, work, exe, source))
    finally:
        session.stop()
    return 0


def _interrupted(signum, frame):
    raise KeyboardInterrupt  # so a stopped soak still ends its shells and display


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, _interrupted)
    sys.exit(main())
