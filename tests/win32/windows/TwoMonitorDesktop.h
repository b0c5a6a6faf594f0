#pragma once
// The Windows layer's display: two 1280 x 1024 monitors side by side, the left one primary
// (made by scripts/lib.sh's xorg_two_monitors_start, with no task bar). The tests that place
// windows on the right monitor first ask the system's own list for exactly that: on a display
// with one monitor they would otherwise pass on the left one.
#include "win32/windows/DesktopMonitors.h"

#include <gtest/gtest.h>

#include <string>

namespace gametest {

inline std::string ShowMonitors(const DesktopMonitors& d) {
    std::string out = "primary " + std::to_string(d.primary) + ":";
    for (const gs::Monitor& m : d.monitors) {
        const gs::Rect& b = m.bounds;
        const gs::Rect& w = m.work_area;
        out += " [" + std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + "," +
               std::to_string(b.bottom) + " work " + std::to_string(w.left) + "," + std::to_string(w.top) + "," +
               std::to_string(w.right) + "," + std::to_string(w.bottom) + "]";
    }
    return out;
}

inline ::testing::AssertionResult IsTheTwoMonitorDesktop(const DesktopMonitors& d) {
    const gs::Rect left{0, 0, 1280, 1024}, right{1280, 0, 2560, 1024};
    if (d.monitors.size() == 2 && d.primary == 0 && d.monitors[0].bounds == left && d.monitors[0].work_area == left &&
        d.monitors[1].bounds == right && d.monitors[1].work_area == right)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the system lists " << ShowMonitors(d)
                                         << ", not two 1280 x 1024 monitors side by side (the layer's display)";
}

}  // namespace gametest
