#include "gtk/controls/SkinImage.h"

#include "gtk/controls/PictureDecode.h"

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
    // A folder (an empty configured name gives "data/"), a FIFO or device, a broken file or
    // a picture over the size bound loads nothing.
    std::string bytes;
    if (!ReadPictureFile(std::string(cp936_path), bytes)) return false;
    m_pixbuf = DecodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return m_pixbuf != nullptr;
}

void SkinImage::Reset() {
    if (m_pixbuf) g_object_unref(m_pixbuf);
    m_pixbuf = nullptr;
}

}  // namespace gsgtk
