#pragma once
// The game window's title: CP936 text broken into lines by core's label rules and drawn
// transparently (over whatever the window painted beneath it) in the configured colour, with
// a CJK font so Chinese titles render.

#include "core/controls/Rect.h"

#include <gtk/gtk.h>

#include <string>
#include <string_view>

namespace gsgtk {

class TitleLabel {
public:
    void SetText(std::string_view cp936_text) { m_text.assign(cp936_text); }
    const std::string& Text() const { return m_text; }
    void SetColour(double r, double g, double b) {
        m_r = r;
        m_g = g;
        m_b = b;
    }
    void SetBox(const gs::Box& box) { m_box = box; }
    const gs::Box& Box() const { return m_box; }

    // Draws into the parent's context, clipped to the label's box.
    void Draw(GtkWidget* parent, cairo_t* cr) const;

private:
    std::string m_text;  // CP936
    gs::Box m_box;
    double m_r = 0, m_g = 0, m_b = 0;
};

}  // namespace gsgtk
