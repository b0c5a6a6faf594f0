#pragma once
// GDI+ for the Windows shell: the flat functions and types, plus an owner for one image.

#include "win32/Win32.h"
#include "win32/controls/PictureFile.h"

#include <objidl.h>
// The header needs the COM declarations above.
#include <gdiplus.h>

#include <cstddef>
#include <cstring>
#include <memory>

namespace gdip {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

struct ImageDeleter {
    void operator()(GpImage* image) const { GdipDisposeImage(image); }
};
using ImagePtr = std::unique_ptr<GpImage, ImageDeleter>;

// Loads any format the decoder reads; null when the file is missing or unreadable, not a
// regular file, or a picture over the size bound.
inline ImagePtr LoadImageFile(const wchar_t* path) {
    if (!path || !*path || !PictureFileUsable(path)) return nullptr;
    GpImage* image = nullptr;
    if (GdipLoadImageFromFile(path, &image) != Ok) return nullptr;
    return ImagePtr(image);
}

// A bitmap's pixels at its own size into `bits`: w x h 32-bit pixels, bottom-up rows,
// premultiplied BGRA. That is what drawing it at (0, 0) onto a cleared 32-bit surface gives,
// without a GDI+ drawing surface and its per-call set-up. False for an image that is not a
// bitmap (a metafile), a size that is not the image's, or pixels that cannot be read.
inline bool CopyPremultipliedBottomUp(GpImage* image, int w, int h, void* bits) {
    ImageType type = ImageTypeUnknown;
    if (!image || !bits || w <= 0 || h <= 0 || GdipGetImageType(image, &type) != Ok || type != ImageTypeBitmap)
        return false;
    UINT iw = 0, ih = 0;
    GdipGetImageWidth(image, &iw);
    GdipGetImageHeight(image, &ih);
    if (iw != static_cast<UINT>(w) || ih != static_cast<UINT>(h)) return false;
    auto* bitmap = static_cast<GpBitmap*>(image);
    const GpRect all{0, 0, w, h};
    BitmapData data{};
    if (GdipBitmapLockBits(bitmap, &all, ImageLockModeRead, PixelFormat32bppPARGB, &data) != Ok) return false;
    const size_t row = static_cast<size_t>(w) * 4;
    const auto* from = static_cast<const BYTE*>(data.Scan0);
    auto* to = static_cast<BYTE*>(bits);
    for (int y = 0; y < h; ++y)
        std::memcpy(to + static_cast<size_t>(h - 1 - y) * row, from + static_cast<ptrdiff_t>(y) * data.Stride, row);
    GdipBitmapUnlockBits(bitmap, &data);
    return true;
}

}  // namespace gdip
