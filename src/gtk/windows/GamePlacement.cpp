#include "gtk/windows/GamePlacement.h"

#include "core/windows/FullScreenState.h"
#include "gtk/app/ShellApp.h"
#include "gtk/windows/Monitors.h"

#include <algorithm>
#include <optional>

namespace gsgtk {
namespace {

void MoveTo(GtkWindow* window, const gs::Box& box) {
    const int width = std::max(box.width, 1), height = std::max(box.height, 1);
    gtk_window_move(window, box.x, box.y);
    gtk_window_resize(window, width, height);
    // The toolkit drops a request that matches the size it last asked for, even when the
    // window manager has since put the window elsewhere (full screen): the window system is
    // asked directly as well, with the same box the toolkit now wants. (A Wayland client
    // cannot place itself; that path never comes here.)
    if (GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window)))
        gdk_window_move_resize(gdk_window, box.x, box.y, width, height);
}

int64_t NowMs() { return g_get_monotonic_time() / 1000; }

// How long after a monitor change the window manager's moves are looked at.
constexpr int64_t kMonitorSettleMs = 3000;

}  // namespace

GamePlacement::GamePlacement(ShellApp& app, GtkWidget* window, const gs::Box& opening)
    : m_app(app), m_window(window), m_opening(opening) {
    if (OnWaylandDisplay(m_window)) m_wayland_placement.Attach(GTK_WINDOW(m_window));
    g_signal_connect(m_window, "configure-event", G_CALLBACK(OnConfigure), this);
    g_signal_connect_after(m_window, "size-allocate", G_CALLBACK(OnWindowAllocate), this);
    GdkDisplay* display = gtk_widget_get_display(m_window);
    g_signal_connect(display, "monitor-added", G_CALLBACK(OnMonitorsChanged), this);
    g_signal_connect(display, "monitor-removed", G_CALLBACK(OnMonitorsChanged), this);
    // A monitor that keeps its name but changes its place or size says so only here.
    g_signal_connect_swapped(gtk_widget_get_screen(m_window), "monitors-changed",
                             G_CALLBACK(+[](gpointer self) { OnMonitorsChanged(nullptr, nullptr, self); }), this);
}

GamePlacement::~GamePlacement() {
    m_app.CancelDeferred(this);
    if (m_placement_timer) g_source_remove(m_placement_timer);
    g_signal_handlers_disconnect_by_data(gtk_widget_get_display(m_window), this);
    g_signal_handlers_disconnect_by_data(gtk_widget_get_screen(m_window), this);
    g_signal_handlers_disconnect_by_data(m_window, this);
    m_wayland_placement.Detach();
}

const gs::Monitor& GamePlacement::ReadOpeningMonitor() {
    m_creation_monitor = CurrentMonitor();
    return m_creation_monitor;
}

void GamePlacement::Open() {
    m_open = true;
    m_fill_work_area = true;
    // The monitor read for the page's first box: each read is a round trip to the display.
    ApplyWindowMode(m_creation_monitor);
}

gs::Box GamePlacement::CurrentBox() const {
    // The newest request counts: the window may not have got there yet.
    const gs::Box placed = m_placement.Placement();
    return m_open && placed.width > 0 ? placed : m_opening;
}

gs::Monitor GamePlacement::CurrentMonitor() const {
    return MonitorHolding(gtk_widget_get_display(m_window), CurrentBox());
}

void GamePlacement::OnMonitorsChanged(GdkDisplay*, GdkMonitor*, gpointer data) noexcept {
    auto* self = static_cast<GamePlacement*>(data);
    self->m_monitors_changed_ms = NowMs();
    // The display lists the new monitors once this signal has returned.
    self->m_app.Defer(self, [self]() { self->KeepOnAMonitor(); });
}

void GamePlacement::KeepOnAMonitor() {
    if (!m_open || m_ended || OnWaylandDisplay(m_window)) return;  // the compositor places
    const MonitorList list = ReadMonitors(gtk_widget_get_display(m_window));
    const gs::Box now = CurrentBox();
    if (list.monitors.empty() || !gs::MostlyOffMonitors(list.monitors, now)) return;
    const gs::Monitor& monitor = list.monitors[*gs::MonitorFor(list.monitors, now, list.primary)];
    if (m_full_screen) CoverMonitor(monitor);
    else ApplyWindowMode(monitor);
}

void GamePlacement::ApplyWindowMode() { ApplyWindowMode(CurrentMonitor()); }

void GamePlacement::ApplyWindowMode(const gs::Monitor& monitor) {
    const gs::Box target = gs::WindowModeTargetOn(m_fill_work_area, monitor);
    if (OnWaylandDisplay(m_window)) {
        PlaceOnWayland(target);
        return;
    }
    Place(target);
}

void GamePlacement::PlaceOnWayland(const gs::Box& target) {
    // A Wayland client cannot place itself. A full-screen window keeps covering the output;
    // leaving full screen brings back the state from before it, as the saved placement does
    // elsewhere.
    if (m_full_screen) return;
    if (m_fill_work_area) m_wayland_placement.FillWorkArea(target);
    else m_wayland_placement.Resize(target.width, target.height);
}

void GamePlacement::Place(const gs::Box& box) {
    // A window manager keeps a maximised or full-screen window's size whatever the window
    // asks for. KWin and Mutter maximise a window that fills the work area by themselves, and
    // Mutter holds a border-less window that covers the monitor full screen.
    if (gtk_window_is_maximized(GTK_WINDOW(m_window))) gtk_window_unmaximize(GTK_WINDOW(m_window));
    GdkWindow* window = gtk_widget_get_window(m_window);
    if (m_asked_full_screen || (window && (gdk_window_get_state(window) & GDK_WINDOW_STATE_FULLSCREEN)))
        gtk_window_unfullscreen(GTK_WINDOW(m_window));
    m_asked_full_screen = false;
    if (const std::optional<gs::Box> send = m_placement.Request(box, NowMs())) MoveTo(GTK_WINDOW(m_window), *send);
    WatchPlacement();
}

void GamePlacement::WatchPlacement() {
    if (m_placement.Busy() && !m_placement_timer) m_placement_timer = g_timeout_add(100, OnPlacementTimer, this);
}

gboolean GamePlacement::OnPlacementTimer(gpointer data) noexcept {
    auto* self = static_cast<GamePlacement*>(data);
    if (const std::optional<gs::Box> send = self->m_placement.Tick(NowMs())) MoveTo(GTK_WINDOW(self->m_window), *send);
    if (self->m_placement.Busy()) return G_SOURCE_CONTINUE;
    self->m_placement_timer = 0;
    return G_SOURCE_REMOVE;
}

gboolean GamePlacement::OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) noexcept {
    auto* self = static_cast<GamePlacement*>(data);
    self->m_reported_position = {event->x, event->y};
    self->ReportPlacement();
    return FALSE;
}

void GamePlacement::OnWindowAllocate(GtkWidget*, GdkRectangle*, gpointer data) noexcept {
    static_cast<GamePlacement*>(data)->ReportPlacement();
}

void GamePlacement::ReportPlacement() {
    // The size is the one the toolkit has laid the window out at, not the one the window
    // system just reported: until the layout has caught up, the toolkit compares a new
    // request with the old size and can drop it as "no change".
    const gs::Box box{m_reported_position.x, m_reported_position.y, gtk_widget_get_allocated_width(m_window),
                      gtk_widget_get_allocated_height(m_window)};
    if (const std::optional<gs::Box> send = m_placement.Reported(box, NowMs())) MoveTo(GTK_WINDOW(m_window), *send);
    WatchPlacement();
    // A window manager rearranges windows after a monitor change in its own time, and may
    // leave the game window mostly off the screen: it is looked at again as it reports.
    if (m_monitors_changed_ms >= 0 && NowMs() - m_monitors_changed_ms < kMonitorSettleMs)
        m_app.Defer(this, [this]() { KeepOnAMonitor(); });
}

void GamePlacement::ToggleWindowMode() {
    m_fill_work_area = !m_fill_work_area;
    ApplyWindowMode();
}

void GamePlacement::EnterFullScreen() {
    const gs::FullScreenStep step = gs::Next(m_full_screen, gs::FullScreenEvent::Enter);
    if (step.action == gs::FullScreenAction::SaveAndCover && OnWaylandDisplay(m_window)) {
        gtk_window_fullscreen(GTK_WINDOW(m_window));  // the compositor keeps the placement
    } else if (step.action == gs::FullScreenAction::SaveAndCover) {
        // The toolkit's size lags behind a move still under way; the requests do not.
        m_saved_placement = m_placement.Placement();
        if (m_saved_placement.width <= 0) {  // nothing asked or reported yet
            gint x = 0, y = 0, w = 0, h = 0;
            gtk_window_get_position(GTK_WINDOW(m_window), &x, &y);
            gtk_window_get_size(GTK_WINDOW(m_window), &w, &h);
            m_saved_placement = {x, y, w, h};
        }
        CoverMonitor(CurrentMonitor());
    }
    m_full_screen = step.on;
}

void GamePlacement::CoverMonitor(const gs::Monitor& monitor) {
    Place(gs::FullScreenTargetOn(monitor));
    // A window manager that keeps its panels above other windows (KWin) lets a window
    // cover them only in its full-screen state; the placement above serves the others.
    gtk_window_fullscreen(GTK_WINDOW(m_window));
    m_asked_full_screen = true;
}

void GamePlacement::LeaveFullScreen() {
    const gs::FullScreenStep step = gs::Next(m_full_screen, gs::FullScreenEvent::Leave);
    if (step.action == gs::FullScreenAction::Restore && OnWaylandDisplay(m_window))
        gtk_window_unfullscreen(GTK_WINDOW(m_window));
    else if (step.action == gs::FullScreenAction::Restore) {
        // A placement saved on a monitor removed since comes back on one that remains.
        const MonitorList list = ReadMonitors(gtk_widget_get_display(m_window));
        Place(gs::KeepOnMonitors(list.monitors, m_saved_placement, m_fill_work_area, list.primary));
    }
    m_full_screen = step.on;
}

}  // namespace gsgtk
