"""Keys and the pointer on an X display, and pressing a page's button as a keyboard user would."""

import html.parser
import os
import re
import time

from .processes import run
from .waits import WaitTimeout, expect, wait_for


def pointer():
    """(x, y) of the pointer on the screen."""
    out = run("xdotool", "getmouselocation", "--shell")
    m = re.search(r"X=(-?\d+)\s+Y=(-?\d+)", out)
    return (int(m.group(1)), int(m.group(2))) if m else None


def screen_size():
    """The whole screen's size (xdotool's display geometry is one monitor's where there are
    several)."""
    info = run("xwininfo", "-root")
    m = re.search(r"Width:\s+(\d+).*?Height:\s+(\d+)", info, re.S)
    return (int(m.group(1)), int(m.group(2))) if m else None


def move(x, y):
    """Puts the pointer at (x, y) (kept on the screen, as the server keeps it) and waits
    until the server reports it there."""
    size = screen_size()
    if size:
        x, y = min(max(x, 0), size[0] - 1), min(max(y, 0), size[1] - 1)
    run("xdotool", "mousemove", str(x), str(y))
    expect(lambda: pointer() == (x, y), "the pointer at (%d, %d)" % (x, y), 10)


def click(x, y, button=1, repeat=1):
    move(x, y)
    run("xdotool", "click", "--repeat", str(repeat), "--delay", "120", str(button))


def key(*names):
    run("xdotool", "key", "--delay", "60", *names)


def focused():
    """The top-level window that has the keyboard focus, as an id string ('' for none)."""
    return run("xdotool", "getwindowfocus").strip()


def wait_focus(w, timeout=10, nudge=None):
    """Waits until window w has the keyboard focus, so keys sent now reach it. nudge, when
    given, is called every 2 s of the wait."""
    last = [time.monotonic()]

    def there():
        if focused() == str(w):
            return True
        if nudge and time.monotonic() - last[0] >= 2:
            last[0] = time.monotonic()
            nudge()
        return False
    if wait_for(there, timeout):
        return True
    raise WaitTimeout("waited %g s for the keyboard focus on window %s (it is on %r)"
                      % (timeout, w, focused()))


def activate(w, timeout=10):
    """Brings w forward as a task bar would and waits until it has the keyboard focus. The
    request is sent again while it has not arrived, as a person clicks the task bar again: a
    window manager busy with another window's focus may pass over one."""
    def ask():
        run("xdotool", "windowactivate", str(w))
    ask()
    return wait_focus(w, timeout, nudge=ask)


def drag(x, y, dx, dy, arrived, steps=10, timeout=10):
    """Presses the left button at (x, y), moves the pointer by (dx, dy) and lets go once
    arrived() says the window followed. A window manager takes over a move only once the
    window asked it to, and motion sent before that is lost: so the pointer is moved by one
    pixel and back until the window has followed. Returns what arrived() returned last."""
    move(x, y)
    run("xdotool", "mousedown", "1")
    ex, ey = x + dx, y + dy
    try:
        for i in range(1, steps + 1):
            move(x + dx * i // steps, y + dy * i // steps)

        def followed():
            if arrived():
                return True
            move(ex + 1, ey + 1)
            move(ex, ey)
            return False

        ok = wait_for(followed, timeout, step=0.25)
    finally:
        run("xdotool", "mouseup", "1")
    return ok


class _Focusables(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.ids = []
        self.labels = {}   # id -> (title attribute, text)
        self._open = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        focusable = (tag in ("button", "select", "textarea") or
                     (tag == "input" and a.get("type", "text") != "hidden") or
                     (tag == "a" and "href" in a) or
                     ("tabindex" in a and not a["tabindex"].startswith("-")))
        if focusable and "disabled" not in a:
            self.ids.append(a.get("id", ""))
            self.labels[a.get("id", "")] = [a.get("title", ""), ""]
            self._open = a.get("id", "") if tag in ("button", "a") else None

    def handle_data(self, data):
        if self._open is not None:
            self.labels[self._open][1] += data

    def handle_endtag(self, tag):
        if tag in ("button", "a"):
            self._open = None


def tab_index(page_path, element_id):
    """Position of an element in the page's tab order (document order of focusables)."""
    p = _Focusables()
    p.feed(open(page_path, encoding="utf-8", errors="replace").read())
    return p.ids.index(element_id)


def press_page_button(page_path, element_id, focus_point, window=None, bus=None, pid=None):
    """Clicks a spot of the page that holds no control, then tabs to the element and presses
    it with the space bar, as a keyboard user would. With the page's window given, the keys
    go only once that window has the keyboard focus. With an accessibility bus and the
    shell's pid, the space bar goes only once the element has the focus: the engine may take
    the keys before the click that sets where tabbing starts, and then the click and the tabs
    are made again (at most three times)."""
    p = _Focusables()
    p.feed(open(page_path, encoding="utf-8", errors="replace").read())
    n = p.ids.index(element_id)
    title, text = p.labels.get(element_id, ("", ""))
    text = " ".join(text.split())

    def on_element():
        for f in bus.objects(pid, focused=True):
            if f["role"] in ("push button", "link", "entry", "combo box") and \
                    ((title and f["description"] == title) or (text and f["name"] == text)):
                return True
        return False

    for attempt in range(3):
        click(*focus_point)
        if window is not None:
            wait_focus(window)
        else:
            # The window under the pointer takes the click; the keys go once it has the focus.
            under = re.search(r"WINDOW=(\d+)", run("xdotool", "getmouselocation", "--shell"))
            if under:
                wait_for(lambda: focused() == under.group(1), 5)
        key(*(["Tab"] * (n + 1)))
        if bus is None or wait_for(on_element, 10, step=0.3):
            key("space")
            return
    raise WaitTimeout("the keyboard focus on #%s of %s (focused: %s)" % (
        element_id, os.path.basename(page_path), bus.objects(pid, focused=True)))
