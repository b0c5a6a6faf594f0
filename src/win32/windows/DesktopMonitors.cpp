#include "win32/windows/DesktopMonitors.h"

namespace {

gs::Rect RectOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM lp) {
    auto* out = reinterpret_cast<DesktopMonitors*>(lp);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoA(monitor, &info)) return TRUE;
    gs::Monitor m{RectOf(info.rcMonitor), RectOf(info.rcWork)};
    if (info.dwFlags & MONITORINFOF_PRIMARY) {
        out->primary = out->monitors.size();
        // The primary's work area as the system settings give it: where a task bar or a
        // program has set it, the monitor record may not have caught up (Wine's never does).
        RECT wa{};
        if (::SystemParametersInfoA(SPI_GETWORKAREA, 0, &wa, 0)) m.work_area = RectOf(wa);
    }
    out->monitors.push_back(m);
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
