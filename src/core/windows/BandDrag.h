#pragma once
// A press on the band moves (or, in the top-left corner, sizes) the window only once the
// pointer has moved a few pixels with the button held. Starting the window manager's move at
// the press itself hands it the pointer, and the second click of a double-click can then go
// to the window manager instead of the window.

#include "core/controls/Rect.h"

namespace gs {

constexpr int kBandDragThreshold = 4;  // pixels along either axis

bool BandDragStarts(const Point& press, const Point& now);

}  // namespace gs
