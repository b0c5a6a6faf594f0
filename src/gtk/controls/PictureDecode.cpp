/*
 * Decodes picture bytes with a gdk-pixbuf loader and reads picture files, both held to core's size
 * bound. DecodePicture first checks the header, then listens for the size the loader announces; a
 * picture over the bound is decoded at one pixel and thrown away.
 */
#include "gtk/controls/PictureDecode.h"

#include "core/controls/PictureBound.h"
#include "gtk/app/InstallationFileRead.h"
#include "gtk/app/TextCodec.h"

namespace gsgtk {
namespace {

// Handler for the loader's "size-prepared" signal; `over` points at DecodePicture's local flag,
// and returning early keeps the announced size.
void OnSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer over) noexcept {
    if (width > 0 && height > 0 &&
        gs::PictureSizeWithinBound(static_cast<uint64_t>(width), static_cast<uint64_t>(height)))
        return;
    // Decoded at one pixel instead, then dropped.
    *static_cast<bool*>(over) = true;
    // Asking for a 1x1 result makes the loader scale down, so the full-size buffer of an oversized
    // picture is never allocated.
    gdk_pixbuf_loader_set_size(loader, 1, 1);
}

}  // namespace

GdkPixbuf* DecodePicture(const uint8_t* data, size_t size) {
    if (!data || size == 0 || !gs::PictureHeaderWithinBound(data, size)) return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    bool over = false;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &over);
    GdkPixbuf* pixbuf = nullptr;
    const bool written = gdk_pixbuf_loader_write(loader, data, size, nullptr);
    // Close runs even after a failed write, so the loader is always finished before it is
    // released.
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    if (written && closed && !over) {
        pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        // The loader owns the pixbuf it returns; this extra reference keeps it alive after the
        // loader is unreffed below and becomes the caller's reference.
        if (pixbuf) g_object_ref(pixbuf);
    }
    g_object_unref(loader);
    return pixbuf;
}

bool ReadPictureFile(const std::string& cp936_path, std::string& bytes) {
    const std::string path = TextCodec::LocalPath(cp936_path);
    // Any file kind other than a regular file, such as a folder or a device, returns false.
    return ReadInstallationFile(path, gs::kMaxPictureFileBytes, bytes) == gs::FileKind::Regular;
}

}  // namespace gsgtk
