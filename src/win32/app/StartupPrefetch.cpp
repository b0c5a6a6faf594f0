/*
 * The constructor hands the store to a worker that enters COM and calls Run, which loads the store
 * and then decodes the image at its login-background path. Join waits on and closes the handle,
 * and TakeBackground and the destructor both go through it.
 */
#include "win32/app/StartupPrefetch.h"

#include "core/app/ConfigStore.h"

#include <objbase.h>
#include <process.h>

#include <string>
#include <vector>

namespace {

// Length -1 counts the terminator, so empty input gives n of 1 and an empty string; a failed
// conversion also gives an empty string.
std::wstring Wide(const std::string& narrow) {
    const int n = ::MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, narrow.c_str(), -1, nullptr, 0);
    if (n <= 0) return {};
    std::vector<wchar_t> wide(static_cast<size_t>(n));
    if (::MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, narrow.c_str(), -1, wide.data(), n) <= 0) return {};
    return std::wstring(wide.data());
}

}  // namespace

StartupPrefetch::StartupPrefetch(ConfigStore& store) : m_store(store) {
    const uintptr_t thread = ::_beginthreadex(nullptr, 0, &StartupPrefetch::ThreadMain, this, 0, nullptr);
    if (thread) {
        m_thread = reinterpret_cast<HANDLE>(thread);
    } else {
        Run();
    }
}

StartupPrefetch::~StartupPrefetch() {
    Join();
}

void StartupPrefetch::Join() {
    if (!m_thread) return;
    ::WaitForSingleObject(m_thread, INFINITE);
    ::CloseHandle(m_thread);
    // Cleared so a later Join, such as the destructor's after TakeBackground, returns at once.
    m_thread = nullptr;
}

gdip::ImagePtr StartupPrefetch::TakeBackground() {
    Join();
    return std::move(m_background);
}

unsigned __stdcall StartupPrefetch::ThreadMain(void* self) {
    // The reader and the decoders are COM objects that run in any apartment; this thread's
    // own lasts as long as the work.
    const HRESULT hr = ::CoInitialize(nullptr);
    static_cast<StartupPrefetch*>(self)->Run();
    if (SUCCEEDED(hr)) ::CoUninitialize();
    return 0;
}

void StartupPrefetch::Run() {
    m_store.Load();
    const std::wstring path = Wide(m_store.LoginBackgroundPath());
    m_background = gdip::LoadImageFile(path.c_str());
}
