/*
 * Reads the display's monitors through GDK into the core's Monitor records and asks the core which
 * one holds a window, falling back to a fixed screen when none is listed.
 */
#include "gtk/windows/Monitors.h"

namespace gsgtk {
namespace {

// GdkRectangle is an origin plus a size while the core's Rect takes both corners, so x 100 with
// width 1920 becomes left 100, right 2020.
gs::Rect ToRect(const GdkRectangle& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

}  // namespace

MonitorList ReadMonitors(GdkDisplay* display) {
    MonitorList list;
    if (!display) return list;
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        if (!monitor) continue;
        GdkRectangle bounds{}, work{};
        gdk_monitor_get_geometry(monitor, &bounds);
        gdk_monitor_get_workarea(monitor, &work);
        // The index is taken before the push, so it is the position this monitor gets; with no
        // primary reported, primary stays 0.
        if (monitor == primary) list.primary = list.monitors.size();
        list.monitors.push_back({ToRect(bounds), ToRect(work)});
    }
    return list;
}

gs::Monitor MonitorHolding(GdkDisplay* display, const gs::Box& window) {
    const MonitorList list = ReadMonitors(display);
    const std::optional<size_t> index = gs::MonitorFor(list.monitors, window, list.primary);
    if (!index) return {{0, 0, 1000, 800}, {0, 0, 1000, 800}};
    return list.monitors[*index];
}

}  // namespace gsgtk
