#pragma once
// Driving real windows from a test: pumping this thread's messages until something holds,
// real mouse input, pixels read back from the screen, and small bitmap files.

#include "win32/Win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace uitest {

// Dispatches everything queued for this thread.
void Pump();

// Pumps until `cond` holds; gives up after a generous deadline so a broken window cannot hang
// the suite. The result is what the test checks, never the time it took. The deadline only
// matters when something is wrong, so it is long enough for a machine under heavy load.
constexpr DWORD kGenerousMs = 30000;
bool PumpUntil(const std::function<bool()>& cond, DWORD deadline_ms = kGenerousMs);

// PumpUntil for a check: on expiry the failure says what was waited for and how long.
::testing::AssertionResult Await(const std::string& what, const std::function<bool()>& cond,
                                 DWORD deadline_ms = kGenerousMs);

// Every message posted to this thread before the call has been handled: a marker posted after
// them, to a window of this thread, comes out of the queue last. Whatever loop runs (a move
// loop, a message box) dispatches it, so a nested loop does not hide it.
::testing::AssertionResult Drain(DWORD deadline_ms = kGenerousMs);

// For a check that something does NOT happen within `ms` (the watch itself is under test):
// pumps all the while; true when `cond` stayed false throughout.
bool NeverWithin(const std::function<bool()>& cond, DWORD ms);

void SendMouse(DWORD flags, int x = 0, int y = 0);

// Real input, as a user's mouse would give it: the system routes it to the window under the
// cursor and keeps capture and hover tracking as it does for a user.
void MouseMoveTo(int x, int y);
// The button's state as this thread has taken it from its queue: the press or release has
// been handled by the window under the cursor when it belongs to this thread.
bool LeftButtonSeenDown();
void MouseDown();
void MouseUp();

// The X display's own pointer and keyboard (xdotool, run by the host's shell): input that
// the display routes by what it shows, so the transparent parts of layered windows pass it
// on to the windows beneath, as on a desktop. This thread keeps dispatching meanwhile, so a
// move loop or a message box started by the input runs. Returns xdotool's exit code, or -1,
// once xdotool has ended: its events reach the windows after that, so the caller waits for
// their effect.
int XDoTool(const std::string& args);

// Whether GUI thread `thread` holds the mouse: a window of it has the capture, or it runs the
// system's move or size loop.
bool ThreadHoldsMouse(DWORD thread, HWND* holder = nullptr);

// Press at `from`, move to `to` in steps, release: a drag, or a click when they are equal,
// with the display's own pointer. Each step waits until this thread has taken the one before:
// the system's move loop measures from wherever the pointer is when the loop starts, so on a
// busy machine a press handled late must not find the pointer already further on. This thread
// keeps dispatching (the display's events come to it, and the move loop runs in it) while a
// helper thread runs xdotool step by step. Returns 0, or the first failing step's exit code.
int XDrag(POINT from, POINT to);

// A screen pixel as the display shows it.
COLORREF ScreenPixel(int x, int y);

// Pixel of a window's area on screen, by client coordinates of `hwnd`.
COLORREF ClientPixel(HWND hwnd, int x, int y);

// Waits until the screen shows `want` at a client point (painting is asynchronous under a
// display server); returns what it shows then.
COLORREF WaitClientPixel(HWND hwnd, int x, int y, COLORREF want);

// The bytes of a 24-bit bottom-up BMP file, w x h, whose pixel (x, y) is colour(x, y).
std::vector<uint8_t> BitmapFile(int w, int h, const std::function<COLORREF(int, int)>& colour);
// Writes bytes as the whole file; false when it cannot be written.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
inline bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A BMP of one colour, w x h; false when it cannot be written.
bool WriteSolidBmp(const std::string& path, int w, int h, COLORREF colour);

// A fresh folder under the system's temporary folder, removed with its files by the owner.
class TempDir {
public:
    TempDir() {
        char base[MAX_PATH];
        ::GetTempPathA(MAX_PATH, base);
        char name[MAX_PATH];
        ::GetTempFileNameA(base, "gs", 0, name);
        ::DeleteFileA(name);
        ::CreateDirectoryA(name, nullptr);
        m_path = name;
    }
    ~TempDir() { RemoveTree(m_path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "\\" + name; }

    static void RemoveTree(const std::string& dir) {
        WIN32_FIND_DATAA fd;
        HANDLE h = ::FindFirstFileA((dir + "\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                const std::string n = fd.cFileName;
                if (n == "." || n == "..") continue;
                const std::string full = dir + "\\" + n;
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    RemoveTree(full);
                } else {
                    ::DeleteFileA(full.c_str());
                }
            } while (::FindNextFileA(h, &fd));
            ::FindClose(h);
        }
        ::RemoveDirectoryA(dir.c_str());
    }

private:
    std::string m_path;
};

}  // namespace uitest
