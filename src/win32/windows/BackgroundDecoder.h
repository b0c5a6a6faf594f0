#pragma once
// Decodes one image file on a worker thread, so a window can be built while its background
// image is still coming in. The image belongs to the worker until Take, which waits for it
// and hands it over; nothing is shared while the worker runs (it has its own copy of the
// path). Where no thread can be made, the constructor decodes in place.

#include "win32/Win32.h"
#include "win32/windows/GdiPlus.h"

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

private:
    static unsigned __stdcall ThreadMain(void* self);
    void Join();

    std::wstring m_path;
    HANDLE m_thread = nullptr;
    gdip::ImagePtr m_image;
};
