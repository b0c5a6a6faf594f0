#pragma once
// The monitor the game window belongs to, and where window mode and full screen put it there.
// Each shell lists the window system's monitors (bounds and work area, in the screen's pixels)
// and asks these rules; one monitor at the screen origin gives exactly the single-screen
// placements.

#include "core/controls/Rect.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace gs {

struct Monitor {
    Rect bounds;     // the whole monitor
    Rect work_area;  // what panels and task bars leave of it
};

// The monitor holding the largest part of `window`. Equal parts go to `primary`, then to the
// one listed first. A window on no monitor (moved off, or its monitor removed) belongs to the
// monitor nearest its centre, with the same order for equal distances. Nullopt only for an
// empty list.
std::optional<size_t> MonitorFor(const std::vector<Monitor>& monitors, const Box& window, size_t primary = 0);

// The window mode's placement on a monitor: its work area, or a 1000 x 800 window centred on a
// span as large as the work area, counted from the monitor's own corner (as the single screen
// counts it from the screen origin, so a task bar on the left or top does not shift it).
Box WindowModeTargetOn(bool fill_work_area, const Monitor& monitor);
// Full screen covers the monitor's bounds, panels included.
Box FullScreenTargetOn(const Monitor& monitor);

// True when some part of `window` lies on a monitor.
bool OnAnyMonitor(const std::vector<Monitor>& monitors, const Box& window);

// True when less than half of `window` lies on the monitors (all of an empty window off them).
// After the monitors change, a window manager may already have pushed a window from a removed
// monitor partly onto a remaining one: most of it still hangs off the screen.
bool MostlyOffMonitors(const std::vector<Monitor>& monitors, const Box& window);

// Where a window at `placement` belongs: where it is while at least half of it is on the
// monitors, otherwise the window mode's placement on the monitor holding most of it (or the
// nearest). A placement saved before its monitor went away comes back on one that remains.
// Unchanged for an empty list.
Box KeepOnMonitors(const std::vector<Monitor>& monitors, const Box& placement, bool fill_work_area, size_t primary = 0);

}  // namespace gs
