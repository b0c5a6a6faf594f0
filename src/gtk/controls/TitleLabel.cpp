#include "gtk/controls/TitleLabel.h"

#include "core/controls/LabelText.h"
#include "gtk/app/TextCodec.h"

#include <string_view>

namespace gsgtk {
namespace {

constexpr char kFont[] = "WenQuanYi Micro Hei, Sans 9";

}  // namespace

void TitleLabel::Draw(GtkWidget* parent, cairo_t* cr) const {
    if (m_text.empty() || m_box.width <= 0 || m_box.height <= 0) return;
    PangoLayout* layout = gtk_widget_create_pango_layout(parent, nullptr);
    PangoFontDescription* font = pango_font_description_from_string(kFont);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);

    // Widths are measured on the UTF-8 form of each CP936 piece; the break rules stay byte-wise.
    const gs::MeasureFn measure = [layout](std::string_view piece) {
        const std::string utf8 = TextCodec::Utf8FromCp936(piece);
        pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        return w;
    };
    pango_layout_set_text(layout, "Ag", -1);
    int line_w = 0, line_h = 0;
    pango_layout_get_pixel_size(layout, &line_w, &line_h);

    // Only the lines that can show are laid out: a page's title may run to megabytes.
    const gs::LabelLayout lines = gs::LayoutShownLabel(m_text, 0, m_box.height, m_box.width, line_h, {}, measure);
    cairo_save(cr);
    cairo_rectangle(cr, m_box.x, m_box.y, m_box.width, m_box.height);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, m_r, m_g, m_b);
    for (const gs::PlacedLine& line : lines.lines) {
        const std::string utf8 = TextCodec::Utf8FromCp936(line.text);
        pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
        cairo_move_to(cr, m_box.x, m_box.y + line.top);
        pango_cairo_show_layout(cr, layout);
    }
    cairo_restore(cr);
    g_object_unref(layout);
}

}  // namespace gsgtk
