/*
 * Holds the launch pieces every host shares: the exit hook, the navigation state created on first
 * use, the Program Files lookup and the client's shell launch.
 */
#include "win32/browser/ClientLaunch.h"

#include "win32/Win32.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>

// SimpleBrowser calls this right after StartClient.
ProcessExitFn g_exitAfterClientLaunch = &std::exit;

gs::NavigationState& ProcessNavigationState() {
    static gs::NavigationState s_state;
    return s_state;
}

std::optional<std::string> ProgramFilesFolder() {
    char path[MAX_PATH] = {};
    if (!::SHGetSpecialFolderPathA(nullptr, path, CSIDL_PROGRAM_FILES, FALSE)) return std::nullopt;
    path[MAX_PATH - 1] = '\0';
    return std::string(path, ::strnlen(path, MAX_PATH));
}

void StartClient(const gs::ClientLaunch& launch) {
    ::ShellExecuteA(nullptr, "open", launch.client_path.c_str(), launch.parameters.c_str(), nullptr, SW_SHOW);
}
