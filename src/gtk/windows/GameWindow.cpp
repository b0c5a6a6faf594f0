#include "gtk/windows/GameWindow.h"

#include "core/app/ConfigText.h"
#include "core/windows/GameTexts.h"
#include "core/windows/LinkButtons.h"
#include "gtk/app/CoreEvents.h"
#include "gtk/app/ShellApp.h"
#include "gtk/app/TextCodec.h"
#include "gtk/windows/MessageBox.h"
#include "gtk/windows/WaylandSurface.h"

#include <algorithm>

namespace gsgtk {
namespace {

size_t IndexOf(gs::GameButton b) { return static_cast<size_t>(b); }

// The longest the window waits for its page to commit before it shows.
constexpr guint kShowBoundMs = 500;
// The longest the tray and the hot key wait for the game page's first load.
constexpr guint kTrayStartBoundMs = 2000;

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
    m_placement.emplace(m_app, m_window, m_opening);
    gtk_window_set_title(GTK_WINDOW(m_window), "");
    gtk_window_set_role(GTK_WINDOW(m_window), "game");
    g_signal_connect(m_window, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(m_window, "key-release-event", G_CALLBACK(OnKey), this);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDelete), this);

    m_layout = gtk_layout_new(nullptr, nullptr);
    gtk_widget_set_app_paintable(m_layout, TRUE);
    g_signal_connect(m_layout, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(m_layout, "size-allocate", G_CALLBACK(OnSizeAllocate), this);
    m_band_input.emplace(m_window, m_layout);
    m_band_input->on_double_click = [this]() { m_app.Defer(this, [this]() { m_placement->ToggleWindowMode(); }); };
    gtk_container_add(GTK_CONTAINER(m_window), m_layout);

    m_tray.emplace(m_app, m_window, m_icon);
    m_tray->on_hot_key = [this]() { PreTranslate(gs::InputKind::HotKey, gs::Key::Other); };
    m_tray->on_close = [this]() { End(); };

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
        if (!m_tray->Started()) m_app.Defer(this, [this]() { m_tray->Start(); });
    };
    m_tray->StartWithin(kTrayStartBoundMs);
}

void GameWindow::PlaceBrowser() {
    // The client area the window will have once it fills the work area (a round trip to the
    // display, read once for the first placement too).
    const gs::Box target = gs::WindowModeTargetOn(true, m_placement->ReadOpeningMonitor());
    const gs::Box first = gs::BrowserCreationBox(target.width, target.height);
    gtk_widget_set_size_request(m_browser.Widget(), std::max(first.width, 0), std::max(first.height, 0));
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
    if (m_show_timer) g_source_remove(m_show_timer);
    m_tray.reset();
    m_band_input.reset();
    m_placement.reset();
    g_signal_handlers_disconnect_by_data(m_window, this);
    g_signal_handlers_disconnect_by_data(m_layout, this);
    m_buttons = {};
    gtk_widget_destroy(m_window);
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
    m_placement->Open();
    gtk_widget_show_all(m_window);
    gtk_window_present(GTK_WINDOW(m_window));
}

void GameWindow::Layout(int cx, int cy) {
    const gs::Box browser = gs::BrowserLayoutBox(cx, cy);
    gtk_layout_move(GTK_LAYOUT(m_layout), m_browser.Widget(), browser.x, browser.y);
    gtk_widget_set_size_request(m_browser.Widget(), std::max(browser.width, 0), std::max(browser.height, 0));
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
    if (!self->m_layout_source)
        self->m_layout_source = g_idle_add_full(G_PRIORITY_HIGH_IDLE, OnLayoutIdle, self, nullptr);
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
        cairo_scale(cr, static_cast<double>(to.width) / image.Width(), static_cast<double>(to.height) / image.Height());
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

gboolean GameWindow::OnKey(GtkWidget*, GdkEventKey* event, gpointer data) noexcept {
    return static_cast<GameWindow*>(data)->PreTranslate(InputKindOfKey(*event), KeyOf(event->keyval));
}

bool GameWindow::PreTranslate(gs::InputKind kind, gs::Key key) {
    switch (gs::PreTranslate(kind, key).action) {
    case gs::PreTranslateAction::Reload: m_browser.Refresh(); return true;
    case gs::PreTranslateAction::HotKey: m_tray->Event(gs::TrayEvent::HotKey); return true;
    case gs::PreTranslateAction::Swallow: return true;  // nothing, the page included, sees Esc
    case gs::PreTranslateAction::ForwardKey:
    case gs::PreTranslateAction::PassOn: break;  // GTK delivers it to the focused widget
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
    case gs::GameButton::Window: m_placement->ToggleWindowMode(); break;
    case gs::GameButton::Minimise: gtk_window_iconify(GTK_WINDOW(m_window)); break;
    case gs::GameButton::Tray: m_tray->Event(gs::TrayEvent::TrayButton); break;
    case gs::GameButton::Refresh: m_browser.Refresh(); break;
    case gs::GameButton::Pay:
    case gs::GameButton::Web:
    case gs::GameButton::Service:
    case gs::GameButton::Forum: OpenPage(button); break;
    }
}

void GameWindow::AskAndClose() {
    if (MessageBox::Run(GTK_WINDOW(m_window), m_skin.close_question, gs::kPromptCaption, MessageButtons::OkCancel))
        End();
}

void GameWindow::AskAndClearCache() {
    if (!MessageBox::Run(GTK_WINDOW(m_window), gs::kClearCacheQuestion, gs::kPromptCaption, MessageButtons::OkCancel))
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

void GameWindow::End() {
    if (m_ended) return;
    m_ended = true;
    m_placement->Ended();
    m_tray->End();
    gtk_widget_hide(m_window);
    m_app.GameEnded();
}

void GameWindow::LeaveDesktop() {
    m_tray->LeaveDesktop();
    gdk_display_flush(gtk_widget_get_display(m_window));
}

gs::BridgeWindow GameWindow::OwnerWindow() const { return m_ended ? gs::BridgeWindow::None : gs::BridgeWindow::Game; }

void GameWindow::Home() { m_browser.Refresh(); }

void GameWindow::SetName(std::string_view title) {
    m_title.SetText(title);
    const gs::Box& b = m_title.Box();
    gtk_widget_queue_draw_area(m_layout, b.x - 1, b.y - 1, b.width + 2, b.height + 2);
}

void GameWindow::ClearCache() { m_app.ClearCache(nullptr); }

void GameWindow::FullScreen() { m_placement->EnterFullScreen(); }

void GameWindow::SetWindow() { m_placement->LeaveFullScreen(); }

std::string GameWindow::Version() { return m_app.Config().Get("version"); }

}  // namespace gsgtk
