// Stands in for the installed game client in the launch tests: writes the command line it was
// started with to the file named by GS_RECORD_FILE, then ends.
#include "win32/Win32.h"

#include <cstdio>

int main() {
    char path[MAX_PATH] = {};
    const DWORD n = ::GetEnvironmentVariableA("GS_RECORD_FILE", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 2;
    // Written under another name first, so a reader never sees half a line.
    char partial[MAX_PATH + 8];
    std::snprintf(partial, sizeof partial, "%s.part", path);
    FILE* f = std::fopen(partial, "wb");
    if (!f) return 3;
    std::fputs(::GetCommandLineA(), f);
    std::fclose(f);
    return ::MoveFileExA(partial, path, MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}
