"""Another application's window: plain GTK, titled gs-probe, that prints each button press
and each change of its keyboard focus as a line on stdout, and is one flat green (#1ab233)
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


css = Gtk.CssProvider()
css.load_from_data(b"window, window * { background-color: #1ab233; }")
Gtk.StyleContext.add_provider_for_screen(Gdk.Screen.get_default(), css,
                                         Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)
area.connect("button-press-event", lambda _w, e: say("press", int(e.x), int(e.y)))
w.connect("key-press-event", lambda _w, e: say("key", Gdk.keyval_name(e.keyval)))
w.connect("focus-in-event", lambda *_: say("focus-in"))
w.connect("focus-out-event", lambda *_: say("focus-out"))
w.connect("destroy", Gtk.main_quit)
w.add(area)
w.show_all()
say("shown")
Gtk.main()
