#pragma once
// Where the game window stands: filling its monitor's work area or a 1000 x 800 window, full
// screen over its monitor when the page asks, and back on a monitor when the one it was on
// goes. Every move and size goes out one request at a time, since X11 and Wayland carry
// placements out later; on Wayland the compositor places and only the window's state is asked.

#include "core/controls/Rect.h"
#include "core/windows/MonitorChoice.h"
#include "core/windows/PlacementRequests.h"
#include "gtk/windows/WaylandSurface.h"

#include <gtk/gtk.h>

#include <cstdint>

namespace gsgtk {

class ShellApp;

class GamePlacement {
public:
    // `opening` is the login window's placement: the game window opens on its monitor.
    GamePlacement(ShellApp& app, GtkWidget* window, const gs::Box& opening);
    ~GamePlacement();
    GamePlacement(const GamePlacement&) = delete;
    GamePlacement& operator=(const GamePlacement&) = delete;

    // The monitor the window opens on, read once (each read is a round trip to the display).
    const gs::Monitor& ReadOpeningMonitor();
    // The window is about to show: it fills the work area of the monitor read above.
    void Open();
    void ToggleWindowMode();
    // The page's full-screen requests; a second enter or leave changes nothing.
    void EnterFullScreen();
    void LeaveFullScreen();
    // The window has ended: a monitor change no longer moves it.
    void Ended() { m_ended = true; }

private:
    static gboolean OnConfigure(GtkWidget*, GdkEventConfigure*, gpointer self) noexcept;
    static gboolean OnPlacementTimer(gpointer self) noexcept;
    static void OnWindowAllocate(GtkWidget*, GdkRectangle*, gpointer self) noexcept;
    static void OnMonitorsChanged(GdkDisplay*, GdkMonitor*, gpointer self) noexcept;
    void ReportPlacement();
    void ApplyWindowMode();
    void ApplyWindowMode(const gs::Monitor& monitor);
    // Full screen over that monitor, the window manager's full-screen state included.
    void CoverMonitor(const gs::Monitor& monitor);
    // A monitor came or went: a window left on none goes to a remaining one.
    void KeepOnAMonitor();
    void PlaceOnWayland(const gs::Box& target);
    // Every move and size of the window goes through here, one request at a time.
    void Place(const gs::Box& box);
    void WatchPlacement();
    // The monitor that holds most of the window (before it shows: of the login window).
    gs::Monitor CurrentMonitor() const;
    gs::Box CurrentBox() const;

    ShellApp& m_app;
    GtkWidget* m_window;
    gs::Box m_opening;                   // the login window's placement
    int64_t m_monitors_changed_ms = -1;  // when the monitors last changed
    gs::Monitor m_creation_monitor{};    // read once for the first placement
    WaylandPlacement m_wayland_placement;
    bool m_fill_work_area = false;
    bool m_open = false;
    bool m_ended = false;
    bool m_full_screen = false;
    // Asked the window manager for its full-screen state (X11), which its own state may not
    // show yet.
    bool m_asked_full_screen = false;
    gs::Box m_saved_placement;
    gs::PlacementRequests m_placement;
    gs::Point m_reported_position;
    guint m_placement_timer = 0;
};

}  // namespace gsgtk
