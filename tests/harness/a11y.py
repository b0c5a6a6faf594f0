"""Prints, as JSON lines, what the accessibility bus shows of one process: every object with its
role, name, description, whether it is showing, and its box on the screen. This is how the
end-to-end tests read the texts a person reads (message boxes, tool tips, menu items).
Runs with the system's Python, which has the GObject bindings; the web page's own tree is left
out (the tests read pages through their titles).

    a11y.py PID            everything but the inside of web pages
    a11y.py PID --focused  only what has the keyboard focus, web pages included
"""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


SKIP_BELOW = ("document web", "document frame")


def describe(obj, depth, out, focused_only=False):
    try:
        role = obj.get_role_name()
        states = obj.get_state_set()
        if focused_only:
            if states.contains(Atspi.StateType.FOCUSED):
                out.append({"depth": depth, "role": role, "name": obj.get_name() or "",
                            "description": obj.get_description() or ""})
            for i in range(obj.get_child_count()):
                child = obj.get_child_at_index(i)
                if child is not None:
                    describe(child, depth + 1, out, True)
            return
        try:
            ext = obj.get_extents(Atspi.CoordType.SCREEN)
            box = [ext.x, ext.y, ext.width, ext.height]
        except Exception:  # noqa: BLE001 - an object without a component has no box
            box = None
        out.append({"depth": depth, "role": role, "name": obj.get_name() or "",
                    "description": obj.get_description() or "",
                    "showing": states.contains(Atspi.StateType.SHOWING), "box": box})
        if role in SKIP_BELOW:
            return
        for i in range(obj.get_child_count()):
            child = obj.get_child_at_index(i)
            if child is not None:
                describe(child, depth + 1, out)
    except Exception:  # noqa: BLE001 - a window that went away while it was read
        pass


def main():
    pid = int(sys.argv[1])
    focused_only = "--focused" in sys.argv[2:]
    desktop = Atspi.get_desktop(0)
    out = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                describe(app, 0, out, focused_only)
        except Exception:  # noqa: BLE001 - an application that ended while it was read
            continue
    for node in out:
        print(json.dumps(node, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
