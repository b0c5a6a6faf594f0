"""Waiting for what a test can observe: a value that turns true, or stops changing."""

import time


class WaitTimeout(RuntimeError):
    """A wait that ran out: its text says what was waited for."""


def wait_for(fn, timeout=10.0, step=0.1):
    """Polls fn until it returns something true; returns that or None at the timeout."""
    end = time.monotonic() + timeout
    while True:
        v = fn()
        if v:
            return v
        if time.monotonic() >= end:
            return None
        # The poll interval of every wait in the layers: nothing else here pauses.
        time.sleep(step)


def expect(fn, what, timeout=20.0, step=0.1):
    """wait_for that raises WaitTimeout("waited N s for WHAT") when the time runs out."""
    v = wait_for(fn, timeout, step)
    if not v:
        raise WaitTimeout("waited %g s for %s" % (timeout, what))
    return v


def holds(fn, seconds):
    """True when fn stays true for the whole period. Only for checks whose point is that
    nothing happens (no window opens, nothing moves, the process stays up): the period is
    itself what is tested."""
    return bool(fn()) and not wait_for(lambda: not fn(), seconds)


def wait_still(sample, timeout=10.0, repeats=3, step=0.15):
    """The value of sample() once it came out the same `repeats` times in a row (a window
    that has stopped moving, a picture that has stopped changing); at the timeout, the last
    value seen."""
    seen = {"last": None, "same": 0}

    def steady():
        v = sample()
        if v == seen["last"]:
            seen["same"] += 1
        else:
            seen["last"], seen["same"] = v, 1
        return seen["same"] >= repeats

    wait_for(steady, timeout, step)
    return seen["last"]
