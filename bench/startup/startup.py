"""Start-up benchmark of the Linux shell: time from process start to the login page loaded
(the page's own title "gs:load:1" on a window) and the memory of the whole process tree at
that moment, against a bare GTK window with one WebKitWebView on the same page and, where
installed, against chromium --app on the same page. Programs run interleaved, round after
round, on one private display; the table gives medians of the per-round ratios.

    startup.py BUILD_DIR STAGE_DIR ROUNDS
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests"))
import harness as gd  # noqa: E402

TITLE = "gs:load:1"


def probe(build, argv, cwd=None):
    cmd = [os.path.join(build, "bench", "bench_startup_probe"), TITLE, "60000", "--"] + argv
    try:
        p = subprocess.run(cmd, capture_output=True, cwd=cwd, timeout=120)
    except subprocess.TimeoutExpired:
        return None
    out = p.stdout.decode().strip()
    if p.returncode != 0 or not out.startswith("ms="):
        return None
    return {k: float(v) for k, v in (f.split("=") for f in out.split())}


def main():
    build, stage, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
    inst = gd.stage(stage, os.path.join(build, "gameshell"))
    page = "file://" + os.path.join(stage, "server", "index.htm")
    # The shell opens the local page itself (login_url empty in the demo); make sure.
    gd.write_config(inst, {"login_url": ""})
    chrome = gd.chromium()
    session = gd.XSession(wm=False, tray=False).start()
    results = {"shell": [], "bare": [], "chromium": []}
    rows = []
    try:
        # One warm-up of each, so the first measured round does not pay for cold file caches.
        programs = [("shell", lambda: probe(build, ["./gameshell"], cwd=inst)),
                    ("bare", lambda: probe(build, [os.path.join(build, "bench", "bench_bare_webkit"), page]))]
        if chrome:
            def run_chromium():
                profile = tempfile.mkdtemp(prefix="gs-bench-chromium-")
                try:
                    return probe(build, [chrome, "--no-sandbox", "--user-data-dir=" + profile,
                                         "--no-first-run", "--no-default-browser-check",
                                         "--window-size=600,420", "--app=" + page])
                finally:
                    shutil.rmtree(profile, ignore_errors=True)
            programs.append(("chromium", run_chromium))
        for _, fn in programs:
            fn()
        for r in range(rounds):
            # Alternate the order so neither program always runs right after the other.
            order = programs if r % 2 == 0 else list(reversed(programs))
            row = {}
            for name, fn in order:
                row[name] = fn()
            if not row.get("shell") or not row.get("bare"):
                print("round %d: a program did not reach its page: %s" % (r + 1, row))
                continue
            rows.append(row)
            for name in results:
                if row.get(name):
                    results[name].append(row[name])
            print("round %d: " % (r + 1) + "  ".join(
                "%s %.0f ms %.0f MiB PSS" % (n, row[n]["ms"], row[n]["pss_kb"] / 1024)
                for n in ("shell", "bare", "chromium") if row.get(n)), flush=True)
    finally:
        session.stop()

    def med(name, key):
        vals = [r[key] for r in results[name]]
        return statistics.median(vals) if vals else float("nan")

    def ratio(a, b, key):
        # Only rounds in which both programs reached the page are paired.
        pairs = [r[a][key] / r[b][key] for r in rows if r.get(a) and r.get(b) and r[b][key]]
        return statistics.median(pairs) if pairs else float("nan")

    def paired(a, b):
        return sum(1 for r in rows if r.get(a) and r.get(b))

    n = len(results["shell"])
    print()
    print("start-up to the login page loaded, %d rounds (medians)" % n)
    print("%-28s %10s %10s %10s %6s" % ("program", "time ms", "PSS MiB", "RSS MiB", "procs"))
    for name, label in (("shell", "gameshell"), ("bare", "bare WebKitGTK window"),
                        ("chromium", "chromium --app")):
        if results[name]:
            print("%-28s %10.0f %10.1f %10.1f %6.0f" % (label, med(name, "ms"), med(name, "pss_kb") / 1024,
                                                        med(name, "rss_kb") / 1024, med(name, "procs")))
    print()
    print("ratios (median of per-round ratios)")
    print("  gameshell / bare WebKitGTK:  time %.2fx  PSS %.2fx  RSS %.2fx" % (
        ratio("shell", "bare", "ms"), ratio("shell", "bare", "pss_kb"), ratio("shell", "bare", "rss_kb")))
    if results["chromium"]:
        m = paired("shell", "chromium")
        print("  bare WebKitGTK / chromium:   time %.2fx  PSS %.2fx  (%d rounds)" % (
            ratio("bare", "chromium", "ms"), ratio("bare", "chromium", "pss_kb"), m))
        print("  gameshell / chromium:        time %.2fx  PSS %.2fx  (%d rounds)" % (
            ratio("shell", "chromium", "ms"), ratio("shell", "chromium", "pss_kb"), m))
        if m < len(rows):
            print("  (chromium missed its page in %d of %d rounds)" % (len(rows) - m, len(rows)))
    else:
        print("  (chromium not installed: run with --chromium to add it)")
    return 0 if n else 1


if __name__ == "__main__":
    sys.exit(main())
