#pragma once
// How often the GUI thread wakes while the shell is left alone, state after state (the login
// window, the game window, the game window in the tray). A thread of its own waits for each
// state, lets it settle (no message taken by the shell's loops for a second), then counts
// over the measured period, without waking the GUI thread itself:
//   - the messages the shell's loops took from the queue (the product's own count);
//   - the GUI thread's voluntary and involuntary context switches, from the kernel's
//     /proc, when the caller names the process in GS_UNIX_PID (under Wine the program's
//     threads are the system's threads); "-" otherwise.
// Each state's line goes to the report: "STATE SECONDS MESSAGES VOLUNTARY INVOLUNTARY BEFORE
// [message@class ...]", BEFORE being the voluntary switches between the last period and this
// one (the state coming up: never 0 for the GUI thread). Then it posts WM_APP with the next Step to the drive's window.

#include "win32/Win32.h"

#include <string>

class IdleWatch {
public:
    struct Switches {
        long long voluntary = -1;
        long long involuntary = -1;
    };

    enum Step : WPARAM { kShowGame = 1, kHideToTray = 2, kCloseGame = 3 };

    IdleWatch(double seconds, std::wstring report, HWND notify);
    ~IdleWatch();
    IdleWatch(const IdleWatch&) = delete;
    IdleWatch& operator=(const IdleWatch&) = delete;

    // On the GUI thread: takes its system thread id and starts watching.
    bool Start();
    // On the GUI thread: the state the watch waits for is on the screen.
    void StateReached() { ::SetEvent(m_reached); }

private:
    static unsigned __stdcall ThreadMain(void* self);
    void Run();
    void Measure(const char* state);

    double m_seconds;
    std::wstring m_report_path;
    HWND m_notify;
    HANDLE m_reached;
    HANDLE m_stop;
    HANDLE m_thread = nullptr;
    unsigned long m_gui_tid = 0;  // the system's id, 0 where there is none to read
    Switches m_last;              // at the end of the last period
};
