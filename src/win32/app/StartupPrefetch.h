#pragma once
// The part of start-up that needs neither the GUI thread nor the browser: reading config.xml
// into the store and decoding the login background. A worker thread does it while the GUI
// thread loads the browser control's engine, which is the slowest step and only needs COM.
//
// Ownership is handed over, never shared: from the constructor until Join returns, the store
// and the image belong to the worker, and the GUI thread must not touch the store. Join (also
// run by the destructor) waits for the worker; after it the store is loaded and the image is
// the caller's to take. Where no thread can be made, the constructor does the work itself.

#include "win32/Win32.h"
#include "win32/windows/GdiPlus.h"

class ConfigStore;

class StartupPrefetch {
public:
    // GDI+ must be running: the worker decodes through it.
    explicit StartupPrefetch(ConfigStore& store);
    ~StartupPrefetch();
    StartupPrefetch(const StartupPrefetch&) = delete;
    StartupPrefetch& operator=(const StartupPrefetch&) = delete;

    void Join();
    // The decoded login background (null when there is none or it did not load). Joins first.
    gdip::ImagePtr TakeBackground();

private:
    static unsigned __stdcall ThreadMain(void* self);
    void Run();

    ConfigStore& m_store;
    HANDLE m_thread = nullptr;
    gdip::ImagePtr m_background;
};
