// Stands in for another copy of the shell whose open page is reading a cached file: takes the
// entry's file as the engine does while it reads it, says so, waits for the word, then reads the
// file and lets the entry go.
//
//     cache_holder URL READY_EVENT GO_EVENT BODY
//
// Exit code 0 when the file still held BODY, 3 when it could not be opened, 4 when it held
// something else; 2 for a use or set-up failure.
#include "win32/Win32.h"

#include <wininet.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    const char* url = argv[1];
    HANDLE ready = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
    HANDLE go = ::OpenEventA(SYNCHRONIZE, FALSE, argv[3]);
    if (!ready || !go) return 2;
    std::vector<unsigned char> buffer(1 << 16);
    auto* info = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data());
    DWORD size = static_cast<DWORD>(buffer.size());
    if (!::RetrieveUrlCacheEntryFileA(url, info, &size, 0)) return 2;
    const std::string file = info->lpszLocalFileName;
    ::SetEvent(ready);
    // The entry is let go on every path: a lock left behind outlives the process in the cache.
    int code = 3;
    if (::WaitForSingleObject(go, 60000) != WAIT_OBJECT_0) {
        code = 2;
    } else if (FILE* f = std::fopen(file.c_str(), "rb")) {
        std::string read(std::strlen(argv[4]) + 1, '\0');
        read.resize(std::fread(&read[0], 1, read.size(), f));
        std::fclose(f);
        code = read == argv[4] ? 0 : 4;
    }
    ::UnlockUrlCacheEntryFileA(url, 0);
    return code;
}
