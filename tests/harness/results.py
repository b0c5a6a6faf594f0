"""PASS and FAIL lines and their counts."""

import os

from .shots import Shot


class Results:
    """PASS and FAIL lines, one per check, and their counts. With a work folder a failure keeps
    a picture there: the shot the check looked at, or the screen as it is then. keep(shot,
    path) stores it (by default an X screenshot); the layers on other displays give theirs."""

    def __init__(self, work=None, keep=None, suffix=".png"):
        self.work = work
        self.keep = keep or keep_x_shot
        self.suffix = suffix
        self.passed = 0
        self.failed = 0

    def check(self, name, ok, saw="", shot=None):
        if ok:
            self.passed += 1
            print("PASS %s" % name, flush=True)
            return True
        self.failed += 1
        kept = ""
        if self.work:
            try:
                path = os.path.join(self.work, "fail-%02d%s" % (self.passed + self.failed, self.suffix))
                self.keep(shot, path)
                kept = " (screenshot %s)" % path
            except Exception:  # noqa: BLE001 - a missing picture must not hide the failure
                pass
        print("FAIL %s: %s%s" % (name, saw, kept), flush=True)
        return False

    def run(self, name, scenario, *args):
        """Runs one scenario (or case); an exception in it is a failure of "NAME ran to its
        end", and the next one still runs."""
        try:
            scenario(*args)
        except Exception as e:  # noqa: BLE001 - one broken scenario must not stop the rest
            self.check("%s ran to its end" % name, False, "%s: %s" % (type(e).__name__, e))

    def run_scenarios(self, scenarios, only, label, *args):
        """Runs each (name, scenario) of `scenarios` whose name is in `only` (every one when
        `only` is empty) with `args`, as run() does; `label % name` names it in a failure."""
        for name, scenario in scenarios:
            if not only or name in only:
                self.run(label % name, scenario, *args)

    def total(self):
        """Prints the summary line; the exit code for it."""
        print("%d passed, %d failed" % (self.passed, self.failed), flush=True)
        return 0 if self.failed == 0 else 1


def keep_x_shot(shot, path):
    if shot is not None:
        os.replace(shot.path, path)
    else:
        Shot(path)
