#include "gtk/windows/GameWindow.h"

#include "core/app/ConfigText.h"
#include "core/windows/FullScreenState.h"
#include "core/windows/GameTexts.h"
#include "gtk/app/ShellApp.h"
#include "gtk/app/TextCodec.h"
#include "gtk/windows/MessageBox.h"

#include <algorithm>

namespace gsgtk {
namespace {

size_t IndexOf(gs::GameButton b) { return static_cast<size_t>(b); }

GdkMonitor* PrimaryMonitor(GtkWidget* widget) {
    GdkDisplay* display = gtk_widget_get_display(widget);
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    return monitor ? monitor : gdk_display_get_monitor(display, 0);
}

gs::Rect ToRect(const GdkRectangle& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

void MoveTo(GtkWindow* window, const gs::Box& box) {
    gtk_window_move(window, box.x, box.y);
    gtk_window_resize(window, std::max(box.width, 1), std::max(box.height, 1));
}

}  // namespace

GameWindow::GameWindow(ShellApp& app, const std::string& cp936_url)
    : m_app(app), m_browser(app, *this), m_skin(gs::ReadGameSkin(app.Config())) {
    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(m_window, "gameshell-game");
    gtk_window_set_decorated(GTK_WINDOW(m_window), FALSE);
    gtk_window_set_title(GTK_WINDOW(m_window), "");
    gtk_window_set_role(GTK_WINDOW(m_window), "game");
    g_signal_connect(m_window, "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDelete), this);

    m_layout = gtk_layout_new(nullptr, nullptr);
    gtk_widget_set_app_paintable(m_layout, TRUE);
    gtk_widget_add_events(m_layout, GDK_BUTTON_PRESS_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(m_layout, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(m_layout, "size-allocate", G_CALLBACK(OnSizeAllocate), this);
    g_signal_connect(m_layout, "button-press-event", G_CALLBACK(OnButtonPress), this);
    g_signal_connect(m_layout, "motion-notify-event", G_CALLBACK(OnMotion), this);
    gtk_container_add(GTK_CONTAINER(m_window), m_layout);

    m_hot_key.Register([this]() { Tray(gs::TrayEvent::HotKey); });
    m_ready = true;

    // The page first: its load runs while the skin is decoded.
    m_browser.SetRightButtonAsLeft(true);
    m_browser.on_title = [this](const std::string& title) {
        gtk_window_set_title(GTK_WINDOW(m_window), title.c_str());
    };
    // The client area the window will have once it fills the work area.
    const gs::Box target = gs::WindowModeTarget(true, WorkArea());
    const gs::Box first = gs::BrowserCreationBox(target.width, target.height);
    gtk_widget_set_size_request(m_browser.Widget(), std::max(first.width, 0),
                                std::max(first.height, 0));
    gtk_layout_put(GTK_LAYOUT(m_layout), m_browser.Widget(), first.x, first.y);
    m_browser.Navigate(cp936_url);

    m_background.Load(gs::SkinPath(m_skin.background));
    m_title.SetText(m_skin.title);
    const gs::Rgb colour = m_skin.title_colour;
    m_title.SetColour(colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
    m_title.SetBox(gs::TitleBox(m_skin));
    m_corner.Load(gs::SkinPath(m_skin.picture));
    // The picture control animates out of sight: the band shows the still corner image.
    const gs::Box picture = gs::PictureBox(m_skin);
    gtk_widget_set_size_request(m_picture.Widget(), picture.width, picture.height);
    gtk_layout_put(GTK_LAYOUT(m_layout), m_picture.Widget(), picture.x, picture.y);
    m_picture.LoadFromFile(gs::SkinPath(m_skin.picture));
    m_picture.Play();
    gtk_widget_set_no_show_all(m_picture.Widget(), TRUE);
    gtk_widget_hide(m_picture.Widget());
    m_icon.Load("data\\main.ico");
    if (!m_icon.Empty()) gtk_window_set_icon(GTK_WINDOW(m_window), m_icon.Pixbuf());

    for (gs::GameButton b : gs::kInitOrder) {
        const gs::GameButtonInfo& info = gs::InfoOf(b);
        auto button = std::make_unique<SkinButton>();
        const gs::ButtonSkin& skin = gs::SkinOf(m_skin, b);
        button->SetName(info.key_prefix);
        button->SetSkinImages(gs::SkinPath(skin.normal), gs::SkinPath(skin.down), gs::SkinPath(skin.over));
        if (info.has_tip) button->SetTipText(skin.tips);
        button->on_click = [this, b]() { m_app.Defer(this, [this, b]() { OnCommand(b); }); };
        gtk_layout_put(GTK_LAYOUT(m_layout), button->Widget(), 0, 0);
        gtk_widget_set_no_show_all(button->Widget(), info.hidden);
        m_buttons[IndexOf(b)] = std::move(button);
    }

    m_tray.on_double_click = [this]() { Tray(gs::TrayEvent::IconDoubleClick); };
    m_tray.on_menu_command = [this](unsigned command) {
        if (command == gs::kTrayMenu[0].command) End();  // "关闭": no question asked
        else if (command == gs::kTrayOpenCommand) gtk_window_present(GTK_WINDOW(m_window));
    };
}

GameWindow::~GameWindow() {
    m_app.CancelDeferred(this);
    if (m_layout_source) g_source_remove(m_layout_source);
    m_hot_key.Unregister();
    m_tray.Remove();
    g_signal_handlers_disconnect_by_data(m_window, this);
    g_signal_handlers_disconnect_by_data(m_layout, this);
    m_buttons = {};
    gtk_widget_destroy(m_window);
}

void GameWindow::Show() {
    m_fill_work_area = true;
    ApplyWindowMode();
    gtk_widget_show_all(m_window);
    gtk_window_present(GTK_WINDOW(m_window));
}

gs::Rect GameWindow::WorkArea() const {
    GdkRectangle area{0, 0, 1000, 800};
    if (GdkMonitor* monitor = PrimaryMonitor(m_window)) gdk_monitor_get_workarea(monitor, &area);
    return ToRect(area);
}

gs::Rect GameWindow::ScreenArea() const {
    GdkRectangle area{0, 0, 1000, 800};
    if (GdkMonitor* monitor = PrimaryMonitor(m_window)) gdk_monitor_get_geometry(monitor, &area);
    return ToRect(area);
}

void GameWindow::ApplyWindowMode() {
    MoveTo(GTK_WINDOW(m_window), gs::WindowModeTarget(m_fill_work_area, WorkArea()));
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
    const gs::Rect client{0, 0, gtk_widget_get_allocated_width(widget),
                          gtk_widget_get_allocated_height(widget)};
    const int zone = gs::HitZone(static_cast<int>(event->x), static_cast<int>(event->y), client);
    if (zone != self->m_hit_zone) {
        self->m_hit_zone = zone;
        GdkWindow* window = gtk_widget_get_window(widget);
        GdkCursor* cursor = zone == gs::kHitZoneTopLeft
                                ? gdk_cursor_new_from_name(gdk_window_get_display(window), "nw-resize")
                                : nullptr;
        gdk_window_set_cursor(gtk_layout_get_bin_window(GTK_LAYOUT(widget)), cursor);
        if (cursor) g_object_unref(cursor);
    }
    return FALSE;
}

gboolean GameWindow::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) noexcept {
    auto* self = static_cast<GameWindow*>(data);
    if (event->button != 1) return FALSE;
    GtkWindow* window = GTK_WINDOW(self->m_window);
    if (event->type == GDK_2BUTTON_PRESS) {
        self->m_app.Defer(self, [self]() { self->ToggleWindowMode(); });
        return TRUE;
    }
    if (event->type != GDK_BUTTON_PRESS) return TRUE;
    const gint x = static_cast<gint>(event->x_root), y = static_cast<gint>(event->y_root);
    if (self->m_hit_zone == gs::kHitZoneTopLeft)
        gtk_window_begin_resize_drag(window, GDK_WINDOW_EDGE_NORTH_WEST, 1, x, y, event->time);
    else
        gtk_window_begin_move_drag(window, 1, x, y, event->time);
    return TRUE;
}

gboolean GameWindow::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) noexcept {
    auto* self = static_cast<GameWindow*>(data);
    switch (event->keyval) {
    case GDK_KEY_F5:
        self->m_browser.Refresh();
        return TRUE;
    case GDK_KEY_Escape:
        return TRUE;  // swallowed: nothing, the page included, sees Esc
    default:
        return FALSE;
    }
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
    case gs::GameButton::Forum: OpenPage(gs::InfoOf(button).url_key); break;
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

void GameWindow::OpenPage(const char* url_key) {
    if (!url_key) return;
    const std::string url = TextCodec::Utf8FromCp936(m_app.Config().Get(url_key));
    if (url.empty()) return;
    // Failures are not reported: nothing opens.
    g_app_info_launch_default_for_uri(WebHost::EngineUri(url).c_str(), nullptr, nullptr);
}

void GameWindow::Tray(gs::TrayEvent event) {
    const gs::TrayStep step = gs::Next(m_tray_state, event);
    m_tray_state = step.state;
    if (step.effects & gs::kAddIcon)
        m_tray.Add(m_icon.Pixbuf(), m_app.Config().Get("game_traybtn_tips"));
    if (step.effects & gs::kHideWindow) gtk_widget_hide(m_window);
    if (step.effects & gs::kShowWindow) {
        gtk_widget_show(m_window);
        gtk_window_present(GTK_WINDOW(m_window));
    }
    if (step.effects & gs::kRemoveIcon) m_tray.Remove();
}

void GameWindow::End() {
    if (m_ended) return;
    m_ended = true;
    m_hot_key.Unregister();
    m_tray.Remove();
    gtk_widget_hide(m_window);
    m_app.GameEnded();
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
    if (step.action == gs::FullScreenAction::SaveAndCover) {
        gint x = 0, y = 0, w = 0, h = 0;
        gtk_window_get_position(GTK_WINDOW(m_window), &x, &y);
        gtk_window_get_size(GTK_WINDOW(m_window), &w, &h);
        m_saved_placement = {x, y, w, h};
        const gs::Rect screen = ScreenArea();
        MoveTo(GTK_WINDOW(m_window),
               {screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top});
    }
    m_full_screen = step.on;
}

void GameWindow::SetWindow() {
    const gs::FullScreenStep step = gs::Next(m_full_screen, gs::FullScreenEvent::Leave);
    if (step.action == gs::FullScreenAction::Restore) MoveTo(GTK_WINDOW(m_window), m_saved_placement);
    m_full_screen = step.on;
}

std::string GameWindow::Version() { return m_app.Config().Get("version"); }

}  // namespace gsgtk
