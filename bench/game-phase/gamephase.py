"""Game-phase benchmark of the Linux shell, against a bare WebKitGTK window, on one private
display with the demo's login and game pages served over local HTTP.

Each round runs three programs (in alternating order):
  shell   gameshell on the demo installation; its login page calls show_game once it has
          loaded, and the game window opens on the game page;
  alone   the bare window showing the game page alone, at the size of the game window's page;
  switch  the bare window on the login page, which posts the game page's address to the
          program, and a second window opens on it with a view related to the first.
The pages stamp the moments themselves (performance.timeOrigin + now, the same clock in
every process): the show_game call (or the post) and the game page's load event, and the
first frame after it. Once the game page has loaded, each program settles the same time and
then the memory of its whole process tree (UI, web and network processes) is summed from
smaps_rollup. After that the game page reloads itself once and reports how long that took.

    gamephase.py BUILD_DIR STAGE_DIR [--cross-site] [--assets N] [--shell PATH]
                 [--trace-views] [ROUNDS [SETTLE_SECONDS]]

--cross-site serves the game page from another site (localhost) than the login page
(127.0.0.1), to see whether the engine then splits the views into two processes. --shell
runs another build of gameshell (a before/after comparison). --assets N adds N images of
noise (512x512, cacheable) to the game page, a heavier page for the engine's caches.
--trace-views preloads a tracer (bench_view_trace) into the shell and the bare window alike
and prints, for each switch, the longest draw of the game page's view on the UI thread before
its page finished loading: the engine can hold that thread there for up to 500 ms waiting for
its web process, and the page's load waits with it.
"""

import http.server
import json
import os
import queue
import random
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests"))
import harness as gd  # noqa: E402

SCREEN = (1280, 800)

# Added to the login page: once it has loaded and had a moment, it opens the game page.
LOGIN_SCRIPT = """<script>
window.addEventListener('load', function () {
  setTimeout(function () {
    var t0 = performance.timeOrigin + performance.now();
    var url = %(game)s + '?t0=' + t0.toFixed(3);
    if (window.external && typeof window.external.show_game === 'function')
      window.external.show_game(url);
    else
      window.webkit.messageHandlers.open.postMessage(url);
  }, 1500);
});
</script>"""

# Added to the game page: reports its load (and the switch time when opened with t0), then,
# once the bench has measured, reloads itself once and reports how long that took.
GAME_SCRIPT = """<script>
(function () {
  function now() { return performance.timeOrigin + performance.now(); }
  function report(fields) {
    var q = [];
    for (var k in fields) q.push(k + '=' + encodeURIComponent(fields[k]));
    fetch('/report?' + q.join('&'), {cache: 'no-store'});
  }
  window.addEventListener('load', function () {
    var loaded = now();
    var started = sessionStorage.getItem('gs-bench-reload');
    if (started) {
      sessionStorage.removeItem('gs-bench-reload');
      report({kind: 'reload', ms: (loaded - parseFloat(started)).toFixed(1)});
      return;
    }
    if (sessionStorage.getItem('gs-bench-seen')) return;
    sessionStorage.setItem('gs-bench-seen', '1');
    var m = /[?&]t0=([0-9.]+)/.exec(location.search);
    requestAnimationFrame(function () {
      requestAnimationFrame(function () {
        var frame = now();
        report(m ? {kind: 'switch', load: (loaded - parseFloat(m[1])).toFixed(1),
                    frame: (frame - parseFloat(m[1])).toFixed(1)} : {kind: 'loaded'});
      });
    });
  });
  // Asks the bench four times a second whether it has measured; then one reload.
  var poll = setInterval(function () {
    fetch('/reload-now', {cache: 'no-store'}).then(function (r) { return r.text(); })
      .then(function (t) {
        if (t !== '1' || !poll) return;
        clearInterval(poll);
        poll = 0;
        sessionStorage.setItem('gs-bench-reload', String(now()));
        location.reload();
      });
  }, 250);
})();
</script>"""


def noise_png(seed, size=512):
    """A size x size RGB PNG of noise (about 768 KiB, as a game's sprite sheets barely
    compress), different for every seed."""
    rnd = random.Random(seed)
    rows = b"".join(b"\0" + rnd.randbytes(size * 3) for _ in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))


class Server:
    """The demo pages over HTTP, with the bench's scripts added, and the pages' reports."""

    def __init__(self, root, cross_site, assets=0):
        self.root = root
        self.assets = [noise_png(i) for i in range(assets)]
        self.reports = queue.Queue()
        self.reload_now = threading.Event()
        bench = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *a, **k):
                super().__init__(*a, directory=bench.root, **k)

            def log_message(self, *a):
                pass

            def do_GET(self):
                path = urllib.parse.urlsplit(self.path)
                if path.path == "/report":
                    bench.reports.put(dict(urllib.parse.parse_qsl(path.query)))
                    return self.answer(b"", "text/plain")
                if path.path.startswith("/asset/"):
                    name = path.path[len("/asset/"):-len(".png")]
                    if not name.isdigit() or int(name) >= len(bench.assets):
                        return self.send_error(404)
                    # Unchanged between loads: a cache may answer a reload from what it kept.
                    if self.headers.get("If-None-Match") == '"%s"' % name:
                        self.send_response(304)
                        self.send_header("ETag", '"%s"' % name)
                        return self.end_headers()
                    body = bench.assets[int(name)]
                    self.send_response(200)
                    self.send_header("Content-Type", "image/png")
                    self.send_header("Content-Length", str(len(body)))
                    self.send_header("ETag", '"%s"' % name)
                    self.send_header("Cache-Control", "max-age=3600")
                    self.end_headers()
                    return self.wfile.write(body)
                if path.path == "/reload-now":
                    return self.answer(b"1" if bench.reload_now.is_set() else b"0", "text/plain")
                if path.path in ("/index.htm", "/game.htm"):
                    with open(os.path.join(bench.root, path.path[1:]), encoding="utf-8") as f:
                        page = f.read()
                    extra = LOGIN_SCRIPT % {"game": json.dumps(bench.game_url)} \
                        if path.path == "/index.htm" else GAME_SCRIPT + "".join(
                            '<img src="/asset/%d.png" width="64" height="64">' % i
                            for i in range(len(bench.assets)))
                    page = page.replace("</body>", extra + "\n</body>")
                    return self.answer(page.encode("utf-8"), "text/html; charset=utf-8")
                return super().do_GET()

            def answer(self, body, kind):
                self.send_response(200)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)

        class Quiet(http.server.ThreadingHTTPServer):
            def handle_error(self, request, client_address):
                # A program ended while a page was still being sent: nothing to report.
                if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
                    super().handle_error(request, client_address)

        self.httpd = Quiet(("127.0.0.1", 0), Handler)
        port = self.httpd.server_address[1]
        self.login_url = "http://127.0.0.1:%d/index.htm" % port
        self.game_url = "http://%s:%d/game.htm" % ("localhost" if cross_site else "127.0.0.1", port)
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def wait(self, kind, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            try:
                r = self.reports.get(timeout=max(0.05, end - time.monotonic()))
            except queue.Empty:
                break
            if r.get("kind") == kind:
                return r
        return None

    def drain(self):
        while not self.reports.empty():
            self.reports.get_nowait()

    def stop(self):
        self.httpd.shutdown()


def command(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return os.path.basename(f.read().split(b"\0")[0].decode(errors="replace"))
    except OSError:
        return ""


def memory(root):
    """PSS, USS and RSS (KiB) summed over the process tree, and the web processes in it."""
    total = {"pss": 0, "uss": 0, "rss": 0, "web": 0, "procs": 0}
    for pid in gd.process_tree(root):
        try:
            with open("/proc/%d/smaps_rollup" % pid) as f:
                text = f.read()
        except OSError:
            continue
        fields = {}
        for line in text.splitlines()[1:]:
            name, _, rest = line.partition(":")
            parts = rest.split()
            if parts:
                fields[name] = int(parts[0])
        total["pss"] += fields.get("Pss", 0)
        total["rss"] += fields.get("Rss", 0)
        total["uss"] += fields.get("Private_Clean", 0) + fields.get("Private_Dirty", 0)
        total["procs"] += 1
        if command(pid) == "WebKitWebProcess":
            total["web"] += 1
    return total


class Program(gd.Shell):
    """The shell or a bare window to compare it with; stopped with every process it started
    (a web process that left its group included)."""

    def __init__(self, session, argv, cwd, env):
        super().__init__(session, cwd, env, log=subprocess.DEVNULL, program=argv)

    def stop(self):
        members = gd.process_tree(self.proc.pid)
        super().stop()
        for pid in members:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass


def engine_variables(root):
    """The engine variables (WEBKIT_*) in the environment of the first web process under
    root: what the shell chose for its engine on this machine."""
    for pid in sorted(gd.process_tree(root)):
        if command(pid) != "WebKitWebProcess":
            continue
        try:
            with open("/proc/%d/environ" % pid, "rb") as f:
                items = f.read().decode(errors="replace").split("\0")
        except OSError:
            continue
        return dict(i.split("=", 1) for i in items if i.startswith("WEBKIT_") and "=" in i)
    return None


def longest_draw(path):
    """The longest draw (ms) of the view that loaded the game page with its switch stamp,
    from that load to the page's load finishing, in a view_trace file; None without one."""
    try:
        with open(path) as f:
            lines = [line.split(" ", 3) for line in f.read().splitlines()]
    except OSError:
        return None
    view, began, longest = None, None, 0.0
    for line in lines:
        if len(line) < 3:
            continue
        ms, who, what = float(line[0]), line[1], line[2]
        if view is None:
            if what == "load" and len(line) > 3 and "game.htm?t0=" in line[3]:
                view = who
            continue
        if who != view:
            continue
        if what == "draw":
            began = ms
        elif what == "drawn" and began is not None:
            longest = max(longest, ms - began)
            began = None
        elif what == "finished":
            break
    return longest if view is not None else None


def run_one(server, argv, cwd, session, kind, settle, extra_env=None, chosen=None, tracer=None):
    """Starts a program, waits for the game page's report, settles, measures, asks the page to
    reload and waits for that. Returns the figures, or None when the page never came."""
    server.drain()
    server.reload_now.clear()
    home = tempfile.mkdtemp(prefix="gs-bench-gp-")
    env = dict(session.env)
    # Fresh caches and website data for every program and round: all start alike.
    env["XDG_CACHE_HOME"] = os.path.join(home, "cache")
    env["XDG_DATA_HOME"] = os.path.join(home, "data")
    env["XDG_CONFIG_HOME"] = os.path.join(home, "config")
    env.update(extra_env or {})
    trace = os.path.join(home, "views.trace")
    if tracer:
        env["LD_PRELOAD"] = tracer
        env["GS_VIEW_TRACE"] = trace
    p = Program(session, argv, cwd, env)
    try:
        got = server.wait(kind, 60)
        if not got:
            return None
        held = longest_draw(trace) if tracer else None
        if chosen is not None:
            chosen.update(engine_variables(p.proc.pid) or {})
        time.sleep(settle)
        out = memory(p.proc.pid)
        server.reload_now.set()
        again = server.wait("reload", 30)
        out["reload"] = float(again["ms"]) if again else float("nan")
        if kind == "switch":
            out["load"] = float(got["load"])
            out["frame"] = float(got["frame"])
            out["held"] = float("nan") if held is None else held
        return out
    finally:
        p.stop()
        shutil.rmtree(home, ignore_errors=True)


def main():
    build, stage = sys.argv[1], sys.argv[2]
    args = sys.argv[3:]
    cross = "--cross-site" in args
    args = [a for a in args if a != "--cross-site"]
    assets = 0
    if "--assets" in args:
        at = args.index("--assets")
        assets = int(args[at + 1])
        del args[at:at + 2]
    shell = os.path.join(build, "gameshell")
    if "--shell" in args:
        at = args.index("--shell")
        shell = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    tracer = None
    if "--trace-views" in args:
        args.remove("--trace-views")
        tracer = os.path.join(build, "bench", "libbench_view_trace.so")
    rounds = int(args[0]) if args else 5
    settle = float(args[1]) if len(args) > 1 else 8.0

    inst = gd.stage(stage, shell)
    server = Server(os.path.join(stage, "server"), cross, assets)
    gd.write_config(inst, {"login_url": server.login_url})
    place = gd.layout(inst, *SCREEN)
    page = "%dx%d" % (place["browser"].w, place["browser"].h)
    login_page = "%dx%d" % (place["login_browserctrl"].w, place["login_browserctrl"].h)
    bare = os.path.join(build, "bench", "bench_bare_webkit")
    session = gd.XSession(size=SCREEN, wm=False, tray=False).start()
    # The bare window gets the engine variables the shell chose on this machine (its
    # rendering path), read from the shell's web process in the warm-up round: the floor is
    # the same engine on the same path.
    chosen = {}
    programs = [
        ("shell", lambda: run_one(server, ["./gameshell"], inst, session, "switch", settle,
                                  tracer=tracer)),
        ("alone", lambda: run_one(server, [bare, server.game_url, page], None, session,
                                  "loaded", settle, chosen)),
        ("switch", lambda: run_one(server, [bare, server.login_url, login_page,
                                            "--open-views", page], None, session, "switch",
                                   settle, chosen, tracer=tracer)),
    ]
    rows = []
    try:
        run_one(server, ["./gameshell"], inst, session, "switch", settle, chosen=chosen)
        print("engine variables of the shell, given to the bare window too: %s" % (
            " ".join("%s=%s" % kv for kv in sorted(chosen.items())) or "none"), flush=True)
        for _, fn in programs[1:]:  # warm-up: file caches
            fn()
        for r in range(rounds):
            order = programs if r % 2 == 0 else list(reversed(programs))
            row = {name: fn() for name, fn in order}
            if not all(row.values()):
                print("round %d: a program did not reach its game page: %s" % (r + 1, row))
                continue
            rows.append(row)
            print("round %d: shell %.0f MiB PSS (%d web) switch %.0f ms | alone %.0f MiB PSS | "
                  "bare switch %.0f ms (%d web)" % (
                      r + 1, row["shell"]["pss"] / 1024, row["shell"]["web"], row["shell"]["load"],
                      row["alone"]["pss"] / 1024, row["switch"]["load"], row["switch"]["web"])
                  + ("; longest draw of the game view: shell %.0f ms, bare %.0f ms" % (
                      row["shell"]["held"], row["switch"]["held"]) if tracer else ""),
                  flush=True)
    finally:
        session.stop()
        server.stop()
    if not rows:
        print("no round completed")
        return 1

    def med(name, key):
        return statistics.median(r[name][key] for r in rows)

    def ratio(a, b, key, kb=None):
        return statistics.median(r[a][key] / r[kb or b][key] for r in rows)

    print()
    print("game phase, %d rounds, %.0f s settling, game page %s, %s, %d images (medians)" % (
        len(rows), settle, page, "game page on another site" if cross else "one site", assets))
    print("%-34s %9s %9s %9s %5s %5s" % ("program", "PSS MiB", "USS MiB", "RSS MiB", "procs", "web"))
    for name, label in (("shell", "gameshell, game phase"), ("alone", "bare window, game page alone"),
                        ("switch", "bare window, two related views")):
        print("%-34s %9.1f %9.1f %9.1f %5.0f %5.0f" % (
            label, med(name, "pss") / 1024, med(name, "uss") / 1024, med(name, "rss") / 1024,
            med(name, "procs"), med(name, "web")))
    print()
    print("switch: show_game call (or the post) to the game page's load event / first frame")
    print("%-34s %9s %9s" % ("program", "load ms", "frame ms"))
    for name, label in (("shell", "gameshell"), ("switch", "bare window, related view")):
        print("%-34s %9.1f %9.1f" % (label, med(name, "load"), med(name, "frame")))
    if tracer:
        print("longest draw of the game view on the UI thread before its load finished "
              "(median / max, ms; --trace-views)")
        for name, label in (("shell", "gameshell"), ("switch", "bare window, related view")):
            held = [r[name]["held"] for r in rows]
            print("%-34s %9.1f %9.1f" % (label, statistics.median(held), max(held)))
    print()
    print("game page reloaded by itself after the measurement, to its load event (medians)")
    for name, label in (("shell", "gameshell"), ("alone", "bare window, game page alone")):
        print("%-34s %9.1f ms" % (label, med(name, "reload")))
    print()
    print("ratios (median of per-round ratios)")
    print("  game phase / bare game page alone:  PSS %.2fx  USS %.2fx  RSS %.2fx" % (
        ratio("shell", "alone", "pss"), ratio("shell", "alone", "uss"), ratio("shell", "alone", "rss")))
    print("  switch / bare related view:          load %.2fx  frame %.2fx" % (
        ratio("shell", "switch", "load"), ratio("shell", "switch", "frame")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
