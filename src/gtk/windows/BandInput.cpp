#include "gtk/windows/BandInput.h"

#include "core/windows/BandDrag.h"
#include "gtk/app/CoreEvents.h"
#include "gtk/windows/WaylandSurface.h"

namespace gsgtk {

BandInput::BandInput(GtkWidget* window, GtkWidget* band) : m_window(window), m_band(band) {
    gtk_widget_add_events(m_band, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(m_band, "button-press-event", G_CALLBACK(OnButtonPress), this);
    g_signal_connect(m_band, "motion-notify-event", G_CALLBACK(OnMotion), this);
    g_signal_connect(m_band, "button-release-event", G_CALLBACK(OnButtonRelease), this);
}

BandInput::~BandInput() { g_signal_handlers_disconnect_by_data(m_band, this); }

gboolean BandInput::OnMotion(GtkWidget* widget, GdkEventMotion* event, gpointer data) noexcept {
    auto* self = static_cast<BandInput*>(data);
    if (self->m_press && (event->state & (GDK_BUTTON1_MASK << (self->m_press->button - 1))) &&
        gs::BandDragStarts(self->m_press->point, {static_cast<int>(event->x_root), static_cast<int>(event->y_root)})) {
        const Press press = *self->m_press;
        self->m_press.reset();
        self->BeginDrag(press, event->time);
        return TRUE;
    }
    const gs::Rect client{0, 0, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)};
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

gboolean BandInput::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) noexcept {
    auto* self = static_cast<BandInput*>(data);
    if (GameWindowButton(*event) != GDK_BUTTON_PRIMARY) return FALSE;
    if (event->type == GDK_2BUTTON_PRESS) {
        self->m_press.reset();
        if (self->on_double_click) self->on_double_click();
        return TRUE;
    }
    if (event->type != GDK_BUTTON_PRESS) return TRUE;
    // The move or size starts once the pointer has moved (OnMotion), with the button that is
    // really held, whichever it is delivered as.
    self->m_press =
        Press{{static_cast<int>(event->x_root), static_cast<int>(event->y_root)}, self->m_hit_zone, event->button};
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

void BandInput::BeginDrag(const Press& press, guint32 time) {
    GtkWindow* window = GTK_WINDOW(m_window);
    const gint held = static_cast<gint>(press.button);
    if (press.zone == gs::HitZone::TopLeft)
        gtk_window_begin_resize_drag(window, GDK_WINDOW_EDGE_NORTH_WEST, held, press.point.x, press.point.y, time);
    else gtk_window_begin_move_drag(window, held, press.point.x, press.point.y, time);
}

gboolean BandInput::OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) noexcept {
    auto* self = static_cast<BandInput*>(data);
    if (self->m_press && event->button == self->m_press->button) self->m_press.reset();
    return FALSE;
}

}  // namespace gsgtk
