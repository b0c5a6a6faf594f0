#pragma once
// The bitmap a layered window's surface is set from: a 32-bit bottom-up DIB section of
// w x h pixels, premultiplied BGRA once filled. It can be made and filled on any thread, so
// the login background's is filled by the worker that decodes the image, and the window
// only hands it to the system when it first draws.

#include "win32/Win32.h"
#include "win32/framework/GdiObject.h"
#include "win32/framework/GdiPlus.h"

struct LayeredSurface {
    GdiBitmap bitmap;
    void* bits = nullptr;
    int width = 0;
    int height = 0;
    // Holds an image's pixels; otherwise the image has yet to be drawn on it.
    bool filled = false;

    explicit operator bool() const { return bitmap && bits; }
    bool Fits(int w, int h) const { return *this && width == w && height == h; }
};

// A new surface; none for an empty size or one too large to address.
LayeredSurface NewLayeredSurface(int w, int h);

// A surface holding a bitmap image's pixels at the image's own size; none for no image, an
// image that is not a bitmap (a metafile is drawn instead) or pixels that cannot be read.
LayeredSurface FilledLayeredSurface(gdip::GpImage* image);
