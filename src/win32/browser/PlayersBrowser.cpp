/*
 * Opens addresses through the shell and keeps the one NewWindowRequests record that every host
 * shares, created on first use.
 */
#include "win32/browser/PlayersBrowser.h"

#include "win32/Win32.h"

#include <shellapi.h>

void OpenInPlayersBrowser(const std::string& address) {
    ::ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOW);
}

NewWindowRequests& ProcessNewWindowRequests() {
    static NewWindowRequests s_requests;
    return s_requests;
}
