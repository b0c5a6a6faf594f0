/*
 * Makes a skin button from a GTK drawing area. GTK events become core button events, and gs::Next
 * turns each one into a new track state plus effects. Feed carries those effects out as focus,
 * redraw or click. OnDraw asks gs::ChooseFace which of the three images to paint, based on the
 * tracked pushed and hover state and which images loaded. The object owns the widget: it is
 * ref-sunk when built and unreffed when destroyed. Every signal handler carries `this`, so the
 * destructor disconnects them before anything else.
 */
#include "gtk/controls/SkinButton.h"

#include "gtk/app/CoreEvents.h"
#include "gtk/app/TextCodec.h"

#include <utility>

namespace gsgtk {

SkinButton::SkinButton() {
    m_widget = gtk_drawing_area_new();
    // Takes over the floating reference, so the widget stays alive after a container drops it
    // until the destructor unrefs it.
    g_object_ref_sink(m_widget);
    gtk_widget_add_events(m_widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                        GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_FOCUS_CHANGE_MASK);
    g_signal_connect(m_widget, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(m_widget, "event", G_CALLBACK(OnEvent), this);
    g_signal_connect(m_widget, "state-flags-changed", G_CALLBACK(OnStateFlags), this);
}

SkinButton::~SkinButton() {
    // Disconnecting first means no handler reaches this object while the widget is being removed
    // and released.
    g_signal_handlers_disconnect_by_data(m_widget, this);
    if (GtkWidget* parent = gtk_widget_get_parent(m_widget)) gtk_container_remove(GTK_CONTAINER(parent), m_widget);
    g_object_unref(m_widget);
}

// Each Load resets its face before reading, so a path that fails clears that face instead of
// keeping the old image.
void SkinButton::SetSkinImages(std::string_view normal, std::string_view down, std::string_view over) {
    m_normal.Load(normal);
    m_down.Load(down);
    m_over.Load(over);
}

void SkinButton::SetSkinImages(SkinImage normal, SkinImage down, SkinImage over) {
    m_normal = std::move(normal);
    m_down = std::move(down);
    m_over = std::move(over);
}

void SkinButton::SetTipText(std::string_view cp936_text) {
    const std::string text = TextCodec::Utf8FromCp936(cp936_text);
    // Empty converted text clears the tool tip instead of setting an empty one.
    gtk_widget_set_tooltip_text(m_widget, text.empty() ? nullptr : text.c_str());
}

// Coordinates are relative to the allocation, and the right and bottom edges are excluded: with a
// width of 80, x from 0 up to just under 80 counts as over.
bool SkinButton::PointerOver(double x, double y) const {
    return x >= 0 && y >= 0 && x < gtk_widget_get_allocated_width(m_widget) &&
           y < gtk_widget_get_allocated_height(m_widget);
}

void SkinButton::Feed(const gs::ButtonEvent& event) {
    const gs::ButtonStep step = gs::Next(m_track, event);
    // The new state is stored before any follow-up events are fed, because the recursive Feed
    // calls below start from m_track.
    m_track = step.state;
    // GTK always delivers leave events: the tracking is armed or cancelled as soon as asked.
    if (step.effects & gs::kArmLeaveTracking) Feed({gs::ButtonEventKind::LeaveTrackingArmed, event.over});
    if (step.effects & gs::kCancelLeaveTracking) Feed({gs::ButtonEventKind::LeaveTrackingCancelled, event.over});
    // The pointer grab of a press is GTK's own, from press to release.
    if (step.effects & gs::kTakeFocus) gtk_widget_grab_focus(m_widget);
    // Either effect can change the face OnDraw chooses, so either one queues a redraw.
    if (step.effects & (gs::kInvalidate | gs::kSetPushed)) gtk_widget_queue_draw(m_widget);
    // The click is reported last, after focus and redraw have been handled for this step.
    if ((step.effects & gs::kClick) && on_click) on_click();
}

gboolean SkinButton::OnEvent(GtkWidget*, GdkEvent* event, gpointer data) noexcept {
    auto* self = static_cast<SkinButton*>(data);
    const bool button_event =
        event->type == GDK_BUTTON_PRESS || event->type == GDK_2BUTTON_PRESS || event->type == GDK_BUTTON_RELEASE;
    // The button number is rewritten in the event itself, so both ButtonEventOf and the return
    // test below see the rewritten number. A right press can then be handled and consumed like a
    // left one.
    if (button_event && self->m_right_as_left) event->button.button = GameWindowButton(event->button);
    // Only motion and release events compute `over`; for every other event it stays false.
    bool over = false;
    if (event->type == GDK_MOTION_NOTIFY) over = self->PointerOver(event->motion.x, event->motion.y);
    if (event->type == GDK_BUTTON_RELEASE) over = self->PointerOver(event->button.x, event->button.y);
    const std::optional<gs::ButtonEvent> e = ButtonEventOf(*event, self->m_track.pressed, over);
    // When ButtonEventOf yields nothing, the event leaves the track unchanged.
    if (e) self->Feed(*e);
    // Presses and releases of the left button are the button's own.
    return button_event && event->button.button == GDK_BUTTON_PRIMARY;
}

void SkinButton::OnStateFlags(GtkWidget* w, GtkStateFlags, gpointer data) noexcept {
    // Only the insensitive state is reported; becoming sensitive again feeds nothing.
    if (gtk_widget_get_state_flags(w) & GTK_STATE_FLAG_INSENSITIVE)
        static_cast<SkinButton*>(data)->Feed({gs::ButtonEventKind::Disabled, false});
}

gboolean SkinButton::OnDraw(GtkWidget* w, cairo_t* cr, gpointer data) noexcept {
    auto* self = static_cast<SkinButton*>(data);
    gs::ButtonFaceInput in;
    in.selected = self->m_track.pushed;
    in.hover = self->m_track.hover;
    in.has_normal = !self->m_normal.Empty();
    in.has_down = !self->m_down.Empty();
    in.has_over = !self->m_over.Empty();
    // Core picks the face from the pushed and hover state and from which of the three images
    // actually loaded.
    const gs::ButtonFace face = gs::ChooseFace(in);
    const SkinImage* image = nullptr;
    switch (face.source) {
    case gs::FaceSource::NormalImage: image = &self->m_normal; break;
    case gs::FaceSource::DownImage: image = &self->m_down; break;
    case gs::FaceSource::OverImage: image = &self->m_over; break;
    default: break;
    }
    const int w_px = gtk_widget_get_allocated_width(w);
    const int h_px = gtk_widget_get_allocated_height(w);
    cairo_rectangle(cr, 0, 0, w_px, h_px);
    // The clip keeps an image larger than the allocation from painting outside the button.
    cairo_clip(cr);
    // Three outcomes: a chosen image that loaded is painted; no chosen source paints the face
    // colour; a chosen source whose image is empty paints nothing, so the parent shows through.
    if (image && !image->Empty()) {
        // 1:1 from the corner; whatever the image does not cover stays as the parent drew it.
        gdk_cairo_set_source_pixbuf(cr, image->Pixbuf(), 0, 0);
        cairo_paint(cr);
    } else if (!image) {
        cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);  // the button face colour
        cairo_paint(cr);
    }
    // TRUE stops any further draw handlers for this widget.
    return TRUE;
}

}  // namespace gsgtk
