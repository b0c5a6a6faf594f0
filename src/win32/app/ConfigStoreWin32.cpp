// The Windows side of ConfigStore: the process-wide instance, the file load and the login background path beside the
// executable.
#include "core/app/ConfigStore.h"

#include "core/app/ConfigText.h"
#include "win32/Win32.h"
#include "win32/app/MsxmlConfigReader.h"

#include <objbase.h>

ConfigStore* ConfigStore::Instance() {
    // Never destroyed: lookups stay valid until exit. COM for the reader is the
    // application's (CMainApp), started just before the store.
    static ConfigStore* s_store = new ConfigStore;
    return s_store;
}

void ConfigStore::Load() { ReadConfigWithMsxml(L"config.xml", *this); }

std::string ConfigStore::LoginBackgroundPath() {
    char path[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameA(::GetModuleHandleA(nullptr), path, MAX_PATH);
    // A truncated path would name the wrong folder; treat it like no path at all.
    if (n == 0 || n >= MAX_PATH) return {};
    return gs::LoginBackgroundPathFor(std::string_view(path, n), Get("login_bg"));
}
