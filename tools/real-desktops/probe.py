"""Another application's window: plain GTK, titled gs-probe, that prints each button press
and each change of its keyboard focus as a line on stdout, and paints itself one flat colour
(so a screenshot shows where it is)."""

import sys

import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk, Gdk  # noqa: E402


def say(*a):
    print(*a, flush=True)


w = Gtk.Window(title="gs-probe")
w.set_default_size(int(sys.argv[1]) if len(sys.argv) > 1 else 500, int(sys.argv[2]) if len(sys.argv) > 2 else 400)
area = Gtk.DrawingArea()
area.add_events(Gdk.EventMask.BUTTON_PRESS_MASK | Gdk.EventMask.KEY_PRESS_MASK)
area.set_can_focus(True)


def draw(_w, cr):
    cr.set_source_rgb(0.1, 0.7, 0.2)
    cr.paint()


area.connect("draw", draw)
area.connect("button-press-event", lambda _w, e: say("press", int(e.x), int(e.y)))
w.connect("key-press-event", lambda _w, e: say("key", Gdk.keyval_name(e.keyval)))
w.connect("focus-in-event", lambda *_: say("focus-in"))
w.connect("focus-out-event", lambda *_: say("focus-out"))
w.connect("destroy", Gtk.main_quit)
w.add(area)
w.show_all()
say("shown")
Gtk.main()
