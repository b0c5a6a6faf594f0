#include "win32/windows/CEnterGameDlg.h"

#include "core/app/ConfigStore.h"
#include "core/windows/TrayChoice.h"
#include "win32/app/CoreEvents.h"

#include <shellapi.h>

// The game window's tray icon and its F4 hot key.

namespace {

// The timer that tries F4 again while another window or program holds it.
constexpr UINT_PTR kHotKeyRetryTimer = 2182;

// Sent to every top-level window when the task bar (and its tray) starts again.
UINT TaskbarCreatedMessage() {
    static const UINT message = ::RegisterWindowMessageA("TaskbarCreated");
    return message;
}

}  // namespace

void CEnterGameDlg::OnTrayEvent(gs::TrayEvent event) {
    const gs::TrayStep step = gs::Next(m_tray_state, event);
    m_tray_state = step.state;
    uint32_t effects = step.effects;
    if (effects & gs::kAddIcon) {
        // Hidden only into an icon the tray shows; otherwise to the task bar.
        effects = gs::WithWayBack(effects & ~gs::kAddIcon, ShowTrayIcon());
    }
    ApplyTrayEffects(effects);
}

void CEnterGameDlg::ApplyTrayEffects(uint32_t effects) {
    if (effects & gs::kAddIcon) ShowTrayIcon();
    if (effects & gs::kHideWindow) ShowWindow(SW_HIDE);
    if (effects & gs::kMinimiseWindow) ShowWindow(SW_MINIMIZE);
    // A window that went to the task bar instead of the tray comes back from there.
    if (effects & gs::kShowWindow) ShowWindow(IsIconic() ? SW_RESTORE : SW_SHOW);
    if (effects & gs::kRemoveIcon) m_tray.Remove(m_hWnd);
    if (effects & gs::kReleaseHotKey) ReleaseHotKey();
}

bool CEnterGameDlg::ShowTrayIcon() {
    return m_tray.Add(m_hWnd, m_hIcon, ConfigStore::Instance()->Get("game_traybtn_tips")) != FALSE;
}

void CEnterGameDlg::OnTaskbarCreated() {
    // The task bar started again without the icons it had: ours goes back if it was up.
    const gs::TrayStep back = gs::TrayHostChanged(m_tray_state, gs::TrayHostChange::Back);
    m_tray_state = back.state;
    if (!(back.effects & gs::kAddIcon) || ShowTrayIcon()) return;
    // The new tray refuses it: a window hidden into it goes to the task bar.
    const gs::TrayStep lost = gs::TrayHostChanged(m_tray_state, gs::TrayHostChange::Lost);
    m_tray_state = lost.state;
    ApplyTrayEffects(lost.effects);
}

bool CEnterGameDlg::RegisterF4() {
    return ::RegisterHotKey(m_hWnd, corewin::kHotKeyId, 0, corewin::VirtualKeyOf(gs::kHotKey)) != FALSE;
}

void CEnterGameDlg::ClaimHotKey() {
    m_hotkey.Wanted(RegisterF4());
    ScheduleHotKeyRetry();
}

void CEnterGameDlg::RetryHotKey() {
    if (m_hotkey.State() != gs::HotKeyClaimState::Waiting) return;
    m_hotkey.Retried(RegisterF4());
    ScheduleHotKeyRetry();
}

void CEnterGameDlg::ScheduleHotKeyRetry() {
    // The system says nothing when F4 is let go: a slow retry is how a waiting copy gets it.
    if (m_hotkey.State() == gs::HotKeyClaimState::Waiting) {
        ::SetTimer(m_hWnd, kHotKeyRetryTimer, static_cast<UINT>(m_hotkey.RetryDelayMs()), nullptr);
    } else {
        ::KillTimer(m_hWnd, kHotKeyRetryTimer);
    }
}

void CEnterGameDlg::ReleaseHotKey() {
    if (m_hotkey.Held()) ::UnregisterHotKey(m_hWnd, corewin::kHotKeyId);
    m_hotkey.Released();
    ::KillTimer(m_hWnd, kHotKeyRetryTimer);
}

void CEnterGameDlg::HideToTray() { OnTrayEvent(gs::TrayEvent::TrayButton); }

void CEnterGameDlg::RemoveTrayIcon() { m_tray.Remove(m_hWnd); }

// The tray menu's choice. The dialog's own cancel command is the menu's close, so a cancel
// from the dialog manager (after WM_CLOSE) takes this path too and ends the dialog the same way.
void CEnterGameDlg::OnTrayMenu(gs::TrayCommand command) {
    switch (gs::TrayMenuActionFor(command)) {
    case gs::TrayMenuAction::EndWindow: OnCancel(); break;  // no question asked
    case gs::TrayMenuAction::ShowWindow: OnTrayEvent(gs::TrayEvent::IconDoubleClick); break;
    case gs::TrayMenuAction::None: break;
    }
}

LRESULT CEnterGameDlg::OnTrayNotify(WPARAM wp, LPARAM lp) {
    const gs::TrayNotifyAction action = gs::TrayNotify(wp == corewin::kTrayIconId, corewin::TrayPointerOf(lp));
    if (action == gs::TrayNotifyAction::ShowWindow) OnTrayEvent(gs::TrayEvent::IconDoubleClick);
    if (action == gs::TrayNotifyAction::ShowMenu) CTrayIcon::TrackMenu(m_hWnd);
    return corewin::TrayNotifyResult(action);
}

bool CEnterGameDlg::OnHotKeyTimer(UINT_PTR id) {
    if (id != kHotKeyRetryTimer) return false;
    RetryHotKey();
    return true;
}

bool CEnterGameDlg::IsTaskbarCreated(UINT msg) { return msg == TaskbarCreatedMessage() && msg != 0; }
