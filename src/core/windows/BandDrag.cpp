/*
 * Tells whether a held press has moved far enough to start a band drag, taking the differences
 * wide so that extreme coordinates cannot overflow an int.
 */
#include "core/windows/BandDrag.h"

namespace gs {

bool BandDragStarts(const Point& press, const Point& now) {
    const long long dx = static_cast<long long>(now.x) - press.x;
    const long long dy = static_cast<long long>(now.y) - press.y;
    return dx >= kBandDragThreshold || -dx >= kBandDragThreshold || dy >= kBandDragThreshold ||
           -dy >= kBandDragThreshold;
}

}  // namespace gs
