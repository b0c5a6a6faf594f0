/*
 * Handles Wayland specifics and compiles to no-ops without GDK's Wayland backend. It offers a
 * display check, an after-realize hook that announces client-side decorations, and a launch
 * context stamped with the current event time. WaylandPlacement sizes a window through maximise
 * and unmaximise because a client cannot place itself. It keeps a pending size while maximised and
 * applies it from the window-state handler once the compositor reports the unmaximise.
 */
#include "gtk/windows/WaylandSurface.h"

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <algorithm>

namespace gsgtk {
namespace {

#ifdef GDK_WINDOWING_WAYLAND
// Connected after the default handler, so the GdkWindow already exists when this runs.
void OnRealize(GtkWidget* widget, gpointer) noexcept {
    GdkWindow* window = gtk_widget_get_window(widget);
    // GTK announces its own frame only for windows it decorates itself; a window without
    // decorations would otherwise get the compositor's (sway draws one by default).
    if (window && GDK_IS_WAYLAND_WINDOW(window)) gdk_wayland_window_announce_csd(window);
}
#endif

}  // namespace

bool OnWaylandDisplay(GtkWidget* widget) {
#ifdef GDK_WINDOWING_WAYLAND
    // A null widget falls back to the default display.
    GdkDisplay* display = widget ? gtk_widget_get_display(widget) : gdk_display_get_default();
    return display && GDK_IS_WAYLAND_DISPLAY(display);
#else
    (void)widget;
    return false;
#endif
}

void AnnounceOwnFrame(GtkWindow* window) {
#ifdef GDK_WINDOWING_WAYLAND
    if (!OnWaylandDisplay(GTK_WIDGET(window))) return;
    g_signal_connect_after(window, "realize", G_CALLBACK(OnRealize), nullptr);
#else
    (void)window;
#endif
}

// The caller owns the returned reference. Outside an event the timestamp is GDK_CURRENT_TIME.
GAppLaunchContext* NewWaylandLaunchContext(GtkWidget* widget) {
    if (!OnWaylandDisplay(widget)) return nullptr;
    GdkAppLaunchContext* context = gdk_display_get_app_launch_context(gtk_widget_get_display(widget));
    gdk_app_launch_context_set_timestamp(context, gtk_get_current_event_time());
    return G_APP_LAUNCH_CONTEXT(context);
}

void WaylandPlacement::Attach(GtkWindow* window) {
    m_window = window;
    // `this` is the handler data, which is how Detach finds the handler to disconnect.
    g_signal_connect(window, "window-state-event", G_CALLBACK(OnState), this);
}

void WaylandPlacement::Detach() {
    if (m_window) g_signal_handlers_disconnect_by_data(m_window, this);
    m_window = nullptr;
}

void WaylandPlacement::FillWorkArea(const gs::Box& area) {
    if (!m_window) return;
    // A pending size is dropped so a later unmaximise does not shrink the filled window.
    m_width_after_unmaximise = m_height_after_unmaximise = 0;
    // Sizes are clamped to at least 1, so a zero-width area asks for width 1.
    gtk_window_resize(m_window, std::max(area.width, 1), std::max(area.height, 1));
    // A compositor that ignored the first request answers a later one with the size it
    // has, which would undo the size just asked for.
    if (!gtk_widget_get_mapped(GTK_WIDGET(m_window)) || m_maximise_seen) gtk_window_maximize(m_window);
}

// For example, Resize(800, 600) on a maximised window stores 800 and 600 and unmaximises; OnState
// then resizes once the maximised bit clears and resets the pair to 0.
void WaylandPlacement::Resize(int width, int height) {
    if (!m_window) return;
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (gtk_window_is_maximized(m_window)) {
        m_width_after_unmaximise = width;
        m_height_after_unmaximise = height;
        gtk_window_unmaximize(m_window);
        return;
    }
    gtk_window_resize(m_window, width, height);
}

gboolean WaylandPlacement::OnState(GtkWidget*, GdkEventWindowState* event, gpointer data) noexcept {
    auto* self = static_cast<WaylandPlacement*>(data);
    // Any maximised state marks the compositor as one that maximises, which FillWorkArea relies
    // on.
    const bool maximised = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
    if (maximised) self->m_maximise_seen = true;
    // Applied only when the maximised bit itself changed to off and a size is pending.
    if ((event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) && !maximised && self->m_width_after_unmaximise > 0) {
        gtk_window_resize(self->m_window, self->m_width_after_unmaximise, self->m_height_after_unmaximise);
        self->m_width_after_unmaximise = self->m_height_after_unmaximise = 0;
    }
    // FALSE leaves the event to other handlers.
    return FALSE;
}

}  // namespace gsgtk
