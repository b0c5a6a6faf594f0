"""A window under everything else on the test desktop, painted one solid colour, so a free-
form window's transparent parts show it in screenshots.

    catcher.py COLOUR
"""

import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

# Painted by a style sheet: no cairo bindings needed.
css = Gtk.CssProvider()
css.load_from_data(("window, eventbox { background: %s; }" % sys.argv[1]).encode())
Gtk.StyleContext.add_provider_for_screen(Gdk.Screen.get_default(), css,
                                         Gtk.STYLE_PROVIDER_PRIORITY_USER)
window = Gtk.Window(title="gs-backdrop")
window.add(Gtk.EventBox())
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
