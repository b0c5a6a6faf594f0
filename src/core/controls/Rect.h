#pragma once
// Plain geometry shared by the layout and painting rules. Rect is edge-based (as the window
// system reports areas); Box is origin plus size (as windows are moved), so a size read from
// configuration never has to be added to a position and overflow.

#include <climits>

namespace gs {

// Coordinates are computed wide from configured sizes, then clamped into an int.
inline int SaturateToInt(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const Rect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const Box& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const Box& o) const { return !(*this == o); }
};

struct Point {
    int x = 0;
    int y = 0;

    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point& o) const { return !(*this == o); }
};

}  // namespace gs
