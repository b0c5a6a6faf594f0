#pragma once
// An owned GdkPixbuf loaded from a configured CP936 path; empty when the file does not load.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string_view>

namespace gsgtk {

class SkinImage {
public:
    SkinImage() = default;
    explicit SkinImage(std::string_view cp936_path) { Load(cp936_path); }
    // Another holder of an image already read (a pixbuf is never changed once read).
    static SkinImage Shared(GdkPixbuf* pixbuf) {
        SkinImage image;
        image.m_pixbuf = pixbuf ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr;
        return image;
    }
    ~SkinImage() { Reset(); }
    SkinImage(const SkinImage&) = delete;
    SkinImage& operator=(const SkinImage&) = delete;
    SkinImage(SkinImage&& o) noexcept : m_pixbuf(o.m_pixbuf) { o.m_pixbuf = nullptr; }
    SkinImage& operator=(SkinImage&& o) noexcept;

    // Replaces the image; a file that does not load leaves it empty.
    bool Load(std::string_view cp936_path);
    void Reset();

    bool Empty() const { return m_pixbuf == nullptr; }
    GdkPixbuf* Pixbuf() const { return m_pixbuf; }
    int Width() const { return m_pixbuf ? gdk_pixbuf_get_width(m_pixbuf) : 0; }
    int Height() const { return m_pixbuf ? gdk_pixbuf_get_height(m_pixbuf) : 0; }

private:
    GdkPixbuf* m_pixbuf = nullptr;
};

}  // namespace gsgtk
