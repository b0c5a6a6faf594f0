/*
 * Builds the border-less, fixed-size login window: a layout holding the login page and two skin
 * buttons at the boxes the skin gives, drawn over a background image whose opaque pixels, together
 * with the control rectangles, form the window's shape. The size comes from the image, or else
 * from the controls, or else 800 x 600. A left press on the bare layout moves the window, F5
 * reloads the page, and the close button asks before ending the run. The page's script reaches the
 * window through the bridge methods at the end, which can hide the background, minimise the window
 * and bring it back.
 */
#include "gtk/windows/LoginWindow.h"

#include "core/app/SkinSettings.h"

#include "core/app/ConfigText.h"
#include "core/windows/LoginTexts.h"
#include "gtk/app/CoreEvents.h"
#include "gtk/app/ShellApp.h"
#include "gtk/app/TextCodec.h"
#include "gtk/windows/MessageBox.h"
#include "gtk/windows/WaylandSurface.h"

#include <algorithm>
#include <cstdlib>

namespace gsgtk {
namespace {

// Size of the plain window used when there is no background image and its controls need
// no more room.
constexpr int kFallbackWidth = 800;
constexpr int kFallbackHeight = 600;

}  // namespace

// The skin is read before anything else because every box, image path and the page's address come
// from it.
LoginWindow::LoginWindow(ShellApp& app) : m_app(app), m_browser(app, *this) {
    const gs::LoginSkin skin = gs::ReadLoginSkin(m_app.Config());
    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(m_window, "gameshell-login");
    gtk_window_set_decorated(GTK_WINDOW(m_window), FALSE);
    AnnounceOwnFrame(GTK_WINDOW(m_window));
    gtk_window_set_resizable(GTK_WINDOW(m_window), FALSE);
    gtk_widget_set_app_paintable(m_window, TRUE);
    gtk_window_set_title(GTK_WINDOW(m_window), "");
    gtk_window_set_role(GTK_WINDOW(m_window), "login");
    // With an RGBA visual, the clear pixels OnDraw paints are see-through; without one, only the
    // shape trims the window.
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(m_window)))
        gtk_widget_set_visual(m_window, rgba);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(m_window, "key-press-event", G_CALLBACK(OnKey), this);

    m_layout = gtk_layout_new(nullptr, nullptr);
    gtk_widget_set_app_paintable(m_layout, TRUE);
    // A layout receives no button presses unless asked for them, and OnButtonPress needs them to
    // start a move.
    gtk_widget_add_events(m_layout, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(m_layout, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(m_layout, "button-press-event", G_CALLBACK(OnButtonPress), this);
    gtk_container_add(GTK_CONTAINER(m_window), m_layout);

    // The page first, so the engine starts while the skin is read.
    m_browser_box = skin.browser;
    // The box is kept as well, because the window's size and shape are computed from it later.
    PlaceControl(m_browser.Widget(), m_browser_box);
    m_browser.on_loaded = [this](const std::string& uri) { m_app.LoginPageLoaded(uri); };
    m_browser.on_title = [this](const std::string& title) {
        gtk_window_set_title(GTK_WINDOW(m_window), title.c_str());
    };
    m_browser.Navigate(skin.url);

    m_minimise_box = skin.minimise.box;
    PlaceControl(m_minimise.Widget(), m_minimise_box);
    m_minimise.SetName("login-minimise");
    m_minimise.SetSkinImages(gs::SkinPath(skin.minimise.normal), gs::SkinPath(skin.minimise.down),
                             gs::SkinPath(skin.minimise.over));
    m_minimise.SetTipText(gs::TextOf(gs::LoginText::MinimiseTip));
    m_minimise.on_click = [this]() { Minimise(); };

    m_close_box = skin.close.box;
    PlaceControl(m_close.Widget(), m_close_box);
    m_close.SetName("login-close");
    m_close.SetSkinImages(gs::SkinPath(skin.close.normal), gs::SkinPath(skin.close.down),
                          gs::SkinPath(skin.close.over));
    m_close.SetTipText(gs::TextOf(gs::LoginText::CloseTip));
    // Deferred so the modal question runs from the main loop rather than inside the button's own
    // click handling.
    m_close.on_click = [this]() { m_app.Defer(this, [this]() { OnCloseClicked(); }); };

    const std::string background = m_app.Config().LoginBackgroundPath();
    // An empty path leaves the image empty, which takes the branch below.
    if (!background.empty()) m_background.Load(background);
    if (!m_background.Empty()) {
        m_width = m_background.Width();
        m_height = m_background.Height();
    } else {
        // The window must reach the far edge of every control, with negative sizes counted as
        // zero: browser {10,40,780,500}, minimise {740,5,20,20} and close {770,5,20,20} give 790 x
        // 540.
        for (const gs::Box& b : {m_browser_box, m_minimise_box, m_close_box}) {
            m_width = std::max(m_width, b.x + std::max(b.width, 0));
            m_height = std::max(m_height, b.y + std::max(b.height, 0));
        }
        // This happens, for example, when every box is empty or sits at a negative position.
        if (m_width <= 0 || m_height <= 0) {
            m_width = kFallbackWidth;
            m_height = kFallbackHeight;
        }
    }
    gtk_widget_set_size_request(m_layout, m_width, m_height);
    gtk_window_set_default_size(GTK_WINDOW(m_window), m_width, m_height);

    // An icon that fails to load leaves the toolkit's default icon.
    const SkinImage icon("data\\main.ico");
    if (!icon.Empty()) gtk_window_set_icon(GTK_WINDOW(m_window), icon.Pixbuf());
}

LoginWindow::~LoginWindow() {
    // Deferred work such as the close question is cancelled first, so none of it runs against the
    // destroyed window.
    m_app.CancelDeferred(this);
    g_signal_handlers_disconnect_by_data(m_window, this);
    g_signal_handlers_disconnect_by_data(m_layout, this);
    gtk_widget_destroy(m_window);
}

void LoginWindow::PlaceControl(GtkWidget* widget, const gs::Box& box) {
    gtk_widget_set_size_request(widget, std::max(box.width, 0), std::max(box.height, 0));
    gtk_layout_put(GTK_LAYOUT(m_layout), widget, box.x, box.y);
    // A box with no area hides its control, and ApplyShape then leaves it out of the shape.
    gtk_widget_set_visible(widget, box.width > 0 && box.height > 0);
}

void LoginWindow::Show() {
    // Centred on the work area of the primary monitor.
    GdkDisplay* display = gtk_widget_get_display(m_window);
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (monitor) {
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        // For example, a work area at x 0 with width 1920 and a window 790 wide gives x = 565; a
        // window larger than the work area gets a negative offset.
        gtk_window_move(GTK_WINDOW(m_window), area.x + (area.width - m_width) / 2,
                        area.y + (area.height - m_height) / 2);
    }
    gtk_widget_show(m_layout);
    gtk_widget_show(m_window);
    ApplyShape();
    gtk_window_present(GTK_WINDOW(m_window));
}

void LoginWindow::ApplyShape() {
    cairo_region_t* region = nullptr;
    // There are three cases: no image and not hidden gives a full rectangle; hidden, with or
    // without an image, gives only the controls; otherwise the image's opaque pixels are used.
    if (m_background.Empty()) {
        if (!m_background_hidden) {
            // The plain fallback is a rectangle.
            gtk_widget_shape_combine_region(m_window, nullptr);
            gtk_widget_input_shape_combine_region(m_window, nullptr);
            return;
        }
        region = cairo_region_create();
    } else if (m_background_hidden) {
        region = cairo_region_create();
    } else {
        // The image is drawn onto a surface the window's size, and the region built from it covers
        // every pixel that is not fully transparent.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_width, m_height);
        cairo_t* cr = cairo_create(surface);
        gdk_cairo_set_source_pixbuf(cr, m_background.Pixbuf(), 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        region = gdk_cairo_region_create_from_surface(surface);
        cairo_surface_destroy(surface);
    }
    // The controls float over the image: they keep their whole rectangles.
    for (const gs::Box& b : {m_browser_box, m_minimise_box, m_close_box}) {
        // Controls hidden by PlaceControl add nothing, so no invisible hole is left clickable.
        if (b.width <= 0 || b.height <= 0) continue;
        const cairo_rectangle_int_t r{b.x, b.y, b.width, b.height};
        cairo_region_union_rectangle(region, &r);
    }
    // A Wayland surface is shaped by its alpha alone; there the toolkit would only clip its
    // own drawing to the shape, and the image hidden by show_game would never be painted over.
    if (!OnWaylandDisplay(m_window)) gtk_widget_shape_combine_region(m_window, region);
    // The input shape is always set, so clicks on transparent parts fall through to whatever lies
    // below the window.
    gtk_widget_input_shape_combine_region(m_window, region);
    cairo_region_destroy(region);
}

gboolean LoginWindow::OnDraw(GtkWidget*, cairo_t* cr, gpointer data) noexcept {
    auto* self = static_cast<LoginWindow*>(data);
    cairo_save(cr);
    // SOURCE replaces pixels rather than blending, so the clear paint below really empties them
    // instead of drawing nothing over the previous frame.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (self->m_background.Empty() && !self->m_background_hidden) {
        cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
        cairo_paint(cr);
    } else {
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        cairo_paint(cr);
        if (!self->m_background_hidden && !self->m_background.Empty()) {
            gdk_cairo_set_source_pixbuf(cr, self->m_background.Pixbuf(), 0, 0);
            cairo_paint(cr);
        }
    }
    cairo_restore(cr);
    return FALSE;  // the controls draw on top
}

gboolean LoginWindow::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) noexcept {
    auto* self = static_cast<LoginWindow*>(data);
    // Double and triple clicks come as their own event types and other buttons are ignored; only a
    // single left press starts the drag, and everything else propagates.
    if (event->type != GDK_BUTTON_PRESS || event->button != 1) return FALSE;
    gtk_window_begin_move_drag(GTK_WINDOW(self->m_window), static_cast<gint>(event->button),
                               static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
    return TRUE;
}

gboolean LoginWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer) noexcept {
    // A close request from the window manager ends the run the ordinary way.
    gtk_main_quit();
    return TRUE;
}

gboolean LoginWindow::OnKey(GtkWidget*, GdkEventKey* event, gpointer data) noexcept {
    // Every key goes on to the page and none ends the window; F5 reloads the page.
    if (gs::LoginPreTranslate(InputKindOfKey(*event), KeyOf(event->keyval)).action != gs::PreTranslateAction::Reload)
        return FALSE;
    static_cast<LoginWindow*>(data)->m_browser.Refresh();
    return TRUE;
}

void LoginWindow::Minimise() { gtk_window_iconify(GTK_WINDOW(m_window)); }

void LoginWindow::OnCloseClicked() {
    // The run ends only when the question is confirmed; a cancel leaves the window as it was.
    if (MessageBox::Run(GTK_WINDOW(m_window), gs::TextOf(gs::LoginText::CloseQuestion),
                        gs::TextOf(gs::LoginText::CloseQuestionCaption), MessageButtons::OkCancel))
        m_app.EndAtOnce();
}

void LoginWindow::HideBackground() {
    m_background_hidden = true;
    // Redrawing alone would not change the shape, so the image's outline is dropped first and the
    // controls are left as the only visible and clickable parts.
    ApplyShape();
    gtk_widget_queue_draw(m_window);
}

gs::Box LoginWindow::Placement() const {
    gint x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(m_window), &x, &y);
    // The position is what the window system reports, while the size is the one computed in the
    // constructor, since the window is not resizable.
    return {x, y, m_width, m_height};
}

gs::BridgeWindow LoginWindow::OwnerWindow() const { return gs::BridgeWindow::Login; }

void LoginWindow::Home() { m_browser.Refresh(); }

void LoginWindow::ShowGame(std::string_view url) { m_app.ShowGame(std::string(url)); }
bool LoginWindow::GameWindowUp() const { return m_app.GameUp(); }

// Closing only minimises, so ShowLogin can bring the same window back.
void LoginWindow::CloseLogin() { Minimise(); }

void LoginWindow::ShowLogin() {
    // The shape is rebuilt only when the background was hidden; deiconify followed by present then
    // restores and raises the window either way.
    if (m_background_hidden) {
        m_background_hidden = false;
        ApplyShape();
        gtk_widget_queue_draw(m_window);
    }
    gtk_window_deiconify(GTK_WINDOW(m_window));
    gtk_window_present(GTK_WINDOW(m_window));
}

void LoginWindow::ClearCache() { m_app.ClearCache(nullptr); }

std::string LoginWindow::Version() { return m_app.Config().Get("version"); }

}  // namespace gsgtk
