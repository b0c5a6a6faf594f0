#pragma once
// The game window: border-less, filling the work area (or a 1000 x 800 window), painted
// from the game skin, with the title, ten skin buttons laid out from the right edge at every
// size change, and the game page below the band. It moves and sizes with the mouse, reloads
// on F5, swallows Esc, hides to the tray by its button or the F4 hot key, and enters and
// leaves full screen when the page asks.

#include "core/browser/BridgePort.h"
#include "core/controls/Rect.h"
#include "core/windows/GameLayout.h"
#include "core/windows/HotKeyClaim.h"
#include "core/windows/MonitorChoice.h"
#include "core/windows/PlacementRequests.h"
#include "core/windows/TrayHotKey.h"
#include "gtk/browser/WebHost.h"
#include "gtk/controls/AnimatedPicture.h"
#include "gtk/controls/SkinButton.h"
#include "gtk/controls/SkinImage.h"
#include "gtk/controls/TitleLabel.h"
#include "gtk/windows/HotKey.h"
#include "gtk/windows/ShortcutPortal.h"
#include "gtk/windows/TrayHosts.h"
#include "gtk/windows/TrayIcon.h"
#include "gtk/windows/WaylandSurface.h"

#include <gtk/gtk.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gsgtk {

class ShellApp;

class GameWindow : public gs::BridgePort {
public:
    // `opening` is the login window's placement: the game window opens on its monitor.
    GameWindow(ShellApp& app, const std::string& cp936_url, const gs::Box& opening);
    ~GameWindow() override;
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // The window shows once its page has committed or failed, or after a bound.
    void Show();
    // The process is about to end at once: the tray icon and the hot key go now.
    void LeaveDesktop();

    // Script bridge.
    gs::BridgeWindow OwnerWindow() const override;
    void Home() override;
    void SetName(std::string_view title) override;
    void ShowGame(std::string_view) override {}
    void CloseLogin() override {}
    void ShowLogin() override {}
    void ClearCache() override;
    void FullScreen() override;
    void SetWindow() override;
    std::string Version() override;

private:
    static void OnSizeAllocate(GtkWidget*, GdkRectangle*, gpointer self) noexcept;
    static gboolean OnLayoutIdle(gpointer self) noexcept;
    static gboolean OnDraw(GtkWidget*, cairo_t*, gpointer self) noexcept;
    static gboolean OnButtonPress(GtkWidget*, GdkEventButton*, gpointer self) noexcept;
    static gboolean OnMotion(GtkWidget*, GdkEventMotion*, gpointer self) noexcept;
    static gboolean OnKey(GtkWidget*, GdkEventKey*, gpointer self) noexcept;
    // The window's filter over its input; true when the event is consumed.
    bool PreTranslate(gs::InputKind kind, gs::Key key);
    static gboolean OnButtonRelease(GtkWidget*, GdkEventButton*, gpointer self) noexcept;
    static gboolean OnConfigure(GtkWidget*, GdkEventConfigure*, gpointer self) noexcept;
    static gboolean OnPlacementTimer(gpointer self) noexcept;
    static void OnWindowAllocate(GtkWidget*, GdkRectangle*, gpointer self) noexcept;
    void ReportPlacement();
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self) noexcept;

    // The steps that make the window after the page's load has started.
    void PlaceBrowser();
    void PaintBand();
    void AddButton(gs::GameButton button);
    void ShowNow();
    void PageReady();
    void ShowWhenReady();
    static gboolean OnShowTimer(gpointer self) noexcept;
    void Layout(int cx, int cy);
    void OnCommand(gs::GameButton button);
    void StartTrayAndHotKey();
    static gboolean OnTrayStartTimer(gpointer self) noexcept;
    // F4 held by another copy or program: tried again on a slow timer until it is ours.
    void WaitForHotKey();
    static gboolean OnHotKeyRetry(gpointer self) noexcept;
    void ApplyWindowMode();
    void ApplyWindowMode(const gs::Monitor& monitor);
    // Full screen over that monitor, the window manager's full-screen state included.
    void CoverMonitor(const gs::Monitor& monitor);
    static void OnMonitorsChanged(GdkDisplay*, GdkMonitor*, gpointer self) noexcept;
    // A monitor came or went: a window left on none goes to a remaining one.
    void KeepOnAMonitor();
    void PlaceOnWayland(const gs::Box& target);
    // Every move and size of the window goes through here, one request at a time.
    void Place(const gs::Box& box);
    void WatchPlacement();
    void ToggleWindowMode();
    void Tray(gs::TrayEvent event);
    static gboolean OnTrayWaitOver(gpointer self) noexcept;
    void RunWaitingTrayEvents();
    // The tray that held the icon went or came back (`kind`: which of the desktop's trays).
    void TrayHostChanged(gs::TrayKind kind, gs::TrayHostChange change);
    void OnTrayMenu(gs::TrayCommand command);
    void OpenPage(gs::GameButton button);
    void AskAndClose();
    void AskAndClearCache();
    // Every ending: the hot key goes, the icon goes, the run ends.
    void End();
    // The monitor that holds most of the window (before it shows: of the login window).
    gs::Monitor CurrentMonitor() const;
    gs::Box CurrentBox() const;

    ShellApp& m_app;
    GtkWidget* m_window = nullptr;
    gs::Box m_opening;                 // the login window's placement
    int64_t m_monitors_changed_ms = -1;  // when the monitors last changed
    gs::Monitor m_creation_monitor{};  // read once for the first placement
    GtkWidget* m_layout = nullptr;
    WebHost m_browser;
    const gs::GameSkin m_skin;  // read once, before anything is skinned
    std::array<std::unique_ptr<SkinButton>, gs::kGameButtonCount> m_buttons;
    TitleLabel m_title;
    SkinImage m_background;
    SkinImage m_corner;
    AnimatedPicture m_picture;
    SkinImage m_icon;
    TrayHosts m_hosts;
    TrayIcon m_tray;
    gs::TrayKind m_tray_kind = gs::TrayKind::None;
    HotKey m_hot_key;
    gs::HotKeyClaim m_hot_key_claim;
    std::function<void()> m_hot_key_toggle;
    guint m_hot_key_retry = 0;
    WaylandPlacement m_wayland_placement;
    ShortcutPortal m_portal;
    gs::TrayState m_tray_state;
    bool m_fill_work_area = false;
    bool m_ready = false;
    bool m_full_screen = false;
    // Asked the window manager for its full-screen state (X11), which its own state may not
    // show yet.
    bool m_asked_full_screen = false;
    bool m_ended = false;
    gs::Box m_saved_placement;
    gs::HitZone m_hit_zone = gs::HitZone::None;
    struct Press {
        gs::Point point;  // on the screen
        gs::HitZone zone;
        guint button;     // the button really held, whichever it is delivered as
    };
    std::optional<Press> m_press;  // a band press that has not become a move yet
    void BeginDrag(const Press& press, guint32 time);
    gs::PlacementRequests m_placement;
    gs::Point m_reported_position;
    guint m_placement_timer = 0;
    int m_cx = -1, m_cy = -1;
    guint m_layout_source = 0;
    guint m_tray_start_timer = 0;
    guint m_show_timer = 0;
    bool m_show_asked = false;
    bool m_page_ready = false;
    bool m_show_queued = false;
    bool m_tray_started = false;
    // Tray events that came before the desktop said which tray it offers.
    std::vector<gs::TrayEvent> m_tray_waiting;
    guint m_tray_wait_timer = 0;
    bool m_tray_wait_over = false;
};

}  // namespace gsgtk
