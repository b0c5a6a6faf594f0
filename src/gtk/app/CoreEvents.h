#pragma once
// The Linux shell's edge to the core: GDK events and key values read in the core's own
// words, and the core's answers turned back into GTK values. Nothing else in the shell
// translates between the two.

#include "core/controls/ButtonFace.h"
#include "core/windows/PreTranslateRule.h"
#include "core/windows/TrayHotKey.h"

#include <gtk/gtk.h>

#include <optional>

namespace gsgtk {

gs::Key KeyOf(guint keyval);

// A key event for the game window's filter.
gs::InputKind InputKindOfKey(const GdkEventKey& event);
// A press or release of a pointer button; Other for the middle button and beyond.
gs::InputKind InputKindOfButton(const GdkEventButton& event);
// The pointer button number that delivers `kind`; `button` itself for other kinds.
guint ButtonFor(gs::InputKind kind, guint button);
// The button a press or release inside the game window is delivered as, after the window's
// filter (the right button becomes the left one).
guint GameWindowButton(const GdkEventButton& event);

// A skin button's pointer events. Leaving while pressed does not end the hover: the pointer
// is grabbed then, and leaving only raises the face. Nothing for events it does not track.
// `pressed` is whether the core holds a press; `over` the pointer being over the button.
std::optional<gs::ButtonEvent> ButtonEventOf(const GdkEvent& event, bool pressed, bool over);

// The tray menu items carry their command as item data.
guint MenuDataOf(gs::TrayCommand command);
std::optional<gs::TrayCommand> TrayCommandOf(guint menu_data);

}  // namespace gsgtk
