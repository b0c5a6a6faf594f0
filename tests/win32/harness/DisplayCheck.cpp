// Tells whether this Wine session sees the X display it runs on: its screen the display's
// size, and its cursor following the display's own pointer (moved by xdotool over a window of
// this program, as the tests' input comes). The Windows layer runs it before its tests: a
// session whose desktop process could not reach the display gives every program a screen of
// its own (1024 x 768) and a cursor no real input moves, and the tests of layout and pointer
// then fail for a reason that is not theirs.
//   display_check.exe WIDTH HEIGHT X Y [SECONDS]
// Exits 0 once both hold (within SECONDS, default 30), 1 otherwise; prints what it saw.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Moves the display's pointer; a Unix program, so it is started through the shell and not
// waited for: its effect is what counts.
void MovePointer(LONG x, LONG y) {
    std::string cmd = "/bin/sh -c \"xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (::CreateProcessA("Z:\\bin\\sh", &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: display_check.exe WIDTH HEIGHT X Y [SECONDS]\n");
        return 2;
    }
    const int want_w = std::atoi(argv[1]), want_h = std::atoi(argv[2]);
    const LONG x = std::atol(argv[3]), y = std::atol(argv[4]);
    const DWORD bound_ms = static_cast<DWORD>(argc > 5 ? std::atoi(argv[5]) : 30) * 1000;
    const DWORD start = ::GetTickCount();

    // A window under the pointer: the display tells Wine of pointer moves over its windows.
    HWND cover = ::CreateWindowExA(WS_EX_TOPMOST, "STATIC", "display check", WS_POPUP | WS_VISIBLE, 0, 0,
                                   ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                   nullptr, nullptr);
    int w = 0, h = 0;
    POINT p{-1, -1};
    bool seen = false;
    DWORD moved = 0;
    for (;;) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
        w = ::GetSystemMetrics(SM_CXSCREEN);
        h = ::GetSystemMetrics(SM_CYSCREEN);
        if (!::GetCursorPos(&p)) p = POINT{-1, -1};
        seen = w == want_w && h == want_h && p.x == x && p.y == y;
        if (seen || ::GetTickCount() - start > bound_ms) break;
        // Again now and then: a move made before the window was on the display is not told.
        if (moved == 0 || ::GetTickCount() - moved > 2000) {
            if (cover) ::SetWindowPos(cover, HWND_TOPMOST, 0, 0, w, h, SWP_NOACTIVATE);
            MovePointer(x, y);
            moved = ::GetTickCount();
        }
        // The interval of looking again, not a wait for anything; input wakes it early.
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    if (cover) ::DestroyWindow(cover);
    std::printf(
        "Wine's screen is %dx%d and its cursor at %ld,%ld (the display: %dx%d, its pointer moved to "
        "%ld,%ld), after %lu ms\n",
        w, h, p.x, p.y, want_w, want_h, x, y, ::GetTickCount() - start);
    return seen ? 0 : 1;
}
