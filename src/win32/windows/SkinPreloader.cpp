/*
 * Starts one worker that reads every listed bitmap, then every icon, and posts the done message.
 * Every request and the destructor first join the worker, so after that only one thread touches
 * the entries. A taken handle leaves its entry, and the destructor frees the rest according to
 * their kind.
 */
#include "win32/windows/SkinPreloader.h"

#include <process.h>

SkinPreloader::SkinPreloader(std::vector<std::string> bitmaps, std::vector<std::string> icons, HWND done_window,
                             UINT done_message)
    : m_done_window(done_window), m_done_message(done_message) {
    m_entries.reserve(bitmaps.size() + icons.size());
    for (std::string& path : bitmaps) m_entries.push_back({std::move(path), nullptr, false});
    for (std::string& path : icons) m_entries.push_back({std::move(path), nullptr, true});
    // Without a thread every image is simply read when it is asked for.
    const uintptr_t thread = ::_beginthreadex(nullptr, 0, &SkinPreloader::ThreadMain, this, 0, nullptr);
    m_thread = reinterpret_cast<HANDLE>(thread);
    // With no worker the done message goes out at once, and each request falls back to a plain
    // read.
    if (!m_thread && m_done_window) ::PostMessageA(m_done_window, m_done_message, 0, 0);
}

SkinPreloader::~SkinPreloader() {
    Join();
    for (Entry& e : m_entries) {
        if (!e.image) continue;
        if (e.icon) {
            ::DestroyIcon(static_cast<HICON>(e.image));
        } else {
            ::DeleteObject(e.image);
        }
    }
}

void SkinPreloader::Join() {
    if (!m_thread) return;
    ::WaitForSingleObject(m_thread, INFINITE);
    ::CloseHandle(m_thread);
    // Cleared so that later joins return at once and the handle is closed only once.
    m_thread = nullptr;
}

unsigned __stdcall SkinPreloader::ThreadMain(void* self) {
    auto* preloader = static_cast<SkinPreloader*>(self);
    SkinImageSource& files = SkinImageSource::Files();
    for (Entry& e : preloader->m_entries) {
        // A failed load leaves the entry null, which Take skips, so the request reads the file
        // again.
        e.image = e.icon ? static_cast<HANDLE>(files.Icon(e.path)) : static_cast<HANDLE>(files.Bitmap(e.path));
    }
    preloader->m_read = true;
    if (preloader->m_done_window) ::PostMessageA(preloader->m_done_window, preloader->m_done_message, 0, 0);
    return 0;
}

bool SkinPreloader::Done() const { return !m_thread || m_read || ::WaitForSingleObject(m_thread, 0) == WAIT_OBJECT_0; }

HANDLE SkinPreloader::Take(const std::string& path, bool icon) {
    Join();
    for (Entry& e : m_entries) {
        // Both the path and the kind must match, and the entry is cleared so the caller owns the
        // handle. A path listed twice serves two calls.
        if (e.image && e.icon == icon && e.path == path) {
            HANDLE image = e.image;
            e.image = nullptr;
            return image;
        }
    }
    return nullptr;
}

HBITMAP SkinPreloader::Bitmap(const std::string& path) {
    if (HANDLE image = Take(path, false)) return static_cast<HBITMAP>(image);
    return SkinImageSource::Bitmap(path);
}

HICON SkinPreloader::Icon(const std::string& path) {
    if (HANDLE image = Take(path, true)) return static_cast<HICON>(image);
    return SkinImageSource::Icon(path);
}
