#pragma once
// A skin button: a drawing area that paints its normal, down or over image 1:1 from its
// top-left corner (the face colour where an image is missing), tracks hover and press the
// way core's button rules say, shows a tool tip and reports a click.

#include "core/controls/ButtonFace.h"
#include "gtk/controls/SkinImage.h"

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <string_view>

namespace gsgtk {

class SkinButton {
public:
    SkinButton();
    ~SkinButton();
    SkinButton(const SkinButton&) = delete;
    SkinButton& operator=(const SkinButton&) = delete;

    GtkWidget* Widget() const { return m_widget; }

    // CP936 paths; a file that does not load leaves that face empty. Does not repaint.
    void SetSkinImages(std::string_view normal, std::string_view down, std::string_view over);
    // Faces already read.
    void SetSkinImages(SkinImage normal, SkinImage down, SkinImage over);
    void SetTipText(std::string_view cp936_text);
    void SetName(const char* name) { gtk_widget_set_name(m_widget, name); }
    // Inside the game window the right button presses it as the left one does.
    void SetRightButtonAsLeft(bool on) { m_right_as_left = on; }

    std::function<void()> on_click;

private:
    static gboolean OnDraw(GtkWidget* w, cairo_t* cr, gpointer self) noexcept;
    static gboolean OnEvent(GtkWidget* w, GdkEvent* event, gpointer self) noexcept;
    static void OnStateFlags(GtkWidget* w, GtkStateFlags previous, gpointer self) noexcept;
    void Feed(const gs::ButtonEvent& event);
    bool PointerOver(double x, double y) const;

    GtkWidget* m_widget = nullptr;
    SkinImage m_normal, m_down, m_over;
    gs::ButtonTrack m_track;
    bool m_right_as_left = false;
};

}  // namespace gsgtk
