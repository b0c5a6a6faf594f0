#include "gtk/windows/GameWindow.h"

#include "core/app/ConfigText.h"
#include "core/windows/BandDrag.h"
#include "core/windows/FullScreenState.h"
#include "core/windows/GameTexts.h"
#include "core/windows/LinkButtons.h"
#include "core/windows/PreTranslateRule.h"
#include "gtk/app/CoreEvents.h"
#include "gtk/app/ShellApp.h"
#include "gtk/app/TextCodec.h"
#include "gtk/windows/MessageBox.h"
#include "gtk/windows/Monitors.h"
#include "gtk/windows/WaylandSurface.h"

#include <algorithm>

namespace gsgtk {
namespace {

size_t IndexOf(gs::GameButton b) { return static_cast<size_t>(b); }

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

// The longest the window waits for its page to commit before it shows.
constexpr guint kShowBoundMs = 500;
// The longest the tray and the hot key wait for the game page's first load.
constexpr guint kTrayStartBoundMs = 2000;
// How long after a monitor change the window manager's moves are looked at.
constexpr int64_t kMonitorSettleMs = 3000;
// The longest a tray event waits for the desktop to say which tray it offers.
constexpr guint kTrayWaitBoundMs = 1000;

}  // namespace

GameWindow::GameWindow(ShellApp& app, const std::string& cp936_url, const gs::Box& opening)
    : m_app(app), m_opening(opening), m_browser(app, *this), m_skin(app.GameSkin()) {
    // The page first: its load runs while the window and the band are made.
    m_browser.SetRightButtonAsLeft(true);
    m_browser.on_title = [this](const std::string& title) {
        if (m_window) gtk_window_set_title(GTK_WINDOW(m_window), title.c_str());
    };
    m_browser.Navigate(cp936_url);

    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(m_window, "gameshell-game");
    gtk_window_set_decorated(GTK_WINDOW(m_window), FALSE);
    AnnounceOwnFrame(GTK_WINDOW(m_window));
    if (OnWaylandDisplay(m_window)) m_wayland_placement.Attach(GTK_WINDOW(m_window));
    gtk_window_set_title(GTK_WINDOW(m_window), "");
    gtk_window_set_role(GTK_WINDOW(m_window), "game");
    g_signal_connect(m_window, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(m_window, "key-release-event", G_CALLBACK(OnKey), this);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(m_window, "configure-event", G_CALLBACK(OnConfigure), this);
    g_signal_connect_after(m_window, "size-allocate", G_CALLBACK(OnWindowAllocate), this);

    m_layout = gtk_layout_new(nullptr, nullptr);
    gtk_widget_set_app_paintable(m_layout, TRUE);
    gtk_widget_add_events(m_layout,
                          GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(m_layout, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(m_layout, "size-allocate", G_CALLBACK(OnSizeAllocate), this);
    g_signal_connect(m_layout, "button-press-event", G_CALLBACK(OnButtonPress), this);
    g_signal_connect(m_layout, "motion-notify-event", G_CALLBACK(OnMotion), this);
    g_signal_connect(m_layout, "button-release-event", G_CALLBACK(OnButtonRelease), this);
    gtk_container_add(GTK_CONTAINER(m_window), m_layout);
    GdkDisplay* display = gtk_widget_get_display(m_window);
    g_signal_connect(display, "monitor-added", G_CALLBACK(OnMonitorsChanged), this);
    g_signal_connect(display, "monitor-removed", G_CALLBACK(OnMonitorsChanged), this);
    // A monitor that keeps its name but changes its place or size says so only here.
    g_signal_connect_swapped(gtk_widget_get_screen(m_window), "monitors-changed",
                             G_CALLBACK(+[](gpointer self) { OnMonitorsChanged(nullptr, nullptr, self); }), this);

    // Tray callbacks can come from another process in the middle of anything: each runs
    // from the main loop, and not at all once the window is gone.
    m_tray.on_double_click = [this]() {
        m_app.Defer(this, [this]() { Tray(gs::TrayEvent::IconDoubleClick); });
    };
    m_tray.on_menu_command = [this](gs::TrayCommand command) {
        m_app.Defer(this, [this, command]() { OnTrayMenu(command); });
    };
    // A refused item is a tray that is not there for us.
    m_tray.on_failed = [this]() {
        m_app.Defer(this, [this]() { TrayHostChanged(gs::TrayKind::StatusNotifier, gs::TrayHostChange::Lost); });
    };
    m_tray.on_embedded = [this](bool embedded) {
        m_app.Defer(this, [this, embedded]() {
            TrayHostChanged(gs::TrayKind::XEmbed, embedded ? gs::TrayHostChange::Back : gs::TrayHostChange::Lost);
        });
    };

    // The rest is made from images read while the player was at the login page, a step per
    // turn of the main loop, so that the engine's messages about the page's load are answered
    // between the steps rather than after all of them; the page's own calls queue behind.
    m_app.Defer(this, [this]() { PlaceBrowser(); });
    m_app.Defer(this, [this]() { PaintBand(); });
    for (gs::GameButton b : gs::kInitOrder) m_app.Defer(this, [this, b]() { AddButton(b); });
    // The tray's bus and the F4 grab would hold this thread in the middle of the page's load
    // (without a session bus, looking for one takes it 5-10 ms): they follow the page's first
    // load, or a bound for a page that takes long.
    m_browser.on_committed = [this]() { PageReady(); };
    m_browser.on_loaded = [this](const std::string&) {
        PageReady();  // a load that failed never commits
        if (!m_tray_started) m_app.Defer(this, [this]() { StartTrayAndHotKey(); });
    };
    m_tray_start_timer = g_timeout_add(kTrayStartBoundMs, OnTrayStartTimer, this);
}

gboolean GameWindow::OnTrayStartTimer(gpointer data) noexcept {
    auto* self = static_cast<GameWindow*>(data);
    self->m_tray_start_timer = 0;
    self->StartTrayAndHotKey();
    return G_SOURCE_REMOVE;
}

void GameWindow::PlaceBrowser() {
    // The client area the window will have once it fills the work area (a round trip to the
    // display, read once for the first placement too).
    m_creation_monitor = CurrentMonitor();
    const gs::Box target = gs::WindowModeTargetOn(true, m_creation_monitor);
    const gs::Box first = gs::BrowserCreationBox(target.width, target.height);
    gtk_widget_set_size_request(m_browser.Widget(), std::max(first.width, 0),
                                std::max(first.height, 0));
    gtk_layout_put(GTK_LAYOUT(m_layout), m_browser.Widget(), first.x, first.y);
}

void GameWindow::PaintBand() {
    const SkinImageCache& images = m_app.GameImages();
    m_background = images.Image(gs::SkinPath(m_skin.background));
    m_title.SetText(m_skin.title);
    const gs::Rgb colour = m_skin.title_colour;
    m_title.SetColour(colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
    m_title.SetBox(gs::TitleBox(m_skin));
    m_corner = images.Image(gs::SkinPath(m_skin.picture));
    // The picture control animates out of sight: the band shows the still corner image.
    const gs::Box picture = gs::PictureBox(m_skin);
    gtk_widget_set_size_request(m_picture.Widget(), picture.width, picture.height);
    gtk_layout_put(GTK_LAYOUT(m_layout), m_picture.Widget(), picture.x, picture.y);
    m_picture.LoadFromFile(gs::SkinPath(m_skin.picture));
    m_picture.Play();
    gtk_widget_set_no_show_all(m_picture.Widget(), TRUE);
    gtk_widget_hide(m_picture.Widget());
    m_icon = images.Image(gs::kIconPath);
    if (!m_icon.Empty()) gtk_window_set_icon(GTK_WINDOW(m_window), m_icon.Pixbuf());
}

void GameWindow::AddButton(gs::GameButton b) {
    const SkinImageCache& images = m_app.GameImages();
    const gs::GameButtonInfo& info = gs::InfoOf(b);
    auto button = std::make_unique<SkinButton>();
    const gs::ButtonSkin& skin = gs::SkinOf(m_skin, b);
    button->SetName(info.key_prefix);
    button->SetRightButtonAsLeft(true);
    button->SetSkinImages(images.Image(gs::SkinPath(skin.normal)), images.Image(gs::SkinPath(skin.down)),
                          images.Image(gs::SkinPath(skin.over)));
    if (info.has_tip) button->SetTipText(skin.tips);
    button->on_click = [this, b]() { m_app.Defer(this, [this, b]() { OnCommand(b); }); };
    gtk_layout_put(GTK_LAYOUT(m_layout), button->Widget(), 0, 0);
    gtk_widget_set_no_show_all(button->Widget(), info.hidden);
    m_buttons[IndexOf(b)] = std::move(button);
}

GameWindow::~GameWindow() {
    m_app.CancelDeferred(this);
    if (m_layout_source) g_source_remove(m_layout_source);
    if (m_placement_timer) g_source_remove(m_placement_timer);
    if (m_tray_start_timer) g_source_remove(m_tray_start_timer);
    if (m_tray_wait_timer) g_source_remove(m_tray_wait_timer);
    if (m_show_timer) g_source_remove(m_show_timer);
    if (m_hot_key_retry) g_source_remove(m_hot_key_retry);
    m_hot_key.Unregister();
    m_tray.Remove();
    g_signal_handlers_disconnect_by_data(gtk_widget_get_display(m_window), this);
    g_signal_handlers_disconnect_by_data(gtk_widget_get_screen(m_window), this);
    g_signal_handlers_disconnect_by_data(m_window, this);
    g_signal_handlers_disconnect_by_data(m_layout, this);
    m_wayland_placement.Detach();
    m_buttons = {};
    gtk_widget_destroy(m_window);
}

void GameWindow::StartTrayAndHotKey() {
    if (m_tray_started) return;
    m_tray_started = true;
    if (m_tray_start_timer) g_source_remove(m_tray_start_timer);
    m_tray_start_timer = 0;
    m_hosts.on_settled = [this]() { m_app.Defer(this, [this]() { RunWaitingTrayEvents(); }); };
    m_hosts.Start();
    m_hosts.on_lost = [this]() {
        m_app.Defer(this, [this]() { TrayHostChanged(gs::TrayKind::StatusNotifier, gs::TrayHostChange::Lost); });
    };
    m_hosts.on_back = [this]() {
        m_app.Defer(this, [this]() { TrayHostChanged(gs::TrayKind::StatusNotifier, gs::TrayHostChange::Back); });
    };
    // F4 from anywhere: the display's grab on X, else the desktop's shortcuts portal. F4 in
    // our own window works on top of either (OnKey).
    const auto toggle = [this]() {
        m_app.Defer(this, [this]() { PreTranslate(gs::InputKind::HotKey, gs::Key::Other); });
    };
    const char* wayland = g_getenv("WAYLAND_DISPLAY");
    gs::HotKeyMeans means;
    means.x11_display = HotKey::X11Display();
    means.wayland_session = (wayland && *wayland) || g_strcmp0(g_getenv("XDG_SESSION_TYPE"), "wayland") == 0;
    if (gs::ChooseHotKeyRoute(means) == gs::HotKeyRoute::DisplayGrab) {
        m_hot_key_toggle = toggle;
        m_hot_key_claim.Wanted(m_hot_key.Register(toggle));
        WaitForHotKey();
    } else {
        m_portal.Start(toggle);
    }
}

void GameWindow::WaitForHotKey() {
    if (m_hot_key_retry || m_ended || m_hot_key_claim.State() != gs::HotKeyClaimState::Waiting) return;
    m_hot_key_retry = g_timeout_add(static_cast<guint>(m_hot_key_claim.RetryDelayMs()), OnHotKeyRetry, this);
}

gboolean GameWindow::OnHotKeyRetry(gpointer data) noexcept {
    auto* self = static_cast<GameWindow*>(data);
    self->m_hot_key_retry = 0;
    self->m_hot_key_claim.Retried(self->m_hot_key.Register(self->m_hot_key_toggle));
    self->WaitForHotKey();
    return G_SOURCE_REMOVE;
}

void GameWindow::Show() {
    // Shown before its page has committed, the window's first frames (the view's first
    // among them) keep the UI thread from the engine's questions about the load, and the
    // load waits: the window shows once the page has committed or failed, or after a bound.
    m_show_asked = true;
    if (!m_page_ready) m_show_timer = g_timeout_add(kShowBoundMs, OnShowTimer, this);
    ShowWhenReady();
}

gboolean GameWindow::OnShowTimer(gpointer data) noexcept {
    auto* self = static_cast<GameWindow*>(data);
    self->m_show_timer = 0;
    self->PageReady();
    return G_SOURCE_REMOVE;
}

void GameWindow::PageReady() {
    m_page_ready = true;
    ShowWhenReady();
}

void GameWindow::ShowWhenReady() {
    if (!m_show_asked || !m_page_ready || m_show_queued) return;
    m_show_queued = true;
    if (m_show_timer) g_source_remove(m_show_timer);
    m_show_timer = 0;
    // After the steps the constructor has queued: the band is complete when it first shows.
    m_app.Defer(this, [this]() { ShowNow(); });
}

void GameWindow::ShowNow() {
    m_ready = true;
    m_fill_work_area = true;
    // The monitor read for the page's first box: each read is a round trip to the display.
    ApplyWindowMode(m_creation_monitor);
    gtk_widget_show_all(m_window);
    gtk_window_present(GTK_WINDOW(m_window));
}

gs::Box GameWindow::CurrentBox() const {
    // The newest request counts: the window may not have got there yet.
    const gs::Box placed = m_placement.Placement();
    return m_ready && placed.width > 0 ? placed : m_opening;
}

gs::Monitor GameWindow::CurrentMonitor() const {
    return MonitorHolding(gtk_widget_get_display(m_window), CurrentBox());
}

void GameWindow::OnMonitorsChanged(GdkDisplay*, GdkMonitor*, gpointer data) noexcept {
    auto* self = static_cast<GameWindow*>(data);
    self->m_monitors_changed_ms = NowMs();
    // The display lists the new monitors once this signal has returned.
    self->m_app.Defer(self, [self]() { self->KeepOnAMonitor(); });
}

void GameWindow::KeepOnAMonitor() {
    if (!m_ready || m_ended || OnWaylandDisplay(m_window)) return;  // the compositor places
    const MonitorList list = ReadMonitors(gtk_widget_get_display(m_window));
    const gs::Box now = CurrentBox();
    if (list.monitors.empty() || !gs::MostlyOffMonitors(list.monitors, now)) return;
    const gs::Monitor& monitor = list.monitors[*gs::MonitorFor(list.monitors, now, list.primary)];
    if (m_full_screen) CoverMonitor(monitor);
    else ApplyWindowMode(monitor);
}

void GameWindow::ApplyWindowMode() { ApplyWindowMode(CurrentMonitor()); }

void GameWindow::ApplyWindowMode(const gs::Monitor& monitor) {
    const gs::Box target = gs::WindowModeTargetOn(m_fill_work_area, monitor);
    if (OnWaylandDisplay(m_window)) {
        PlaceOnWayland(target);
        return;
    }
    Place(target);
}

void GameWindow::PlaceOnWayland(const gs::Box& target) {
    // A Wayland client cannot place itself. A full-screen window keeps covering the output;
    // leaving full screen brings back the state from before it, as the saved placement does
    // elsewhere.
    if (m_full_screen) return;
    if (m_fill_work_area)
        m_wayland_placement.FillWorkArea(target);
    else
        m_wayland_placement.Resize(target.width, target.height);
}

void GameWindow::Place(const gs::Box& box) {
    // A window manager keeps a maximised or full-screen window's size whatever the window
    // asks for. KWin and Mutter maximise a window that fills the work area by themselves, and
    // Mutter holds a border-less window that covers the monitor full screen.
    if (gtk_window_is_maximized(GTK_WINDOW(m_window))) gtk_window_unmaximize(GTK_WINDOW(m_window));
    GdkWindow* window = gtk_widget_get_window(m_window);
    if (m_asked_full_screen || (window && (gdk_window_get_state(window) & GDK_WINDOW_STATE_FULLSCREEN)))
        gtk_window_unfullscreen(GTK_WINDOW(m_window));
    m_asked_full_screen = false;
    if (const std::optional<gs::Box> send = m_placement.Request(box, NowMs()))
        MoveTo(GTK_WINDOW(m_window), *send);
    WatchPlacement();
}

void GameWindow::WatchPlacement() {
    if (m_placement.Busy() && !m_placement_timer)
        m_placement_timer = g_timeout_add(100, OnPlacementTimer, this);
}

gboolean GameWindow::OnPlacementTimer(gpointer data) noexcept {
    auto* self = static_cast<GameWindow*>(data);
    if (const std::optional<gs::Box> send = self->m_placement.Tick(NowMs()))
        MoveTo(GTK_WINDOW(self->m_window), *send);
    if (self->m_placement.Busy()) return G_SOURCE_CONTINUE;
    self->m_placement_timer = 0;
    return G_SOURCE_REMOVE;
}

gboolean GameWindow::OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) noexcept {
    auto* self = static_cast<GameWindow*>(data);
    self->m_reported_position = {event->x, event->y};
    self->ReportPlacement();
    return FALSE;
}

void GameWindow::OnWindowAllocate(GtkWidget*, GdkRectangle*, gpointer data) noexcept {
    static_cast<GameWindow*>(data)->ReportPlacement();
}

void GameWindow::ReportPlacement() {
    // The size is the one the toolkit has laid the window out at, not the one the window
    // system just reported: until the layout has caught up, the toolkit compares a new
    // request with the old size and can drop it as "no change".
    const gs::Box box{m_reported_position.x, m_reported_position.y,
                      gtk_widget_get_allocated_width(m_window),
                      gtk_widget_get_allocated_height(m_window)};
    if (const std::optional<gs::Box> send = m_placement.Reported(box, NowMs()))
        MoveTo(GTK_WINDOW(m_window), *send);
    WatchPlacement();
    // A window manager rearranges windows after a monitor change in its own time, and may
    // leave the game window mostly off the screen: it is looked at again as it reports.
    if (m_monitors_changed_ms >= 0 && NowMs() - m_monitors_changed_ms < kMonitorSettleMs)
        m_app.Defer(this, [this]() { KeepOnAMonitor(); });
}

void GameWindow::ToggleWindowMode() {
    m_fill_work_area = !m_fill_work_area;
    ApplyWindowMode();
}

void GameWindow::Layout(int cx, int cy) {
    const gs::Box browser = gs::BrowserLayoutBox(cx, cy);
    gtk_layout_move(GTK_LAYOUT(m_layout), m_browser.Widget(), browser.x, browser.y);
    gtk_widget_set_size_request(m_browser.Widget(), std::max(browser.width, 0),
                                std::max(browser.height, 0));
    if (!m_ready) return;
    m_picture.Play();
    for (const gs::ButtonPlacement& p : gs::LayoutButtons(cx, m_skin)) {
        GtkWidget* w = m_buttons[IndexOf(p.button)]->Widget();
        gtk_layout_move(GTK_LAYOUT(m_layout), w, p.box.x, p.box.y);
        gtk_widget_set_size_request(w, std::max(p.box.width, 0), std::max(p.box.height, 0));
    }
}

void GameWindow::OnSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data) noexcept {
    auto* self = static_cast<GameWindow*>(data);
    if (allocation->width == self->m_cx && allocation->height == self->m_cy) return;
    self->m_cx = allocation->width;
    self->m_cy = allocation->height;
    // Children moved during an allocation keep their old place until the next one, so the
    // layout runs right after it.
    if (!self->m_layout_source) self->m_layout_source = g_idle_add_full(G_PRIORITY_HIGH_IDLE, OnLayoutIdle, self, nullptr);
}

gboolean GameWindow::OnLayoutIdle(gpointer data) noexcept {
    auto* self = static_cast<GameWindow*>(data);
    self->m_layout_source = 0;
    self->Layout(self->m_cx, self->m_cy);
    gtk_widget_queue_draw(self->m_layout);
    return G_SOURCE_REMOVE;
}

gboolean GameWindow::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data) noexcept {
    auto* self = static_cast<GameWindow*>(data);
    const int cw = gtk_widget_get_allocated_width(widget);
    const int ch = gtk_widget_get_allocated_height(widget);
    auto stretch = [cr](const SkinImage& image, const gs::Box& to) {
        if (image.Empty() || to.width <= 0 || to.height <= 0) return;
        cairo_save(cr);
        cairo_rectangle(cr, to.x, to.y, to.width, to.height);
        cairo_clip(cr);
        cairo_translate(cr, to.x, to.y);
        cairo_scale(cr, static_cast<double>(to.width) / image.Width(),
                    static_cast<double>(to.height) / image.Height());
        gdk_cairo_set_source_pixbuf(cr, image.Pixbuf(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_restore(cr);
    };
    if (self->m_background.Empty()) {
        // Without a background image the band is a plain dark strip.
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        cairo_paint(cr);
    }
    stretch(self->m_background, {0, 0, cw, ch});
    stretch(self->m_corner, gs::kCornerImageBox);
    self->m_title.Draw(widget, cr);
    return FALSE;
}

gboolean GameWindow::OnMotion(GtkWidget* widget, GdkEventMotion* event, gpointer data) noexcept {
    auto* self = static_cast<GameWindow*>(data);
    if (self->m_press && (event->state & (GDK_BUTTON1_MASK << (self->m_press->button - 1))) &&
        gs::BandDragStarts(self->m_press->point, {static_cast<int>(event->x_root),
                                                  static_cast<int>(event->y_root)})) {
        const Press press = *self->m_press;
        self->m_press.reset();
        self->BeginDrag(press, event->time);
        return TRUE;
    }
    const gs::Rect client{0, 0, gtk_widget_get_allocated_width(widget),
                          gtk_widget_get_allocated_height(widget)};
    const gs::HitZone zone = gs::HitZoneAt(static_cast<int>(event->x), static_cast<int>(event->y), client);
    if (zone != self->m_hit_zone) {
        self->m_hit_zone = zone;
        GdkWindow* window = gtk_widget_get_window(widget);
        GdkCursor* cursor = zone == gs::HitZone::TopLeft
                                ? gdk_cursor_new_from_name(gdk_window_get_display(window), "nw-resize")
                                : nullptr;
        gdk_window_set_cursor(gtk_layout_get_bin_window(GTK_LAYOUT(widget)), cursor);
        if (cursor) g_object_unref(cursor);
    }
    return FALSE;
}

gboolean GameWindow::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) noexcept {
    auto* self = static_cast<GameWindow*>(data);
    if (GameWindowButton(*event) != GDK_BUTTON_PRIMARY) return FALSE;
    if (event->type == GDK_2BUTTON_PRESS) {
        self->m_press.reset();
        self->m_app.Defer(self, [self]() { self->ToggleWindowMode(); });
        return TRUE;
    }
    if (event->type != GDK_BUTTON_PRESS) return TRUE;
    // The move or size starts once the pointer has moved (OnMotion), with the button that is
    // really held, whichever it is delivered as.
    self->m_press = Press{{static_cast<int>(event->x_root), static_cast<int>(event->y_root)},
                          self->m_hit_zone, event->button};
    // A compositor's move anchors at the pointer, not at the point it is given: started late,
    // the window would trail the pointer by the threshold. Wayland compositors take a double
    // click apart from their own move, so the move starts with the press there.
    if (OnWaylandDisplay(self->m_window)) {
        const Press press = *self->m_press;
        self->m_press.reset();
        self->BeginDrag(press, event->time);
    }
    return TRUE;
}

void GameWindow::BeginDrag(const Press& press, guint32 time) {
    GtkWindow* window = GTK_WINDOW(m_window);
    const gint held = static_cast<gint>(press.button);
    if (press.zone == gs::HitZone::TopLeft)
        gtk_window_begin_resize_drag(window, GDK_WINDOW_EDGE_NORTH_WEST, held, press.point.x,
                                     press.point.y, time);
    else
        gtk_window_begin_move_drag(window, held, press.point.x, press.point.y, time);
}

gboolean GameWindow::OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) noexcept {
    auto* self = static_cast<GameWindow*>(data);
    if (self->m_press && event->button == self->m_press->button) self->m_press.reset();
    return FALSE;
}

gboolean GameWindow::OnKey(GtkWidget*, GdkEventKey* event, gpointer data) noexcept {
    return static_cast<GameWindow*>(data)->PreTranslate(InputKindOfKey(*event), KeyOf(event->keyval));
}

bool GameWindow::PreTranslate(gs::InputKind kind, gs::Key key) {
    switch (gs::PreTranslate(kind, key).action) {
    case gs::PreTranslateAction::Reload:
        m_browser.Refresh();
        return true;
    case gs::PreTranslateAction::HotKey:
        Tray(gs::TrayEvent::HotKey);
        return true;
    case gs::PreTranslateAction::Swallow:
        return true;  // nothing, the page included, sees Esc
    case gs::PreTranslateAction::ForwardKey:
    case gs::PreTranslateAction::PassOn:
        break;  // GTK delivers it to the focused widget
    }
    return false;
}

gboolean GameWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer data) noexcept {
    // A close request from outside closes at once, without the question.
    static_cast<GameWindow*>(data)->End();
    return TRUE;
}

void GameWindow::OnCommand(gs::GameButton button) {
    switch (button) {
    case gs::GameButton::Close: AskAndClose(); break;
    case gs::GameButton::Cache: AskAndClearCache(); break;
    case gs::GameButton::Window: ToggleWindowMode(); break;
    case gs::GameButton::Minimise: gtk_window_iconify(GTK_WINDOW(m_window)); break;
    case gs::GameButton::Tray: Tray(gs::TrayEvent::TrayButton); break;
    case gs::GameButton::Refresh: m_browser.Refresh(); break;
    case gs::GameButton::Pay:
    case gs::GameButton::Web:
    case gs::GameButton::Service:
    case gs::GameButton::Forum: OpenPage(button); break;
    }
}

void GameWindow::AskAndClose() {
    if (MessageBox::Run(GTK_WINDOW(m_window), m_skin.close_question,
                        gs::kPromptCaption, MessageButtons::OkCancel))
        End();
}

void GameWindow::AskAndClearCache() {
    if (!MessageBox::Run(GTK_WINDOW(m_window), gs::kClearCacheQuestion, gs::kPromptCaption,
                         MessageButtons::OkCancel))
        return;
    m_app.ClearCache(
        [this]() {
            m_app.Defer(this, [this]() {
                MessageBox::Run(GTK_WINDOW(m_window), gs::kClearCacheDone, gs::kClearCacheDoneCaption,
                                MessageButtons::Ok);
            });
        },
        this);
}

void GameWindow::OpenPage(gs::GameButton button) {
    if (const std::optional<std::string> address = gs::LinkToOpen(m_app.Config(), button))
        m_app.OpenInBrowser(m_window, WebHost::EngineUri(TextCodec::Utf8FromCp936(*address)));
}

void GameWindow::Tray(gs::TrayEvent event) {
    if (m_ended) return;
    // The desktop is asked which tray it offers only after the game page's load: an event
    // before its answer waits for it (or a bound, for a bus that never answers), so that the
    // window goes where the desktop's tray would take it and not to the task bar.
    if (!m_tray.Present() && !m_hosts.Settled() && !m_tray_wait_over) {
        m_tray_waiting.push_back(event);
        if (!m_tray_wait_timer) m_tray_wait_timer = g_timeout_add(kTrayWaitBoundMs, OnTrayWaitOver, this);
        StartTrayAndHotKey();
        return;
    }
    const gs::TrayStep step = gs::Next(m_tray_state, event);
    m_tray_state = step.state;
    // An icon in place keeps its kind; otherwise the desktop as it is now decides.
    const gs::TrayKind kind = m_tray.Present() ? m_tray_kind : gs::ChooseTray(m_hosts.Now());
    uint32_t effects = gs::TrayEffectsFor(kind, step.effects);
    if (effects & gs::kAddIcon) {
        if (m_tray.Add(kind, m_hosts.Bus(), m_icon.Pixbuf(), m_app.Config().Get("game_traybtn_tips")))
            m_tray_kind = kind;
        else
            effects = gs::WithWayBack(effects, false);
    }
    if (effects & gs::kHideWindow) gtk_widget_hide(m_window);
    if (effects & gs::kMinimiseWindow) gtk_window_iconify(GTK_WINDOW(m_window));
    if (effects & gs::kShowWindow) {
        gtk_widget_show(m_window);
        gtk_window_deiconify(GTK_WINDOW(m_window));
        gtk_window_present(GTK_WINDOW(m_window));
    }
    if (effects & gs::kRemoveIcon) m_tray.Remove();
}

gboolean GameWindow::OnTrayWaitOver(gpointer data) noexcept {
    auto* self = static_cast<GameWindow*>(data);
    self->m_tray_wait_timer = 0;
    self->RunWaitingTrayEvents();
    return G_SOURCE_REMOVE;
}

void GameWindow::RunWaitingTrayEvents() {
    if (m_tray_wait_timer) g_source_remove(m_tray_wait_timer);
    m_tray_wait_timer = 0;
    m_tray_wait_over = true;
    std::vector<gs::TrayEvent> events;
    events.swap(m_tray_waiting);
    for (gs::TrayEvent event : events) Tray(event);
}

void GameWindow::TrayHostChanged(gs::TrayKind kind, gs::TrayHostChange change) {
    if (m_ended) return;
    const bool ours = m_tray.Present() && m_tray_kind == kind;
    // A tray we are not in can go; one coming back matters only to an icon that is not up.
    if (change == gs::TrayHostChange::Lost ? !ours : m_tray.Present()) return;
    const gs::TrayStep step = gs::TrayHostChanged(m_tray_state, change);
    m_tray_state = step.state;
    // The toolkit's X tray icon waits for the next tray itself and says when it is in again.
    if ((step.effects & gs::kRemoveIcon) && kind != gs::TrayKind::XEmbed) m_tray.Remove();
    if (step.effects & gs::kMinimiseWindow) {
        // Mapped minimised: reachable from the task bar, and F4 still toggles as before.
        gtk_window_iconify(GTK_WINDOW(m_window));
        gtk_widget_show(m_window);
    }
    if (step.effects & gs::kAddIcon) {
        const gs::TrayKind now = gs::ChooseTray(m_hosts.Now());
        if (m_tray.Add(now, m_hosts.Bus(), m_icon.Pixbuf(), m_app.Config().Get("game_traybtn_tips")))
            m_tray_kind = now;
    }
}

void GameWindow::OnTrayMenu(gs::TrayCommand command) {
    switch (gs::TrayMenuActionFor(command)) {
    case gs::TrayMenuAction::EndWindow: End(); break;  // "关闭": no question asked
    case gs::TrayMenuAction::ShowWindow: Tray(gs::TrayEvent::IconDoubleClick); break;
    case gs::TrayMenuAction::None: break;
    }
}

void GameWindow::End() {
    if (m_ended) return;
    m_ended = true;
    m_hot_key_claim.Released();
    if (m_hot_key_retry) g_source_remove(m_hot_key_retry);
    m_hot_key_retry = 0;
    m_hot_key.Unregister();
    m_tray.Remove();
    gtk_widget_hide(m_window);
    m_app.GameEnded();
}

void GameWindow::LeaveDesktop() {
    m_hot_key.Unregister();
    m_tray.Remove();
    gdk_display_flush(gtk_widget_get_display(m_window));
}

gs::BridgeWindow GameWindow::OwnerWindow() const {
    return m_ended ? gs::BridgeWindow::None : gs::BridgeWindow::Game;
}

void GameWindow::Home() { m_browser.Refresh(); }

void GameWindow::SetName(std::string_view title) {
    m_title.SetText(title);
    const gs::Box& b = m_title.Box();
    gtk_widget_queue_draw_area(m_layout, b.x - 1, b.y - 1, b.width + 2, b.height + 2);
}

void GameWindow::ClearCache() { m_app.ClearCache(nullptr); }

void GameWindow::FullScreen() {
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

void GameWindow::CoverMonitor(const gs::Monitor& monitor) {
    Place(gs::FullScreenTargetOn(monitor));
    // A window manager that keeps its panels above other windows (KWin) lets a window
    // cover them only in its full-screen state; the placement above serves the others.
    gtk_window_fullscreen(GTK_WINDOW(m_window));
    m_asked_full_screen = true;
}

void GameWindow::SetWindow() {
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

std::string GameWindow::Version() { return m_app.Config().Get("version"); }

}  // namespace gsgtk
