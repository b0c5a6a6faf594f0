/*
 * Picks a monitor for the game window by overlap area, or by nearest distance when the window
 * overlaps none, and places window mode or full screen on it. KeepOnMonitors combines the steps:
 * MostlyOffMonitors decides whether to move, MonitorFor picks the monitor and WindowModeTargetOn
 * gives the box.
 */
#include "core/windows/MonitorChoice.h"

#include <algorithm>

namespace gs {
namespace {

struct Span {
    long long lo, hi;
};

// The length two spans share, which is zero when they are disjoint or only touch.
long long Overlap(Span a, Span b) { return std::max(0LL, std::min(a.hi, b.hi) - std::max(a.lo, b.lo)); }

long long Area(const Rect& r, const Box& w) {
    // A negative width or height counts as zero, so such a window overlaps nothing.
    const Span wx{w.x, static_cast<long long>(w.x) + std::max(w.width, 0)};
    const Span wy{w.y, static_cast<long long>(w.y) + std::max(w.height, 0)};
    return Overlap(wx, {r.left, r.right}) * Overlap(wy, {r.top, r.bottom});
}

// Twice the distance along one axis from a point to a span, so a centre at half a pixel stays whole.
long long Gap2(long long twice_point, Span s) {
    if (twice_point < 2 * s.lo) return 2 * s.lo - twice_point;
    if (twice_point > 2 * s.hi) return twice_point - 2 * s.hi;
    return 0;
}

// Orders candidates: a larger key wins, then the primary, then the earlier one.
template <typename Key>
std::optional<size_t> Best(size_t count, size_t primary, Key key) {
    std::optional<size_t> best;
    for (size_t i = 0; i < count; ++i) {
        if (!best) {
            best = i;
            continue;
        }
        const auto k = key(i), kb = key(*best);
        // Only the primary can displace an equal key, and any other tie keeps the earlier index.
        // Example: keys 5, 5, 5 with primary 2 give 2; with primary 7 they give 0.
        if (k > kb || (k == kb && i == primary && *best != primary)) best = i;
    }
    return best;
}

}  // namespace

std::optional<size_t> MonitorFor(const std::vector<Monitor>& monitors, const Box& window, size_t primary) {
    if (monitors.empty()) return std::nullopt;
    if (OnAnyMonitor(monitors, window))
        return Best(monitors.size(), primary, [&](size_t i) { return Area(monitors[i].bounds, window); });
    // The centre is kept doubled so it stays whole: x 10 and width 5 give cx 25 for a centre of
    // 12.5, and Gap2 doubles the monitor edges to match.
    const long long cx = 2LL * window.x + std::max(window.width, 0);
    const long long cy = 2LL * window.y + std::max(window.height, 0);
    return Best(monitors.size(), primary, [&](size_t i) {
        const Rect& b = monitors[i].bounds;
        const double dx = static_cast<double>(Gap2(cx, {b.left, b.right}));
        const double dy = static_cast<double>(Gap2(cy, {b.top, b.bottom}));
        // Nearer wins; squared gaps of up to 2^34 would overflow a 64-bit integer.
        return -(dx * dx + dy * dy);
    });
}

Box WindowModeTargetOn(bool fill_work_area, const Monitor& m) {
    const Rect& wa = m.work_area;
    const long long w = static_cast<long long>(wa.right) - wa.left;
    const long long h = static_cast<long long>(wa.bottom) - wa.top;
    if (fill_work_area) return {wa.left, wa.top, SaturateToInt(w), SaturateToInt(h)};
    // Example: bounds starting at x 1920 with a 1920-wide work area give x = 1920 + 460 = 2380.
    return {SaturateToInt(m.bounds.left + (w - 1000) / 2), SaturateToInt(m.bounds.top + (h - 800) / 2), 1000, 800};
}

Box FullScreenTargetOn(const Monitor& m) {
    const Rect& b = m.bounds;
    return {b.left, b.top, SaturateToInt(static_cast<long long>(b.right) - b.left),
            SaturateToInt(static_cast<long long>(b.bottom) - b.top)};
}

bool OnAnyMonitor(const std::vector<Monitor>& monitors, const Box& window) {
    return std::any_of(monitors.begin(), monitors.end(), [&](const Monitor& m) { return Area(m.bounds, window) > 0; });
}

bool MostlyOffMonitors(const std::vector<Monitor>& monitors, const Box& window) {
    const long long area = static_cast<long long>(std::max(window.width, 0)) * std::max(window.height, 0);
    if (area == 0) return !OnAnyMonitor(monitors, window);
    long long on = 0;  // monitors do not overlap; clones would only count the window twice
    for (const Monitor& m : monitors) on = std::min(area, on + Area(m.bounds, window));
    // Exactly half on the monitors counts as on: a 100-pixel window with 50 pixels on them stays
    // where it is.
    return on * 2 < area;
}

Box KeepOnMonitors(const std::vector<Monitor>& monitors, const Box& placement, bool fill_work_area, size_t primary) {
    if (monitors.empty() || !MostlyOffMonitors(monitors, placement)) return placement;
    // MonitorFor cannot return nullopt here because the list was checked to be non-empty above.
    return WindowModeTargetOn(fill_work_area, monitors[*MonitorFor(monitors, placement, primary)]);
}

}  // namespace gs
