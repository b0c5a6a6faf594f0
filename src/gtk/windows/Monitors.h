#pragma once
// The display's monitors in the core's words: bounds and work areas in the screen's pixels,
// in the display's own order, with the primary's index.

#include "core/windows/MonitorChoice.h"

#include <gdk/gdk.h>

#include <vector>

namespace gsgtk {

struct MonitorList {
    std::vector<gs::Monitor> monitors;
    size_t primary = 0;
};

MonitorList ReadMonitors(GdkDisplay* display);

// The monitor holding most of `window`; a 1000 x 800 screen at the origin when the display
// lists none.
gs::Monitor MonitorHolding(GdkDisplay* display, const gs::Box& window);

}  // namespace gsgtk
