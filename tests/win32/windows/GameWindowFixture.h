#pragma once
// What the game window tests share: a skin installation written to a temporary folder (the
// window reads "data\..." against the current directory), a configuration like the demo's,
// a test subclass that records the platform actions it cannot show otherwise, and a driver
// thread that acts on the window while this thread runs its modal loop.
#include "win32/Win32.h"

#include "../support/UiDriver.h"
#include "core/app/ConfigStore.h"
#include "core/windows/GameLayout.h"
#include "core/windows/GameTexts.h"
#include "win32/framework/CWinApp.h"
#include "win32/windows/CEnterGameDlg.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace gametest {

struct Colour {
    uint8_t r, g, b;
};

inline void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A 24-bit bottom-up BMP of one colour.
inline void WriteBmp(const std::string& path, int w, int h, Colour c) {
    const uint32_t row = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    const uint32_t pixels = row * static_cast<uint32_t>(h);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    PutLe(out, 54 + pixels, 4);
    PutLe(out, 0, 4);
    PutLe(out, 54, 4);
    PutLe(out, 40, 4);
    PutLe(out, static_cast<uint32_t>(w), 4);
    PutLe(out, static_cast<uint32_t>(h), 4);
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    PutLe(out, 0, 4);
    PutLe(out, pixels, 4);
    PutLe(out, 2835, 4);
    PutLe(out, 2835, 4);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    for (int y = 0; y < h; ++y) {
        uint32_t n = 0;
        for (int x = 0; x < w; ++x, n += 3) {
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
        for (; n < row; ++n) out.push_back(0);
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

// A 16 x 16, 32-bit icon file of one colour.
inline void WriteIcon(const std::string& path, Colour c) {
    const int n = 16;
    const uint32_t xor_size = n * n * 4, and_size = n * 4;
    const uint32_t image = 40 + xor_size + and_size;
    std::vector<uint8_t> out;
    PutLe(out, 0, 2);
    PutLe(out, 1, 2);
    PutLe(out, 1, 2);
    out.push_back(n);
    out.push_back(n);
    out.push_back(0);
    out.push_back(0);
    PutLe(out, 1, 2);
    PutLe(out, 32, 2);
    PutLe(out, image, 4);
    PutLe(out, 22, 4);
    PutLe(out, 40, 4);
    PutLe(out, n, 4);
    PutLe(out, 2 * n, 4);
    PutLe(out, 1, 2);
    PutLe(out, 32, 2);
    for (int i = 0; i < 6; ++i) PutLe(out, 0, 4);
    for (int i = 0; i < n * n; ++i) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0xFF);
    }
    for (uint32_t i = 0; i < and_size; ++i) out.push_back(0);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

constexpr Colour kBackground{10, 120, 200};
constexpr Colour kCorner{200, 30, 30};

// Button layout of the demo band: 22 x 22 at posy 4, posx from the right edge.
struct DemoButton {
    gs::GameButton button;
    const char* stem;
    int posx;
};
constexpr DemoButton kDemoButtons[] = {
    {gs::GameButton::Close, "close", 30},      {gs::GameButton::Window, "win", 56},
    {gs::GameButton::Minimise, "mini", 82},    {gs::GameButton::Tray, "tray", 108},
    {gs::GameButton::Cache, "cache", 134},     {gs::GameButton::Refresh, "refresh", 160},
    {gs::GameButton::Service, "service", 186}, {gs::GameButton::Forum, "forum", 212},
    {gs::GameButton::Web, "web", 238},         {gs::GameButton::Pay, "pay", 264},
};

// A temporary installation folder made the current directory for the test's lifetime.
class SkinFolder {
public:
    SkinFolder() {
        char tmp[MAX_PATH] = {};
        ::GetTempPathA(MAX_PATH, tmp);
        static int s_count = 0;
        m_dir =
            std::string(tmp) + "gsgame-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++s_count);
        ::CreateDirectoryA(m_dir.c_str(), nullptr);
        ::CreateDirectoryA((m_dir + "\\data").c_str(), nullptr);
        char cwd[MAX_PATH] = {};
        ::GetCurrentDirectoryA(MAX_PATH, cwd);
        m_previous = cwd;
        ::SetCurrentDirectoryA(m_dir.c_str());

        WriteBmp("data\\bg.bmp", 8, 8, kBackground);
        WriteBmp("data\\corner.bmp", 81, 30, kCorner);
        WriteIcon("data\\main.ico", {0, 200, 0});
        uint8_t shade = 20;
        for (const DemoButton& b : kDemoButtons) {
            for (const char* face : {"n", "d", "o"}) {
                WriteBmp(std::string("data\\") + b.stem + "_" + face + ".bmp", 22, 22, {shade, shade, 90});
                shade = static_cast<uint8_t>(shade + 7);
            }
        }
    }
    ~SkinFolder() {
        ::SetCurrentDirectoryA(m_previous.c_str());
        WIN32_FIND_DATAA fd;
        const std::string data = m_dir + "\\data\\";
        HANDLE h = ::FindFirstFileA((data + "*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ::DeleteFileA((data + fd.cFileName).c_str());
            } while (::FindNextFileA(h, &fd));
            ::FindClose(h);
        }
        ::RemoveDirectoryA((m_dir + "\\data").c_str());
        ::RemoveDirectoryA(m_dir.c_str());
    }
    SkinFolder(const SkinFolder&) = delete;
    SkinFolder& operator=(const SkinFolder&) = delete;

    const std::string& Dir() const { return m_dir; }

private:
    std::string m_dir;
    std::string m_previous;
};

// The demo installation's game_ keys, with images named after the fixture's files.
inline void SetDemoConfig() {
    ConfigStore& c = *ConfigStore::Instance();
    c.Clear();
    c.Set("game_bg", "bg.bmp");
    c.Set("game_gamepic_normal", "corner.bmp");
    c.Set("game_gamepic_posx", "0");
    c.Set("game_gamepic_posy", "0");
    c.Set("game_title", "Demo game");
    c.Set("game_title_posx", "90");
    c.Set("game_title_posy", "7");
    c.Set("game_title_r", "255");
    c.Set("game_title_g", "255");
    c.Set("game_title_b", "0");
    c.Set("game_closebtn_callbacktips", "Leave the game?");
    c.Set("game_traybtn_tips", "Demo game (F4 shows it again)");
    for (const DemoButton& b : kDemoButtons) {
        const std::string stem = b.stem;
        c.Set(gs::ButtonKey(b.button, "normal"), stem + "_n.bmp");
        c.Set(gs::ButtonKey(b.button, "down"), stem + "_d.bmp");
        c.Set(gs::ButtonKey(b.button, "over"), stem + "_o.bmp");
        // The tray button's tips key is the tray icon's tip instead.
        if (b.button != gs::GameButton::Tray) c.Set(gs::ButtonKey(b.button, "tips"), stem + " tip");
        c.Set(gs::ButtonKey(b.button, "posx"), std::to_string(b.posx));
        c.Set(gs::ButtonKey(b.button, "posy"), "4");
        c.Set(gs::ButtonKey(b.button, "width"), "22");
        c.Set(gs::ButtonKey(b.button, "height"), "22");
    }
}

// Polls `done` every 10 ms for up to `ms` (generous: it only runs out when something is wrong,
// and a loaded machine must not get there); true once it holds.
inline bool WaitFor(const std::function<bool()>& done, DWORD ms = 30000) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > ms) return false;
        ::Sleep(10);
    }
    return true;
}

constexpr UINT kRunOnGui = WM_APP + 41;
constexpr UINT kSyncMark = WM_APP + 42;

// The game window with what a test needs to see: its platform actions counted, a way to run
// code on its own thread, and its window handle announced once it exists.
class TestGameDlg : public CEnterGameDlg {
public:
    TestGameDlg() {
        m_created = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        // Wine's control loads no document; a blank page keeps it off the network anyway.
        m_strGameUrl = "about:blank";
    }
    ~TestGameDlg() override { ::CloseHandle(m_created); }

    std::atomic<int> reloads{0};
    std::atomic<int> purges{0};
    std::atomic<HWND> hwnd{nullptr};
    // A tray that refuses the icon, as one that is full or not running yet does.
    std::atomic<bool> refuse_tray{false};
    // Monitors in place of the system's list, for layouts the layer's display does not have
    // (Wine lists the X server's outputs, and does not see one pulled while its session
    // runs); empty: the system's own.
    std::vector<gs::Monitor> monitors;

    // Waits until the window exists; null when it never did.
    HWND WaitCreated(DWORD ms = 60000) {
        return ::WaitForSingleObject(m_created, ms) == WAIT_OBJECT_0 ? hwnd.load() : nullptr;
    }
    // Waits until everything posted to the window before this call has been handled.
    void Sync(HWND wnd) {
        const int want = ++m_sync_posted;
        ::PostMessageA(wnd, kSyncMark, 0, 0);
        WaitFor([&] { return m_sync_seen.load() >= want; });
    }
    // Runs `fn` on the window's thread and waits for it (from the driver thread).
    static void OnGui(HWND wnd, const std::function<void()>& fn) {
        ::SendMessageA(wnd, kRunOnGui, 0, reinterpret_cast<LPARAM>(&fn));
    }

    using CEnterGameDlg::Button;
    using CEnterGameDlg::HiddenByHotKey;
    using CEnterGameDlg::HitZoneNow;
    using CEnterGameDlg::HoldsHotKey;
    using CEnterGameDlg::Picture;
    using CEnterGameDlg::Title;
    using CEnterGameDlg::TrayIcon;

protected:
    BOOL OnInitDialog() override {
        const BOOL r = CEnterGameDlg::OnInitDialog();
        hwnd = m_hWnd;
        ::SetEvent(m_created);
        return r;
    }
    void ReloadGamePage() override {
        ++reloads;
        CEnterGameDlg::ReloadGamePage();
    }
    void PurgeCache() override {
        ++purges;
        CEnterGameDlg::PurgeCache();
    }
    bool ShowTrayIcon() override { return !refuse_tray && CEnterGameDlg::ShowTrayIcon(); }
    DesktopMonitors Monitors() const override {
        if (monitors.empty()) return CEnterGameDlg::Monitors();
        return {monitors, 0};
    }
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == kSyncMark) {
            ++m_sync_seen;
            return 0;
        }
        if (msg == kRunOnGui) {
            (*reinterpret_cast<const std::function<void()>*>(lp))();
            return 0;
        }
        return CEnterGameDlg::WindowProc(msg, wp, lp);
    }

private:
    HANDLE m_created;
    std::atomic<int> m_sync_posted{0};
    std::atomic<int> m_sync_seen{0};
};

// Runs the dialog's modal loop here while `script` drives it from another thread, once the
// window is visible. Whatever the script leaves open is closed, so the test always ends.
inline INT_PTR RunModal(TestGameDlg& dlg, const std::function<void(HWND)>& script) {
    AfxEnableControlContainer();  // as the application does before any window
    std::thread driver([&] {
        HWND wnd = dlg.WaitCreated();
        if (!wnd) {
            ADD_FAILURE() << "the game window was not created";
            return;
        }
        if (!WaitFor([&] { return ::IsWindowVisible(wnd) != FALSE; })) ADD_FAILURE() << "never shown";
        script(wnd);
        // A box nobody answered would hold the loop for ever.
        for (const char* caption : {gs::kPromptCaption, gs::kClearCacheDoneCaption}) {
            if (HWND stray = ::FindWindowA("#32770", caption)) {
                ADD_FAILURE() << "a message box was left open";
                ::PostMessageA(stray, WM_COMMAND, IDCANCEL, 0);
            }
        }
        if (::IsWindow(wnd)) ::PostMessageA(wnd, WM_COMMAND, IDCANCEL, 0);
    });
    const INT_PTR r = dlg.DoModal();
    driver.join();
    return r;
}

// A message box the window shows, as the driver finds it.
struct Box {
    HWND hwnd = nullptr;
    HWND owner = nullptr;
    std::string text;
    UINT buttons = 0;  // bit per IDOK / IDCANCEL present
};

inline std::string ItemText(HWND w) {
    char buf[1024] = {};
    ::GetWindowTextA(w, buf, sizeof buf);
    return buf;
}

// Waits for the message box with this caption, reads it, then presses `answer` (IDOK or
// IDCANCEL) and waits for it to go.
inline Box AnswerBox(const char* caption, int answer) {
    Box box;
    WaitFor([&] { return (box.hwnd = ::FindWindowA("#32770", caption)) != nullptr; });
    if (!box.hwnd) return box;
    WaitFor([&] { return ::IsWindowVisible(box.hwnd) != FALSE; });
    box.owner = ::GetWindow(box.hwnd, GW_OWNER);
    for (HWND child = ::GetWindow(box.hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char cls[32] = {};
        ::GetClassNameA(child, cls, sizeof cls);
        const int id = ::GetDlgCtrlID(child);
        if (lstrcmpiA(cls, "Static") == 0 && !ItemText(child).empty()) box.text = ItemText(child);
        if (lstrcmpiA(cls, "Button") == 0 && (id == IDOK || id == IDCANCEL)) box.buttons |= 1u << id;
    }
    HWND target = box.hwnd;
    ::PostMessageA(target, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
    WaitFor([&] { return !::IsWindow(target); });
    return box;
}

// Rectangle of a child in its parent's client coordinates.
inline RECT ChildRect(HWND child) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

inline RECT WindowRect(HWND wnd) {
    RECT r{};
    ::GetWindowRect(wnd, &r);
    return r;
}

inline RECT WorkArea() {
    RECT r{};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

using uitest::SameRect;

inline std::string Show(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// Whether F4 is free for another registration: not while a game window holds it.
inline bool HotKeyIsFree() {
    if (!::RegisterHotKey(nullptr, 78, 0, VK_F4)) return false;
    ::UnregisterHotKey(nullptr, 78);
    return true;
}

// Whether the tray has the game window's icon: modifying an absent icon fails.
inline bool IconPresent(HWND wnd) {
    NOTIFYICONDATAA nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = wnd;
    nid.uID = 1000101;
    return ::Shell_NotifyIconA(NIM_MODIFY, &nid) != FALSE;
}

// F4 pressed and let go on the keyboard, as the player does.
inline void PressF4() {
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = VK_F4;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, in, sizeof in[0]);
}

// Drains a pending quit message; its code, or -1 when none is queued.
inline int TakeQuit() {
    MSG msg;
    if (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return static_cast<int>(msg.wParam);
    return -1;
}

}  // namespace gametest
