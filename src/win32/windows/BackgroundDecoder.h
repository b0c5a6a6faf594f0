#pragma once
// Decodes one image file on a worker thread, so a window can be built while its background
// image is still coming in; the worker also fills the layered surface the window will be
// given, so the window only hands that to the system. Image and surface belong to the worker
// until taken (each take waits for it); nothing is shared while the worker runs (it has its
// own copy of the path). Where no thread can be made, the constructor does it all in place.

#include "win32/Win32.h"
#include "win32/framework/GdiPlus.h"
#include "win32/windows/LayeredSurface.h"

#include <string>

class BackgroundDecoder {
public:
    // GDI+ must be running and stay so until Take or destruction.
    explicit BackgroundDecoder(std::wstring path);
    // Waits for the worker; an image not taken is dropped.
    ~BackgroundDecoder();
    BackgroundDecoder(const BackgroundDecoder&) = delete;
    BackgroundDecoder& operator=(const BackgroundDecoder&) = delete;

    // The decoded image, null when the file is missing or unreadable; only the first call
    // gets it.
    gdip::ImagePtr Take();
    // The image's pixels as a layered surface at its own size; none when there is no image
    // or it is not a bitmap. Only the first call gets it.
    LayeredSurface TakeSurface();

private:
    static unsigned __stdcall ThreadMain(void* self);
    void Decode();
    void Join();

    std::wstring m_path;
    HANDLE m_thread = nullptr;
    gdip::ImagePtr m_image;
    LayeredSurface m_surface;
};
