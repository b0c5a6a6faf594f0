#pragma once
// The monitors as the window system lists them, in the core's words, and the box of a window
// on the screen: what the game window's placement rules are given.

#include "core/controls/Rect.h"
#include "core/windows/MonitorChoice.h"
#include "win32/Win32.h"

#include <cstddef>
#include <vector>

struct DesktopMonitors {
    std::vector<gs::Monitor> monitors;  // bounds and work area of each, in screen pixels
    size_t primary = 0;                 // the primary's index (0 when none says it is)
};

// Every monitor of the desktop; an empty list only when the system lists none.
DesktopMonitors ListDesktopMonitors();

// Where `wnd` is on the screen.
gs::Box ScreenBoxOf(HWND wnd);
