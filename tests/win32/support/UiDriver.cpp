/*
 * Drives real windows from tests. It pumps this thread's queue until a condition holds, and it
 * proves the queue has drained by posting a numbered marker to a per-thread message-only window.
 * Mouse input comes either through SendInput or through xdotool run by the host's shell. Each
 * input helper sends, awaits the effect on this thread (cursor position, key state or mouse
 * holder), then drains, so whatever the windows posted in response has run before the test checks.
 * Drain pairs a process-wide serial with each thread's marker window and last-seen serial. Screen
 * pixels are read back, and 24-bit BMP files are built by hand.
 */
#include "UiDriver.h"

namespace uitest {

void Pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT is posted again and pumping stops, so an outer loop still sees it; messages
        // queued behind it stay queued.
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

bool PumpUntil(const std::function<bool()>& cond, DWORD deadline_ms) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        Pump();
        // The condition is checked after each pump and before the deadline, so one that already
        // holds returns true even with a deadline of 0.
        if (cond()) return true;
        // Unsigned subtraction keeps the elapsed time right across the tick counter's wrap.
        if (::GetTickCount() - start > deadline_ms) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

::testing::AssertionResult Await(const std::string& what, const std::function<bool()>& cond, DWORD deadline_ms) {
    const DWORD start = ::GetTickCount();
    if (PumpUntil(cond, deadline_ms)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited " << (::GetTickCount() - start) << " ms for " << what
                                         << ", in vain";
}

namespace {

constexpr UINT kDrainMarker = WM_APP + 0x3D1;
// The last marker serial this thread's marker window received. It is thread_local because each
// thread has its own queue and marker window.
thread_local unsigned t_marker_seen = 0;

LRESULT CALLBACK MarkerProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kDrainMarker) {
        t_marker_seen = static_cast<unsigned>(wp);
        return 0;
    }
    return ::DefWindowProcA(wnd, msg, wp, lp);
}

// A message-only window of the calling thread, made on first use.
HWND MarkerWindow() {
    // The class is registered once per process, because the static is initialised once; each
    // thread gets its own window below.
    static const ATOM s_class = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = MarkerProc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "uitest drain marker";
        return ::RegisterClassA(&wc);
    }();
    thread_local HWND t_window = nullptr;
    // A window destroyed since is made again. When registration failed, the result stays null and
    // Drain reports it.
    if (s_class && (!t_window || !::IsWindow(t_window)))
        t_window = ::CreateWindowExA(0, "uitest drain marker", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     ::GetModuleHandleA(nullptr), nullptr);
    return t_window;
}

std::atomic<unsigned> g_marker_serial{0};

}  // namespace

::testing::AssertionResult Drain(DWORD deadline_ms) {
    HWND marker = MarkerWindow();
    if (!marker) return ::testing::AssertionFailure() << "no window to post the drain marker to";
    // The atomic increment gives each Drain, on any thread, a distinct serial, so an older marker
    // still in the queue does not satisfy a newer wait.
    const unsigned serial = ++g_marker_serial;
    if (!::PostMessageA(marker, kDrainMarker, serial, 0))
        return ::testing::AssertionFailure() << "the drain marker could not be posted";
    return Await(
        "this thread's queue to come to drain marker " + std::to_string(serial),
        [&] { return t_marker_seen == serial; }, deadline_ms);
}

// PumpUntil returns as soon as `cond` holds, so a watch that fires ends early with false;
// otherwise this pumps for at least `ms`.
bool NeverWithin(const std::function<bool()>& cond, DWORD ms) { return !PumpUntil(cond, ms); }

void SendMouse(DWORD flags, int x, int y) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        const int w = ::GetSystemMetrics(SM_CXSCREEN);
        const int h = ::GetSystemMetrics(SM_CYSCREEN);
        // Rounded up, so that the system's scaling back (truncating) lands on the pixel.
        in.mi.dx = static_cast<LONG>((x * 65536LL + w - 1) / w);
        in.mi.dy = static_cast<LONG>((y * 65536LL + h - 1) / h);
    }
    ::SendInput(1, &in, sizeof in);
}

// The system queues a mouse message when it takes the input, so once this thread sees its
// effect the message has been dispatched here (when it was for a window of this thread); what
// the window posted in turn is handled by the drain.
void MouseMoveTo(int x, int y) {
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, x, y);
    EXPECT_TRUE(Await("the pointer at " + std::to_string(x) + "," + std::to_string(y), [&] {
        POINT p;
        return ::GetCursorPos(&p) && p.x == x && p.y == y;
    }));
    EXPECT_TRUE(Drain());
}

bool LeftButtonSeenDown() { return (::GetKeyState(VK_LBUTTON) & 0x8000) != 0; }

void MouseDown() {
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    EXPECT_TRUE(Await("this thread to take the left button's press", [] { return LeftButtonSeenDown(); }));
    EXPECT_TRUE(Drain());
}

void MouseUp() {
    SendMouse(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(Await("this thread to take the left button's release", [] { return !LeftButtonSeenDown(); }));
    EXPECT_TRUE(Drain());
}

int XDoTool(const std::string& args) {
    // Unique across processes: other Wine prefixes on this machine reuse the same small
    // process ids, and their tests write markers into the same /tmp.
    static const unsigned long long s_run = [] {
        LARGE_INTEGER t;
        ::QueryPerformanceCounter(&t);
        return static_cast<unsigned long long>(t.QuadPart) ^
               (static_cast<unsigned long long>(::GetTickCount64()) << 20) ^ reinterpret_cast<uintptr_t>(&t);
    }();
    static std::atomic<int> s_count{0};
    // ++s_count makes each call's marker distinct within the process.
    const std::string marker = "/tmp/gs-xdo-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(s_run) +
                               "-" + std::to_string(++s_count);
    // The same path seen from Windows through Wine's Z: drive, with backslashes: /tmp/x becomes
    // Z:\tmp\x.
    std::string dos_marker = "Z:" + marker;
    for (char& c : dos_marker)
        if (c == '/') c = '\\';
    ::DeleteFileA(dos_marker.c_str());
    // A Unix process gives Wine no exit code to wait for; the shell leaves one in a file.
    std::string cmd = "/bin/sh -c \"xdotool " + args + "; echo $? > " + marker + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // cmd is passed as a writable buffer, as CreateProcessA requires. A failed launch returns -1
    // without waiting.
    if (!::CreateProcessA("Z:\\bin\\sh", &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    int code = -1;
    // Polls for up to 60 s while pumping. A file that exists but holds no number yet, with the
    // shell still writing, counts as not ready. If no number ever appears, code stays -1.
    PumpUntil(
        [&] {
            FILE* f = std::fopen(dos_marker.c_str(), "r");
            if (!f) return false;
            const bool got = std::fscanf(f, "%d", &code) == 1;
            std::fclose(f);
            return got;
        },
        60000);
    ::DeleteFileA(dos_marker.c_str());
    return code;
}

bool ThreadHoldsMouse(DWORD thread, HWND* holder) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!::GetGUIThreadInfo(thread, &info)) return false;
    // During a move or size loop, the moving window is the holder; otherwise it is the capture
    // window, if any.
    HWND h = (info.flags & GUI_INMOVESIZE) && info.hwndMoveSize ? info.hwndMoveSize : info.hwndCapture;
    if (holder) *holder = h;
    // In a move or size loop that names no window, this still returns true, while `holder` gets
    // null.
    return h != nullptr || (info.flags & GUI_INMOVESIZE) != 0;
}

int XDrag(POINT from, POINT to) {
    // Read here, on the pumping thread, so that the helper asks about this thread and not about
    // itself.
    const DWORD gui = ::GetCurrentThreadId();
    std::atomic<bool> done{false};
    int result = 0;
    std::thread hand([&] {
        // Polls every 5 ms and gives up silently after `bound`; a timed-out wait leaves `result`
        // unchanged.
        const auto wait = [](const std::function<bool()>& taken, DWORD bound = kGenerousMs) {
            const DWORD start = ::GetTickCount();
            while (!taken() && ::GetTickCount() - start < bound) ::Sleep(5);
        };
        const auto cursor_at = [](long x, long y) {
            return [x, y] {
                POINT c;
                return ::GetCursorPos(&c) && c.x == x && c.y == y;
            };
        };
        // Once a step has failed, every later step is skipped, so `result` keeps the first failing
        // exit code.
        const auto move = [&](long x, long y) {
            if (result == 0) result = XDoTool("mousemove " + std::to_string(x) + " " + std::to_string(y));
            if (result == 0) wait(cursor_at(x, y));
        };
        move(from.x, from.y);
        if (result == 0) result = XDoTool("mousedown 1");
        if (result == 0) {
            // A press that lands where nothing holds the mouse costs this much, not more.
            wait([&] { return ThreadHoldsMouse(gui); }, 10000);
            // A message sent to the holder is taken only once its loop waits for input, that is
            // after a move loop has noted where it starts.
            HWND holder = nullptr;
            // Asked again rather than assumed, since the wait above may have ended by timeout with
            // no holder.
            if (ThreadHoldsMouse(gui, &holder) && holder)
                ::SendMessageTimeoutA(holder, WM_NULL, 0, 0, SMTO_NORMAL, kGenerousMs, nullptr);
        }
        // Quarter steps by integer division: from (0,0) to (100,40) they are (25,10), (50,20),
        // (75,30) and (100,40), so the last step lands exactly on `to`.
        for (int i = 1; i <= 4; ++i) move(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4);
        if (result == 0) result = XDoTool("mouseup 1");
        if (result == 0) wait([&] { return !ThreadHoldsMouse(gui); });
        done = true;
    });
    // Pumps for up to 300 s; the join below waits for the helper either way.
    PumpUntil([&] { return done.load(); }, 10 * kGenerousMs);
    hand.join();
    // The release has been taken (nothing holds the mouse); what the windows posted on it is
    // handled now.
    EXPECT_TRUE(Drain());
    return result;
}

COLORREF ScreenPixel(int x, int y) {
    HDC screen = ::GetDC(nullptr);
    const COLORREF c = ::GetPixel(screen, x, y);
    ::ReleaseDC(nullptr, screen);
    return c;
}

COLORREF ClientPixel(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ::ClientToScreen(hwnd, &p);
    return ScreenPixel(p.x, p.y);
}

COLORREF WaitClientPixel(HWND hwnd, int x, int y, COLORREF want) {
    // PumpUntil samples once before any deadline check, so `got` is always set. After 15 s, the
    // last sample is returned.
    COLORREF got = CLR_INVALID;
    PumpUntil(
        [&] {
            got = ClientPixel(hwnd, x, y);
            return got == want;
        },
        15000);
    return got;
}

std::vector<uint8_t> BitmapFile(int w, int h, const std::function<COLORREF(int, int)>& colour) {
    // Rows are padded to a multiple of 4 bytes: w = 5 gives 15 bytes of colour, rounded up to 16.
    const int row = (w * 3 + 3) & ~3;
    const uint32_t image = static_cast<uint32_t>(row * h);
    // The 54 bytes are the BMP format's 14-byte file header and 40-byte info header; fields not
    // set below, such as compression, stay zero.
    std::vector<uint8_t> bytes(54 + image, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, 54 + image);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    // A positive height marks the rows as stored bottom-up.
    put32(22, static_cast<uint32_t>(h));
    bytes[26] = 1;
    bytes[28] = 24;
    put32(34, image);
    // Bottom-up: the file's first row is the picture's last.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const COLORREF c = colour(x, y);
            // Row y of the picture goes to file row h - 1 - y, and colours are stored blue, green,
            // red.
            uint8_t* p = &bytes[54 + static_cast<size_t>(h - 1 - y) * row + x * 3];
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    }
    return bytes;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // An empty vector writes nothing and counts as written.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose can still fail while flushing buffered data, so its result is part of success.
    return std::fclose(f) == 0 && ok;
}

bool WriteSolidBmp(const std::string& path, int w, int h, COLORREF colour) {
    return WriteBytes(path, BitmapFile(w, h, [colour](int, int) { return colour; }));
}

}  // namespace uitest
