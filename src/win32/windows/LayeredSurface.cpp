/*
 * Makes the DIB section a layered window's surface is set from, returning an empty surface on any
 * failure, and fills one straight from a GDI+ image's pixels; a surface marked filled tells the
 * render it need not draw the image again.
 */
#include "win32/windows/LayeredSurface.h"

#include <cstdint>

LayeredSurface NewLayeredSurface(int w, int h) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;  // bottom-up rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Rows of w 32-bit pixels; sums in 64 bits, so a huge image fails here instead of wrapping.
    const uint64_t bytes = ((static_cast<uint64_t>(w) * 32 + 31) >> 3 & ~uint64_t{3}) * static_cast<uint64_t>(h);
    LayeredSurface surface;
    // Each row is rounded up to whole 4-byte units: w = 3, h = 2 gives ((96 + 31) >> 3 & ~3) * 2 =
    // 24 bytes. A zero or negative size, or more than 0x7FFFFFFF bytes, returns the empty surface.
    if (w <= 0 || h <= 0 || bytes > 0x7FFFFFFF) return surface;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(bytes);
    void* bits = nullptr;
    surface.bitmap.Reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // A fresh empty surface is returned, so a bitmap made without pixel memory is released here.
    if (!surface.bitmap || !bits) return LayeredSurface{};
    surface.bits = bits;
    surface.width = w;
    surface.height = h;
    return surface;
}

LayeredSurface FilledLayeredSurface(gdip::GpImage* image) {
    UINT w = 0, h = 0;
    // Sizes above INT_MAX are refused before the casts to int.
    if (!image || gdip::GdipGetImageWidth(image, &w) != gdip::Ok || gdip::GdipGetImageHeight(image, &h) != gdip::Ok ||
        w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        return LayeredSurface{};
    LayeredSurface surface = NewLayeredSurface(static_cast<int>(w), static_cast<int>(h));
    // When the pixels cannot be copied, the empty surface is returned and the caller draws the
    // image itself.
    if (!surface || !gdip::CopyPremultipliedBottomUp(image, surface.width, surface.height, surface.bits))
        return LayeredSurface{};
    surface.filled = true;
    return surface;
}
