#pragma once
// The game window's tray icon and its F4 hot key: the window hides into the icon that the
// desktop's tray shows (or goes to the task bar when there is none), comes back by the icon or
// its menu, and F4 from anywhere toggles it. Both start after the game page's first load: the
// tray's bus and the key grab would hold the main thread in the middle of it.

#include "core/windows/HotKeyClaim.h"
#include "core/windows/TrayHotKey.h"
#include "gtk/controls/SkinImage.h"
#include "gtk/windows/HotKey.h"
#include "gtk/windows/ShortcutPortal.h"
#include "gtk/windows/TrayHosts.h"
#include "gtk/windows/TrayIcon.h"

#include <gtk/gtk.h>

#include <functional>
#include <vector>

namespace gsgtk {

class ShellApp;

class GameTrayHotKey {
public:
    // `icon` is the window's icon, shown in the tray once it has been read.
    GameTrayHotKey(ShellApp& app, GtkWidget* window, const SkinImage& icon);
    ~GameTrayHotKey();
    GameTrayHotKey(const GameTrayHotKey&) = delete;
    GameTrayHotKey& operator=(const GameTrayHotKey&) = delete;

    // F4 from anywhere, run from the main loop: the window passes it through its key filter.
    std::function<void()> on_hot_key;
    // The tray menu's close: the window ends without the question.
    std::function<void()> on_close;

    // Starts at the game page's first load, or after `bound_ms` for a page that takes long.
    void StartWithin(guint bound_ms);
    void Start();
    bool Started() const { return m_started; }
    // The tray button, the icon, F4: hides the window into the tray or brings it back.
    void Event(gs::TrayEvent event);
    // The window ends: the hot key goes, then the icon.
    void End();
    // The process is about to end at once: the icon and the hot key go now.
    void LeaveDesktop();

private:
    static gboolean OnStartTimer(gpointer self) noexcept;
    // F4 held by another copy or program: tried again on a slow timer until it is ours.
    void WaitForHotKey();
    static gboolean OnHotKeyRetry(gpointer self) noexcept;
    static gboolean OnTrayWaitOver(gpointer self) noexcept;
    void RunWaitingTrayEvents();
    // The tray that held the icon went or came back (`kind`: which of the desktop's trays).
    void TrayHostChanged(gs::TrayKind kind, gs::TrayHostChange change);
    void OnTrayMenu(gs::TrayCommand command);

    ShellApp& m_app;
    GtkWidget* m_window;
    const SkinImage& m_icon;
    TrayHosts m_hosts;
    TrayIcon m_tray;
    gs::TrayKind m_tray_kind = gs::TrayKind::None;
    HotKey m_hot_key;
    gs::HotKeyClaim m_hot_key_claim;
    std::function<void()> m_hot_key_toggle;
    guint m_hot_key_retry = 0;
    ShortcutPortal m_portal;
    gs::TrayState m_tray_state;
    bool m_ended = false;
    guint m_start_timer = 0;
    bool m_started = false;
    // Tray events that came before the desktop said which tray it offers.
    std::vector<gs::TrayEvent> m_tray_waiting;
    guint m_tray_wait_timer = 0;
    bool m_tray_wait_over = false;
};

}  // namespace gsgtk
