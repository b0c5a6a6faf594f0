#pragma once
// GDI+ for the Windows shell: the flat functions and types, plus an owner for one image.

#include "win32/Win32.h"

#include <objidl.h>
// The header needs the COM declarations above.
#include <gdiplus.h>

#include <memory>

namespace gdip {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

struct ImageDeleter {
    void operator()(GpImage* image) const { GdipDisposeImage(image); }
};
using ImagePtr = std::unique_ptr<GpImage, ImageDeleter>;

// Loads any format the decoder reads; null when the file is missing or unreadable.
inline ImagePtr LoadImageFile(const wchar_t* path) {
    if (!path || !*path) return nullptr;
    GpImage* image = nullptr;
    if (GdipLoadImageFromFile(path, &image) != Ok) return nullptr;
    return ImagePtr(image);
}

}  // namespace gdip
