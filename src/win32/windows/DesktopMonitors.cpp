#include "win32/windows/DesktopMonitors.h"

namespace {

gs::Rect RectOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM lp) {
    auto* out = reinterpret_cast<DesktopMonitors*>(lp);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoA(monitor, &info)) return TRUE;
    if (info.dwFlags & MONITORINFOF_PRIMARY) out->primary = out->monitors.size();
    out->monitors.push_back({RectOf(info.rcMonitor), RectOf(info.rcWork)});
    return TRUE;
}

}  // namespace

DesktopMonitors ListDesktopMonitors() {
    DesktopMonitors out;
    ::EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&out));
    return out;
}

gs::Box ScreenBoxOf(HWND wnd) {
    RECT r{};
    ::GetWindowRect(wnd, &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}
