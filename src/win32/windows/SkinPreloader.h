#pragma once
// Reads a window's skin images on a worker thread before the window is built, so building it
// does not wait for the files. The images belong to the worker until the first request,
// which waits for it; nothing is shared while it runs (it has its own copy of the paths).
// An image asked for that the worker did not read, or could not load, is read on the spot,
// so a missing or damaged file ends up exactly as without the preloader.

#include "win32/controls/SkinImageSource.h"

#include <atomic>
#include <string>
#include <vector>

class SkinPreloader : public SkinImageSource {
public:
    // `done_window`, when given, is posted `done_message` once the reading has ended (at once
    // when no worker could start).
    SkinPreloader(std::vector<std::string> bitmaps, std::vector<std::string> icons, HWND done_window = nullptr,
                  UINT done_message = 0);
    // Waits for the worker; images not taken are freed.
    ~SkinPreloader() override;
    SkinPreloader(const SkinPreloader&) = delete;
    SkinPreloader& operator=(const SkinPreloader&) = delete;

    // Each read-ahead image goes to one request for its path; a path listed twice serves two.
    HBITMAP Bitmap(const std::string& path) override;
    HICON Icon(const std::string& path) override;
    // The worker has read every image (or never ran): asking now waits for nothing but its end.
    bool Done() const;

private:
    struct Entry {
        std::string path;
        HANDLE image = nullptr;
        bool icon = false;
    };
    static unsigned __stdcall ThreadMain(void* self);
    void Join();
    HANDLE Take(const std::string& path, bool icon);

    std::vector<Entry> m_entries;
    HANDLE m_thread = nullptr;
    std::atomic<bool> m_read{false};  // the worker has read every image
    HWND m_done_window = nullptr;
    UINT m_done_message = 0;
};
