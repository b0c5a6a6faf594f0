#pragma once
// The hand-over to the installed game client: the process-wide arming state of the
// navigation rule, the Program Files folder, the launch and the end of the process.

#include "core/browser/NavigationRule.h"

#include <optional>
#include <string>

// Shared by every browser host of the process; armed once, never disarmed.
gs::NavigationState& ProcessNavigationState();

// The Program Files folder, or nullopt when the system does not give one.
std::optional<std::string> ProgramFilesFolder();

// Opens the client with its parameter text ("open" verb, shown); the result is not examined.
void StartClient(const gs::ClientLaunch& launch);

// Ends the process at once after a launch: exit(0), so no window is closed and the
// application's ExitInstance does not run. Tests put a function of their own here.
using ProcessExitFn = void (*)(int code);
extern ProcessExitFn g_exitAfterClientLaunch;
