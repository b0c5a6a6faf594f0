"""Hostile-input sweep: both shells on a table of broken installations, and the Linux shell on
hostile pages. Each run must keep its windows and answer (hide and show with F4, switch the
window mode, end on a close request with exit code 0), and no file outside the cache may
change: the installation copy and a private home (HOME and the XDG folders, or the Wine
prefix's user folders) are compared before and after.

    sweep.py WORK [--linux EXE] [--windows LOADER EXE] [--only NAME ...]

Prints PASS/FAIL lines and ends with "N passed, N failed".
"""

import argparse
import hashlib
import os
import re
import shutil
import socket
import stat
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
import harness as gd  # noqa: E402
import trust  # noqa: E402

PAGES = os.path.join(HERE, "pages")
E2E_PAGES = os.path.join(HERE, "..", "e2e", "pages")
SCREEN = (1280, 1024)
SMALL_SCREEN = (900, 700)          # smaller than the 1000 x 800 window mode
HOSTILE = ("shapes", "showgame", "loops", "navigate", "windows", "e2e-hostile") + trust.CASES
# Text a crashing Windows program leaves on Wine's standard error.
CRASH_TEXT = re.compile(r"Unhandled exception|Unhandled page fault|winedbg|Backtrace:|"
                        r"wine: Call from|EXCEPTION_", re.I)


# --- a close request, as a task bar or window manager sends it ------------------------------

def close_request(window):
    """Sends WM_DELETE_WINDOW to a top-level window straight, with or without a manager."""
    return gd.send_client_message(os.environ["DISPLAY"], window, b"WM_PROTOCOLS",
                                  [b"WM_DELETE_WINDOW", 0])  # 0: CurrentTime


def use(session):
    """Makes the X tools talk to this session's display."""
    os.environ["DISPLAY"] = session.display


# --- snapshots ------------------------------------------------------------------------------

REG_TIME = re.compile(rb"^(\[.*\]) \d+$|^#time=[0-9a-f]+$", re.M)
# Keys Wine itself renews on every start (the display adapter's driver date and the like).
REG_WINE_OWN = (b"[System\\\\CurrentControlSet\\\\", b"[Hardware\\\\")


def registry_text(path):
    """A Wine registry file without the save times and device keys Wine renews on every start."""
    with open(path, "rb") as f:
        text = REG_TIME.sub(lambda m: m.group(1) or b"", f.read())
    sections = re.split(rb"\n(?=\[)", text)
    return b"\n".join(x for x in sections if not x.startswith(REG_WINE_OWN))


def registry_sections(path):
    """Key header -> its values, from a Wine registry file (see registry_text)."""
    if not os.path.isfile(path):
        return {}
    out = {}
    for section in registry_text(path).split(b"\n["):
        head, _, body = section.partition(b"\n")
        out[head.lstrip(b"[")] = body
    return out


def snapshot(roots, skip, registry=()):
    """Every file, link and folder under the roots with its kind, size, mode, times and, for
    files, a hash of the contents. skip(path) leaves a path (and what is below it) out.
    Registry files are compared by their keys and values only."""
    out = {}
    for path in registry:
        if os.path.isfile(path):
            out[path] = ("registry", hashlib.sha1(registry_text(path)).hexdigest())
    for root in roots:
        for folder, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if not skip(os.path.join(folder, d))]
            for name in dirs + files:
                path = os.path.join(folder, name)
                if skip(path):
                    continue
                try:
                    st = os.lstat(path)
                except OSError:
                    continue
                sig = (stat.S_IFMT(st.st_mode), stat.S_IMODE(st.st_mode))
                if stat.S_ISREG(st.st_mode):
                    h = hashlib.sha1()
                    try:
                        with open(path, "rb") as f:
                            for block in iter(lambda: f.read(1 << 20), b""):
                                h.update(block)
                    except OSError:
                        pass
                    sig += (st.st_size, st.st_mtime_ns, h.hexdigest())
                elif stat.S_ISLNK(st.st_mode):
                    sig += (os.readlink(path),)
                out[path] = sig
    return out


def changes(before, after):
    added = sorted(set(after) - set(before))
    removed = sorted(set(before) - set(after))
    changed = sorted(p for p in set(before) & set(after) if before[p] != after[p])
    return ["+" + p for p in added] + ["-" + p for p in removed] + ["~" + p for p in changed]


def cpu_seconds(pid):
    """Processor time a process has used so far (0 once it has gone)."""
    try:
        fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError, ValueError):
        return 0.0


def log_tail(path, n=4):
    """The last n lines of a log, on one line."""
    try:
        lines = open(path, "rb").read().decode("utf-8", "replace").splitlines()
    except OSError:
        return "(no log)"
    return " | ".join(lines[-n:]) or "(empty)"


def brief(paths, base):
    shown = [p[0] + os.path.relpath(p[1:], base) for p in paths[:6]]
    more = " and %d more" % (len(paths) - 6) if len(paths) > 6 else ""
    return ", ".join(shown) + more


class Listener:
    """A loopback port that installations may name (GS_SWEEP_LISTENER) and nothing may reach:
    every connection is counted and dropped at once."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(16)
        self.sock.settimeout(0.2)
        self.port = self.sock.getsockname()[1]
        self.count = 0
        self.stopping = False
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while not self.stopping:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                continue
            self.count += 1
            conn.close()

    def stop(self):
        self.stopping = True
        self.thread.join()
        self.sock.close()


LISTENER = None


def check_contacts(t, label, before):
    """Nothing the shell read made it connect to the sweep's listener."""
    if LISTENER:
        t.check("%s: nothing contacted the loopback listener" % label, LISTENER.count == before,
                "%d connection(s)" % (LISTENER.count - before))


def check_untouched(t, label, contacts, before, roots, skip, folder):
    """After a run: nothing contacted the listener, and nothing outside the cache changed."""
    check_contacts(t, label, contacts)
    diff = changes(before, snapshot(roots, skip))
    t.check("%s: nothing outside the cache changed" % label, not diff, brief(diff, folder))


# --- installations --------------------------------------------------------------------------

def install_cases():
    out = subprocess.run(["bash", "-c", '. "$1"; echo "${SWEEP_INSTALLS[@]}"', "_",
                          os.path.join(HERE, "installs.sh")], capture_output=True, text=True)
    return out.stdout.split()


def apply_case(folder, name):
    p = subprocess.run(["bash", "-c", '. "$1"; case_"$2" "$3"', "_",
                        os.path.join(HERE, "installs.sh"), name, folder],
                       capture_output=True, text=True)
    return p.returncode == 0


def write_pages(server, case):
    """The sweep's pages: <case>.htm for the login window, <case>-game.htm for the game."""
    os.makedirs(server, exist_ok=True)
    shutil.copy2(os.path.join(PAGES, "sweep.js"), os.path.join(server, "sweep.js"))
    for role, suffix in (("login", ""), ("game", "-game")):
        with open(os.path.join(server, case + suffix + ".htm"), "w") as f:
            f.write('<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>gs:sweep:load</title>'
                    '</head><body><p>sweep %s %s</p><script src="sweep.js"></script>\n'
                    '<script>GS.start(%r, %r);</script></body></html>\n' % (case, role, case, role))


def placed(inst, width, height=None):
    """What the shell places for a game window `width` pixels wide (and `height` high: its page
    too), as the product says; empty when there is no installation to read."""
    try:
        return gd.layout(inst, max(width, 1), height and max(height, 1))
    except RuntimeError:
        return {}


# --- the Linux shell ------------------------------------------------------------------------

def private_env(folder):
    """A home of its own; the cache folder is the one place a run may write."""
    return gd.private_home(folder, runtime=True, programs=True)


def linux_skip(folder):
    # The cache folder, and the engine's website data (HSTS list, media-key salt, storage),
    # which it keeps beside the cache under the program's name in the data folder.
    allowed = [os.path.join(folder, "home", ".cache"),
               os.path.join(folder, "home", ".local", "share", "gameshell")]
    # The run's own log and runtime folder are ours, not the shell's files.
    ours = {os.path.join(folder, "shell.log"), os.path.join(folder, "runtime")}
    return lambda p: p in ours or any(p == a or p.startswith(a + os.sep) for a in allowed)


def own_windows_only(shell):
    """Every viewable window of the shell is its login, game or message window, or a small tray
    icon; pages must not have opened windows of their own."""
    strangers = []
    for w in shell.windows():
        role = gd.window_role(w)
        if role in ("login", "game", "message"):
            continue
        g = gd.geometry(w)
        if g[2] <= 64 and g[3] <= 64:
            continue
        strangers.append("%s(role %r, %dx%d)" % (w, role, g[2], g[3]))
    return strangers


def answers_f4(game):
    """The GUI thread answers: F4 hides the game window and shows it again."""
    gd.key("F4")
    hidden = gd.wait_for(lambda: not gd.is_viewable(game), 20)
    gd.key("F4")
    shown = gd.wait_for(lambda: gd.is_viewable(game), 20)
    return bool(hidden and shown), "hidden=%s shown=%s" % (bool(hidden), bool(shown))


def settled(window, timeout=10):
    """The window's geometry once it has stopped changing (moves come in steps)."""
    return gd.wait_still(lambda: gd.geometry(window), timeout, repeats=4)


BAND_BUTTONS = ("close", "win", "mini", "tray", "cache", "refresh", "service", "forum")


def win_button(inst, window):
    """True when the shell gives the window-mode button a size and no other shown band
    button overlaps it (buttons hang from the right edge, so any width tells)."""
    boxes = placed(inst, settled(window)[2])
    if "winbtn" not in boxes:
        return False
    x, y, w, h, _ = boxes["winbtn"]
    if w <= 0 or h <= 0 or y < 0:
        return False
    for b in BAND_BUTTONS:
        bx, by, bw, bh, _ = boxes[b + "btn"]
        if b != "win" and bw > 0 and bh > 0 and x < bx + bw and bx < x + w and y < by + bh and by < y + h:
            return False
    return True


def click_button(window, inst, name):
    g = settled(window)
    boxes = placed(inst, g[2])
    if name not in boxes:
        raise RuntimeError("the checker placed no %s at width %d" % (name, g[2]))
    p = boxes[name]
    gd.click(g[0] + p.x + p.w // 2, g[1] + p.y + p.h // 2)


def end_by_close_request(shell, window, timeout):
    close_request(window)
    return shell.wait_exit(timeout)


class LinuxSweep:
    def __init__(self, t, exe, work):
        self.t, self.exe, self.work = t, exe, work
        self.session = None
        self.small = None

    def start(self):
        self.session = gd.XSession(size=SCREEN).start()

    def stop(self):
        for s in (self.small, self.session):
            if s:
                s.stop()

    def small_session(self):
        if not self.small:
            self.small = gd.XSession(size=SMALL_SCREEN).start()
        return self.small

    def prepare(self, name):
        folder = os.path.join(self.work, "linux-" + name)
        inst = gd.stage(folder, self.exe)
        env = private_env(folder)
        return folder, inst, env

    def run_install(self, name):
        t = self.t
        label = "linux %s" % name
        session = self.small_session() if name == "small_work_area" else self.session
        use(session)
        folder, inst, env = self.prepare(name)
        # The demo's login address is empty, so the login page is the local index.htm; it goes
        # straight on to the game window.
        write_pages(os.path.join(folder, "server"), "basic")
        shutil.copy2(os.path.join(folder, "server", "basic.htm"),
                     os.path.join(folder, "server", "index.htm"))
        if not t.check("%s: case applies" % label, apply_case(folder, name), "case_%s failed" % name):
            return
        skip = linux_skip(folder)
        roots = [folder]
        before = snapshot(roots, skip)
        contacts = LISTENER.count if LISTENER else 0
        shell = gd.Shell(session, inst, env)
        try:
            login = shell.window("login", timeout=120)
            game = shell.window("game", timeout=60) if login else None
            if not t.check("%s: login window, then the game window" % label, game,
                           "login=%s game=%s exited=%s code=%s" % (
                               login, game, shell.exited(), shell.proc.poll())):
                return
            page = gd.wait_title(game, "gs:sweep:basic-game:ver=", 30)
            t.check("%s: no text from outside config.xml reaches the page" % label,
                    "gs-sweep-secret" not in (gd.title(game) or ""), gd.title(game))
            ok, saw = answers_f4(game)
            # Window mode (centred on the work area, even when larger) and back, with the
            # window-mode button. Without one (no usable config), the page's full screen and
            # back give the size changes instead. (The band's double-click is not used: the
            # shell starts a window-manager move on each press, which at times swallows it.)
            wa = session.work_area()
            # The page read an empty version when the shell could not load config.xml (a
            # file this script may still read): then there are no buttons.
            loaded = page and not page.endswith("ver=0")
            button = win_button(inst, game) if loaded else None
            if button:
                target = gd.placement(wa, (0, 0) + session.size)["window"]
                if wa[2] < target[2] or wa[3] < target[3]:
                    # Where the window hangs over the work area is the window manager's call.
                    target = target[2:]
                click_button(game, inst, "winbtn")
                wm = gd.wait_for(lambda: tuple(gd.geometry(game))[-len(target):] == target, 8)
                if wm and name != "small_work_area":
                    click_button(game, inst, "winbtn")
                    wm = gd.wait_for(lambda: tuple(gd.geometry(game)) == wa, 8)
            else:
                # (Only full screen is checked: the way back restores a placement the shell
                # reads from GTK, which now and then is stale; the end-to-end tests own that.)
                g = settled(game)
                area = placed(inst, g[2], g[3]).get("browser")
                gd.click(*((area.x + g[0] + 40, area.y + g[1] + 40) if area else
                           (g[0] + g[2] // 2, g[1] + g[3] // 2)))
                gd.wait_focus(game)
                gd.key("f")
                wm = gd.wait_for(lambda: tuple(gd.geometry(game)) == (0, 0) + session.size, 8)
                settled(game)
                gd.key("w")
                settled(game)
                again, saw2 = answers_f4(game)
                wm = wm and again
            alive = not shell.exited()
            t.check("%s: keeps running through the game page, tray and window mode" % label,
                    page and ok and wm and alive,
                    "page title %r, %s, window mode or full screen %s, running %s, geometry %s" % (
                        gd.title(game)[:60], saw, bool(wm), alive, gd.geometry(game)))
            code = end_by_close_request(shell, game, 30)
            t.check("%s: a close request ends it with exit code 0" % label, code == 0,
                    "exit code %r" % code)
        finally:
            shell.stop()
        check_untouched(t, label, contacts, before, roots, skip, folder)

    def run_hostile(self, name):
        if name in trust.CASES:
            return trust.run_case(self, name, sys.modules[__name__])
        t = self.t
        label = "linux page %s" % name
        use(self.session)
        folder, inst, env = self.prepare("page-" + name)
        server = os.path.join(folder, "server")
        if name == "e2e-hostile":
            shutil.copy2(os.path.join(E2E_PAGES, "hostile.htm"), os.path.join(server, "hostile.htm"))
            gd.write_config(inst, {"login_url": "..\\server\\hostile.htm"})
        else:
            write_pages(server, name)
            gd.write_config(inst, {"login_url": "..\\server\\%s.htm" % name})
        skip = linux_skip(folder)
        before = snapshot([folder], skip)
        shell = gd.Shell(self.session, inst, env)
        try:
            login = shell.window("login", timeout=60)
            if not t.check("%s: login window appears" % label, login,
                           "exited=%s code=%s" % (shell.exited(), shell.proc.poll())):
                return
            if name == "e2e-hostile":
                done = gd.wait_title(login, "gs:hostile:done", 60)
                t.check("%s: the page runs to its end" % label, done, "title %r" % gd.title(login))
                window = login
            else:
                def runs_to_its_end(window, page, timeout):
                    """The page's result in its title once it is no longer running; the
                    shapes page counts the calls that answered against those it made."""
                    prefix = "gs:sweep:%s-%s:" % (name, page)

                    def finished():
                        v = gd.title(window)
                        return v if v.startswith(prefix) and not v.endswith(":running") else None
                    result = gd.wait_for(finished, timeout)
                    result = result[len(prefix):] if result else None
                    ok = re.fullmatch(r"(\d+)/\1", result or "") if name == "shapes" else result is not None
                    t.check("%s: the %s page runs to its end" % (label, page), ok,
                            "result %r (title %r)" % (result, gd.title(window)[:80]))
                runs_to_its_end(login, "login", 90)
                window = shell.window("game", timeout=40)
                if not t.check("%s: the game window opens" % label, window,
                               "exited=%s code=%s" % (shell.exited(), shell.proc.poll())):
                    window = login
                elif name != "showgame":
                    runs_to_its_end(window, "game", 120)
                if window != login:
                    ok, saw = answers_f4(window)
                    t.check("%s: the game window still answers (F4 hides and shows it)" % label,
                            ok and not shell.exited(), saw)
            if name == "shapes":
                # Calls that failed must have done nothing: no reload ran the page again.
                title = gd.title(login)
                t.check("%s: the failed calls changed nothing on the login page" % label,
                        re.fullmatch(r"gs:sweep:shapes-login:(\d+)/\1", title), "title %r" % title)
            strangers = own_windows_only(shell)
            t.check("%s: no window but the shell's own" % label, not strangers, ", ".join(strangers))
            code = end_by_close_request(shell, window, 60)
            t.check("%s: a close request ends it with exit code 0" % label, code == 0,
                    "exit code %r" % code)
        finally:
            shell.stop()
        diff = changes(before, snapshot([folder], skip))
        t.check("%s: nothing outside the cache changed" % label, not diff, brief(diff, folder))


# --- the Windows shell under Wine -------------------------------------------------------------

# Folders of a Windows user profile that hold the browser's cache.
WIN_CACHE = re.compile(r"(?i)(Temporary Internet Files|INetCache|INetCookies|Cookies|History|"
                       r"IECompatCache|IEDownloadHistory|Content\.IE5)$")


_WINE_ENV = {}


def wine_env(prefix):
    """The environment of a Windows program on the prefix, as scripts/lib.sh sets it up (no
    HTML engine: Wine's offer to download one would be a window beside the shell's)."""
    if prefix not in _WINE_ENV:
        out = subprocess.run(["bash", "-c", '. "$1/scripts/lib.sh" && wine_env --no-html && wine_run env -0',
                              "_", gd.ROOT], env=dict(os.environ, WINEPREFIX=prefix),
                             capture_output=True, check=True, timeout=60).stdout
        _WINE_ENV[prefix] = dict(item.split("=", 1) for item in out.decode().split("\0") if "=" in item)
    return dict(_WINE_ENV[prefix])


class WindowsSweep:
    def __init__(self, t, loader, exe, work):
        self.t, self.loader, self.exe, self.work = t, loader, exe, work
        self.session = None
        self.prefix = os.environ.get("WINEPREFIX") or os.path.join(gd.ROOT, "build", "wineprefix")

    REGISTRY = ("system.reg", "user.reg", "userdef.reg")

    def server(self, *args):
        server = os.path.join(os.path.dirname(self.loader), "wineserver")
        subprocess.run([server] + list(args), env=wine_env(self.prefix), capture_output=True,
                       timeout=120)

    def start(self):
        self.session = gd.XSession(size=SCREEN, wm=False, tray=False).start()
        use(self.session)
        # The prefix of this tree, initialised once (unmanaged windows: no manager here).
        p = subprocess.run(["bash", "-c", '. "$1/scripts/lib.sh"; wine_prefix_init', "_", gd.ROOT],
                           env=dict(os.environ, WINEPREFIX=self.prefix), capture_output=True,
                           text=True, timeout=300)
        if p.returncode != 0:
            return False
        self.server("-w")  # the registry is on disk once the server has ended
        self.registry = [os.path.join(self.prefix, n) for n in self.REGISTRY]
        self.registry_before = {p: registry_sections(p) for p in self.registry}
        # One session for every run, started on this sweep's display the way every layer
        # starts one (a session left running for the prefix is ended first). Its server runs
        # on after the launcher returns: its output goes to a file, not a pipe to wait on.
        with open(os.path.join(self.work, "wine-session.log"), "wb") as log:
            p = subprocess.run(["bash", "-c", '. "$1/scripts/lib.sh"; wine_session_start "$2"', "_",
                                gd.ROOT, "%dx%d" % SCREEN], env=wine_env(self.prefix), stdout=log,
                               stderr=log, timeout=120)
        if p.returncode != 0:
            return False
        # Its helper programs (services, device manager, desktop) started by a program of their
        # own: their output, crashes included, is not the shell's.
        warm = open(os.path.join(self.work, "wine-helpers.log"), "wb")
        subprocess.run([self.loader, "cmd", "/c", "exit"], env=wine_env(self.prefix), stdout=warm,
                       stderr=warm, timeout=120)
        warm.close()
        return True

    def stop(self):
        subprocess.run(["bash", "-c", '. "$1/scripts/lib.sh"; wine_session_stop', "_", gd.ROOT],
                       env=wine_env(self.prefix), capture_output=True, timeout=120)
        if self.session:
            self.session.stop()
        if getattr(self, "registry", None):
            diff = []
            for p, before in self.registry_before.items():
                after = registry_sections(p)
                diff += ["%s %s" % (os.path.basename(p), k.decode("utf-8", "replace"))
                         for k in sorted(set(before) | set(after)) if before.get(k) != after.get(k)]
            self.t.check("windows: no registry value written by any run", not diff,
                         "; ".join(diff[:8]) + (" and %d more" % (len(diff) - 8) if len(diff) > 8 else ""))

    def close_request(self):
        """WM_CLOSE to every top-level window of the shell, as the task bar's close does."""
        subprocess.run([self.loader, "taskkill", "/im", "gameshell.exe"], env=wine_env(self.prefix),
                       capture_output=True, timeout=60)

    def windows(self, pid):
        ids = set(gd.run("xdotool", "search", "--pid", str(pid)).split())
        ids |= set(gd.run("xdotool", "search", "--class", "gameshell").split())
        return [w for w in ids if gd.is_viewable(w)]

    def skip(self, folder):
        log = os.path.join(folder, "wine.log")
        return lambda p: p == log or bool(WIN_CACHE.search(p))

    def run_install(self, name):
        t = self.t
        label = "windows %s" % name
        use(self.session)
        folder = os.path.join(self.work, "windows-" + name)
        inst = gd.stage(folder, self.exe)
        os.replace(os.path.join(inst, "gameshell"), os.path.join(inst, "gameshell.exe"))
        if not t.check("%s: case applies" % label, apply_case(folder, name), "case_%s failed" % name):
            return
        users = os.path.join(self.prefix, "drive_c", "users")
        roots = [folder, users]
        skip = self.skip(folder)
        before = snapshot(roots, skip)
        contacts = LISTENER.count if LISTENER else 0
        shell = gd.Shell(self.session, inst, wine_env(self.prefix), log=os.path.join(folder, "wine.log"),
                         program=[self.loader, "gameshell.exe"])
        proc = shell.proc
        code = None
        try:
            # Wine's XML reader takes a minute and more over the 50 MB settings file, longer on a
            # loaded machine: the bound is for a shell that never shows its window.
            bound = 300
            wins = gd.wait_for(lambda: self.windows(proc.pid) or proc.poll() is not None, bound)
            wins = self.windows(proc.pid) if proc.poll() is None else []
            if proc.poll() is None:
                how = "no window after %d s, still running (%.0f s of processor time)" % (bound, cpu_seconds(proc.pid))
            else:
                how = "exited with code %r before any window" % proc.poll()
            if not t.check("%s: login window appears" % label, wins,
                           "%s (display %s %s); wine.log ends: %s" %
                           (how, self.session.display, "up" if self.session.alive() else "gone",
                            log_tail(os.path.join(folder, "wine.log")))):
                return

            def crash_text():
                text = open(os.path.join(folder, "wine.log"), "rb").read().decode("utf-8", "replace")
                return CRASH_TEXT.search(text)
            # Staying up is what is checked: the shell runs for 3 s with nothing unhandled.
            gd.holds(lambda: proc.poll() is None and not crash_text(), 3)
            crash = crash_text()
            t.check("%s: keeps running, nothing unhandled" % label,
                    proc.poll() is None and not crash,
                    "exit code %r, log: %s" % (proc.poll(), crash.group(0) if crash else ""))
            code, how = self.close(proc, inst, wins)
            t.check("%s: %s ends it with exit code 0" % (label, how), code == 0,
                    "exit code %r" % code)
        finally:
            shell.stop()
        check_untouched(t, label, contacts, before, roots, skip, folder)

    def close(self, proc, inst, wins):
        """Through the close button's question when the button lies inside the window, else
        through a close request to the window that runs the modal loop."""
        frame = max((gd.geometry(w) for w in wins), key=lambda g: g[2] * g[3])
        x, y, w, h, _ = placed(inst, frame[2]).get("login_closebtn", (0, 0, 0, 0, False))
        if w > 0 and h > 0 and x >= 0 and y >= 0 and x + w <= frame[2] and y + h <= frame[3]:
            before = set(self.windows(proc.pid))
            gd.click(frame[0] + x + w // 2, frame[1] + y + h // 2)
            box = gd.wait_for(lambda: [v for v in self.windows(proc.pid) if v not in before
                                       and gd.title(v) == "提示"], 10)
            if box:
                gd.run("xdotool", "windowfocus", box[0])
                gd.key("Return")
                try:
                    return proc.wait(timeout=20), "the close button's question answered OK"
                except subprocess.TimeoutExpired:
                    return None, "the close button's question answered OK"
            # No question: the shell read no button there (a file it could not parse).
        self.close_request()
        try:
            return proc.wait(timeout=20), "a close request"
        except subprocess.TimeoutExpired:
            return None, "a close request"


# --- main -------------------------------------------------------------------------------------

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("work")
    ap.add_argument("--linux")
    ap.add_argument("--windows", nargs=2, metavar=("LOADER", "EXE"))
    ap.add_argument("--only", nargs="*", default=None)
    a = ap.parse_args()
    work = os.path.abspath(a.work)
    os.makedirs(work, exist_ok=True)
    t = gd.Results()
    wanted = lambda n: a.only is None or n in a.only  # noqa: E731
    installs = [n for n in install_cases() if wanted(n)]
    pages = [n for n in HOSTILE if wanted(n)]
    if not gd.demo_source():
        t.check("demo installation present", False, "no demo/install/config.xml")
    global LISTENER
    LISTENER = Listener()
    os.environ["GS_SWEEP_LISTENER"] = str(LISTENER.port)
    if a.linux and gd.demo_source():
        ls = LinuxSweep(t, os.path.abspath(a.linux), work)
        try:
            ls.start()
            for n in installs:
                t.run("linux %s:" % n, ls.run_install, n)
            for n in pages:
                t.run("linux page %s:" % n, ls.run_hostile, n)
        finally:
            ls.stop()
    if a.windows and gd.demo_source():
        ws = WindowsSweep(t, a.windows[0], os.path.abspath(a.windows[1]), work)
        try:
            if t.check("windows: Wine prefix ready", ws.start(),
                       "wine_prefix_init failed, or its server never listened"):
                # Under Wine no page loads, so the game window never opens: the screen size
                # case has nothing to show there.
                for n in [n for n in installs if n != "small_work_area"]:
                    t.run("windows %s:" % n, ws.run_install, n)
        finally:
            ws.stop()
    LISTENER.stop()
    return t.total()


if __name__ == "__main__":
    sys.exit(main())
