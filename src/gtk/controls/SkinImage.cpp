#include "gtk/controls/SkinImage.h"

#include "gtk/app/TextCodec.h"

#include <string>

namespace gsgtk {

SkinImage& SkinImage::operator=(SkinImage&& o) noexcept {
    if (this != &o) {
        Reset();
        m_pixbuf = o.m_pixbuf;
        o.m_pixbuf = nullptr;
    }
    return *this;
}

bool SkinImage::Load(std::string_view cp936_path) {
    Reset();
    const std::string path = TextCodec::LocalPath(cp936_path);
    // A folder (an empty configured name gives "data/") or a broken file loads nothing.
    if (path.empty() || !g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return false;
    GError* error = nullptr;
    m_pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
    if (error) g_error_free(error);
    return m_pixbuf != nullptr;
}

void SkinImage::Reset() {
    if (m_pixbuf) g_object_unref(m_pixbuf);
    m_pixbuf = nullptr;
}

}  // namespace gsgtk
