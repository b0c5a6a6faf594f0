#include "win32/windows/CEnterGameDlg.h"

#include "core/windows/FullScreenState.h"
#include "core/windows/MonitorChoice.h"

// Where the game window stands: the window mode on its monitor, full screen, and back on a
// monitor when the one it was on goes.

const gs::Monitor* CEnterGameDlg::MonitorOf(const gs::Box& box, DesktopMonitors& desktop) const {
    desktop = Monitors();
    const std::optional<size_t> i = gs::MonitorFor(desktop.monitors, box, desktop.primary);
    return i ? &desktop.monitors[*i] : nullptr;
}

void CEnterGameDlg::ApplyWindowMode() {
    // Until it is on the screen, the window belongs where the login window was.
    const gs::Box now = !m_bShown && m_openOn ? *m_openOn : ScreenBoxOf(m_hWnd);
    DesktopMonitors desktop;
    gs::Box target;
    if (const gs::Monitor* monitor = MonitorOf(now, desktop)) {
        target = gs::WindowModeTargetOn(m_bFillWorkArea, *monitor);
    } else {
        RECT wa{};
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &wa, 0);
        target = gs::WindowModeTarget(m_bFillWorkArea, {wa.left, wa.top, wa.right, wa.bottom});
    }
    MoveWindow(target.x, target.y, target.width, target.height, TRUE);
}

void CEnterGameDlg::OnDisplayChanged() {
    // A monitor that went away takes nothing with it: the window comes to one that remains.
    const DesktopMonitors desktop = Monitors();
    const gs::Box now = ScreenBoxOf(m_hWnd);
    const gs::Box kept = gs::KeepOnMonitors(desktop.monitors, now, m_bFillWorkArea, desktop.primary);
    if (!(kept == now)) MoveWindow(kept.x, kept.y, kept.width, kept.height, TRUE);
}

void CEnterGameDlg::ToggleWindowMode() {
    m_bFillWorkArea = !m_bFillWorkArea;
    ApplyWindowMode();
}

bool CEnterGameDlg::EnterFullScreen() {
    const gs::FullScreenStep step = gs::Next(m_bFullScreen, gs::FullScreenEvent::Enter);
    if (step.action == gs::FullScreenAction::SaveAndCover) {
        m_wpSaved = WINDOWPLACEMENT{};
        m_wpSaved.length = sizeof m_wpSaved;
        ::GetWindowPlacement(m_hWnd, &m_wpSaved);
        RECT screen{};
        DesktopMonitors desktop;
        if (const gs::Monitor* monitor = MonitorOf(ScreenBoxOf(m_hWnd), desktop)) {
            const gs::Box b = gs::FullScreenTargetOn(*monitor);
            screen = {b.x, b.y, b.x + b.width, b.y + b.height};
        } else {
            ::GetWindowRect(::GetDesktopWindow(), &screen);
        }
        ::AdjustWindowRectEx(&screen, GetStyle(), FALSE, GetExStyle());
        MoveWindow(screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top, TRUE);
        // The control's property mirrors the state for whoever reads it there.
        m_browser.SetFullScreen(true);
    }
    m_bFullScreen = step.on;
    return true;
}

void CEnterGameDlg::LeaveFullScreen() {
    const gs::FullScreenStep step = gs::Next(m_bFullScreen, gs::FullScreenEvent::Leave);
    if (step.action == gs::FullScreenAction::Restore) {
        ::SetWindowPlacement(m_hWnd, &m_wpSaved);
        m_browser.SetFullScreen(false);
    }
    m_bFullScreen = step.on;
}
