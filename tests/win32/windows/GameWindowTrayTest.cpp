// The game window's tray icon and F4 hot key on a real window and Wine's tray: hiding by the
// button and by F4, showing by F4, the icon's double-click and menu, the icon record, and the
// icon and hot key gone with the window.
#include "GameWindowFixture.h"

#include "../../common/TrayMenuCases.h"

#include "core/windows/TrayHotKey.h"
#include "win32/app/CoreEvents.h"
#include "resource.h"

#include <atomic>
#include <functional>
#include <cstring>

using namespace gametest;

namespace {

// The tray record as the system takes it, whole, for this build's width.
#ifdef _WIN64
constexpr DWORD kTrayRecordBytes = 528;
#else
constexpr DWORD kTrayRecordBytes = 508;
#endif

LRESULT Notify(HWND wnd, UINT id, UINT mouse) { return ::SendMessageA(wnd, corewin::kWmTrayNotify, id, mouse); }

// The open tray menu, once it is shown.
HWND WaitForMenu() {
    HWND menu = nullptr;
    WaitFor([&] { return (menu = ::FindWindowA("#32768", nullptr)) != nullptr && ::IsWindowVisible(menu); });
    return menu;
}

// Chooses item `index` of the open menu with the keyboard, as a user would.
void ChooseMenuItem(HWND menu, int index) {
    for (int i = 0; i <= index; ++i) ::PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
    WaitFor([&] { return !::IsWindowVisible(menu); });
}

// Opens the tray menu of `wnd` and chooses item `index` until `done` holds. A menu that has
// just shown can miss keys posted before its tracking loop reads them; such a menu is closed
// and the gesture made again (at most three times).
bool ChooseFromTrayMenu(HWND wnd, int index, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        ::PostMessageA(wnd, corewin::kWmTrayNotify, corewin::kTrayIconId, WM_RBUTTONUP);
        HWND menu = WaitForMenu();
        if (!menu) continue;
        ChooseMenuItem(menu, index);
        if (WaitFor(done, 5000)) return true;
        if (::IsWindowVisible(menu)) {
            ::PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
            WaitFor([&] { return !::IsWindowVisible(menu); });
        }
    }
    return false;
}

}  // namespace

TEST(GameWindowTray, TrayButtonAndHotKeyHideAndShow) {
    SkinFolder folder;
    SetDemoConfig();
    TestGameDlg dlg;
    HWND seen = nullptr;
    RunModal(dlg, [&](HWND wnd) {
        seen = wnd;
        EXPECT_FALSE(IconPresent(wnd));
        EXPECT_FALSE(HotKeyIsFree()) << "F4 is registered while the window lives";

        ::PostMessageA(wnd, WM_COMMAND, MAKEWPARAM(IDC_GAME_TRAY, BN_CLICKED), 0);
        dlg.Sync(wnd);
        EXPECT_FALSE(::IsWindowVisible(wnd));
        EXPECT_TRUE(IconPresent(wnd));
        EXPECT_FALSE(dlg.HiddenByHotKey());
        const NOTIFYICONDATAA& nid = dlg.TrayIcon().Record();
        EXPECT_EQ(nid.cbSize, kTrayRecordBytes) << "the full record of this width";
        EXPECT_EQ(nid.hWnd, wnd);
        EXPECT_EQ(nid.uID, corewin::kTrayIconId);
        EXPECT_EQ(nid.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
        EXPECT_EQ(nid.uCallbackMessage, 0x07E9u);
        EXPECT_NE(nid.hIcon, nullptr);
        EXPECT_STREQ(nid.szTip, "Demo game (F4 shows it again)");

        // Hidden by the button, the flag was clear: F4 hides again (no change), then shows.
        ::PostMessageA(wnd, WM_HOTKEY, corewin::kHotKeyId, MAKELPARAM(0, VK_F4));
        dlg.Sync(wnd);
        EXPECT_FALSE(::IsWindowVisible(wnd));
        EXPECT_TRUE(dlg.HiddenByHotKey());
        ::PostMessageA(wnd, WM_HOTKEY, corewin::kHotKeyId, MAKELPARAM(0, VK_F4));
        dlg.Sync(wnd);
        EXPECT_TRUE(::IsWindowVisible(wnd));
        EXPECT_FALSE(dlg.HiddenByHotKey());
        EXPECT_TRUE(IconPresent(wnd)) << "the icon stays once added";

        // The real key, pressed while the window is shown: the hot key hides it.
        PressF4();
        EXPECT_TRUE(WaitFor([&] { return !::IsWindowVisible(wnd); }));
        dlg.Sync(wnd);
        EXPECT_TRUE(dlg.HiddenByHotKey());

        // A double-click on the icon shows it and leaves the flag: the next F4 shows (no change).
        EXPECT_EQ(Notify(wnd, corewin::kTrayIconId, WM_LBUTTONDBLCLK), 0);
        EXPECT_TRUE(::IsWindowVisible(wnd));
        EXPECT_TRUE(dlg.HiddenByHotKey());
        PressF4();
        EXPECT_TRUE(WaitFor([&] { return !dlg.HiddenByHotKey() && ::IsWindowVisible(wnd); }));

        // Another icon's notification, or another mouse message: nothing.
        EXPECT_EQ(Notify(wnd, corewin::kTrayIconId + 1, WM_LBUTTONDBLCLK), 1);
        EXPECT_EQ(Notify(wnd, corewin::kTrayIconId, WM_MOUSEMOVE), 0);
        EXPECT_TRUE(::IsWindowVisible(wnd));

        ::PostMessageA(wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        WaitFor([&] { return !::IsWindow(wnd); });
    });
    EXPECT_FALSE(IconPresent(seen)) << "the window's end removes its icon";
    EXPECT_TRUE(HotKeyIsFree());
}

TEST(GameWindowTray, MenuOpensTheWindowOrEndsItWithoutAQuestion) {
    const auto cases = gstest::LoadTrayMenuCases("../fixtures/tray/menu.txt");  // run from tests/win32
    SkinFolder folder;
    SetDemoConfig();
    TestGameDlg dlg;
    HWND seen = nullptr;
    const INT_PTR r = RunModal(dlg, [&](HWND wnd) {
        seen = wnd;
        ::PostMessageA(wnd, WM_COMMAND, MAKEWPARAM(IDC_GAME_TRAY, BN_CLICKED), 0);
        dlg.Sync(wnd);
        ASSERT_FALSE(::IsWindowVisible(wnd));

        ::PostMessageA(wnd, corewin::kWmTrayNotify, corewin::kTrayIconId, WM_RBUTTONUP);
        HWND menu = WaitForMenu();
        ASSERT_NE(menu, nullptr);
        HMENU items = reinterpret_cast<HMENU>(::SendMessageA(menu, MN_GETHMENU, 0, 0));
        ASSERT_NE(items, nullptr);
        // The shared menu table, entry by entry: text, enabled state, and the command that
        // carries the choice back (the dialog's cancel for the end, 24 for showing).
        ASSERT_EQ(::GetMenuItemCount(items), static_cast<int>(cases.size()));
        int end_index = -1, show_index = -1;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.utf8);
            const int index = c.position - 1;
            char text[64] = {};
            ::GetMenuStringA(items, index, text, sizeof text, MF_BYPOSITION);
            EXPECT_EQ(std::string(text), c.cp936);
            EXPECT_EQ((::GetMenuState(items, index, MF_BYPOSITION) & MF_GRAYED) == 0, c.enabled);
            EXPECT_EQ(::GetMenuItemID(items, index), c.action == "end" ? static_cast<UINT>(IDCANCEL) : 24u);
            (c.action == "end" ? end_index : show_index) = index;
        }
        ASSERT_GE(end_index, 0);
        ASSERT_GE(show_index, 0);

        // Showing: the window is visible again.
        ChooseMenuItem(menu, show_index);
        if (!WaitFor([&] { return ::IsWindowVisible(wnd) != FALSE; }, 5000)) {
            EXPECT_TRUE(ChooseFromTrayMenu(wnd, show_index, [&] { return ::IsWindowVisible(wnd) != FALSE; }));
        }

        // The end: the dialog ends at once, with no question and no WM_CLOSE.
        EXPECT_TRUE(ChooseFromTrayMenu(wnd, end_index, [&] { return !::IsWindow(wnd); }));
        EXPECT_EQ(::FindWindowA("#32770", gs::kPromptCaption), nullptr);
    });
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_FALSE(IconPresent(seen));
    // The hot key does not outlive the window, although WM_CLOSE never came.
    EXPECT_TRUE(HotKeyIsFree());
}

TEST(GameWindowTray, AnOverlongTipIsCutToItsFieldAtACharacterBoundary) {
    SkinFolder folder;
    SetDemoConfig();
    std::string dbcs;
    for (int i = 0; i < 100; ++i) dbcs += "\xD6\xD0";  // 200 bytes of double-byte characters
    struct Case {
        const char* name;
        std::string tips;
        std::string want;
    };
    const Case cases[] = {
        {"127 bytes fit", std::string(127, 't'), std::string(127, 't')},
        {"128 bytes lose the last", std::string(128, 't'), std::string(127, 't')},
        {"several kilobytes", std::string(5000, 'k'), std::string(127, 'k')},
        {"double-byte text ends on a whole character", dbcs, dbcs.substr(0, 126)},
        {"odd start, double-byte text", "a" + dbcs, ("a" + dbcs).substr(0, 127)},
        {"empty", "", ""},
    };
    // One window: each hide fills the record afresh from the key.
    TestGameDlg dlg;
    RunModal(dlg, [&](HWND wnd) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ConfigStore::Instance()->Set("game_traybtn_tips", c.tips);
            ::PostMessageA(wnd, WM_COMMAND, MAKEWPARAM(IDC_GAME_TRAY, BN_CLICKED), 0);
            dlg.Sync(wnd);
            EXPECT_FALSE(::IsWindowVisible(wnd));
            EXPECT_TRUE(IconPresent(wnd));
            const NOTIFYICONDATAA& nid = dlg.TrayIcon().Record();
            EXPECT_EQ(std::string(nid.szTip, strnlen(nid.szTip, sizeof nid.szTip)), c.want);
            EXPECT_EQ(nid.szTip[c.want.size()], '\0');
            // The record's next field is untouched.
            EXPECT_EQ(nid.dwState, 0u);
            EXPECT_EQ(Notify(wnd, corewin::kTrayIconId, WM_LBUTTONDBLCLK), 0);
            EXPECT_TRUE(::IsWindowVisible(wnd));
        }
    });
}

namespace {

std::atomic<int> g_other_f4{0};
std::atomic<int> g_other_keys{0};

LRESULT CALLBACK OtherAppProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_KEYDOWN) {
        ++g_other_keys;
        if (wp == VK_F4) ++g_other_f4;
        return 0;
    }
    return ::DefWindowProcA(hwnd, msg, wp, lp);
}

void PressKey(WORD vk) {
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, in, sizeof in[0]);
}

// Pumps this thread's messages until `done` holds or `ms` pass.
bool PumpUntil(const std::function<bool()>& done, DWORD ms = 30000) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        if (::GetTickCount() - start > ms) return false;
        ::Sleep(10);
    }
    return true;
}

}  // namespace

TEST(GameWindowTray, F4WorksWhileAnotherWindowHasTheFocusAndNeverReachesIt) {
    SkinFolder folder;
    SetDemoConfig();
    TestGameDlg dlg;
    RunModal(dlg, [&](HWND wnd) {
        // Another program's window, on the driver's own thread, in the foreground.
        WNDCLASSA wc{};
        wc.lpfnWndProc = OtherAppProc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "GsOtherApp";
        ::RegisterClassA(&wc);
        HWND other = ::CreateWindowExA(0, "GsOtherApp", "other", WS_POPUP | WS_VISIBLE, 300, 300, 200, 100, nullptr,
                                       nullptr, wc.hInstance, nullptr);
        ASSERT_NE(other, nullptr);
        ::SetForegroundWindow(other);
        ::SetFocus(other);
        PumpUntil([&] { return ::GetForegroundWindow() == other; });
        ASSERT_EQ(::GetForegroundWindow(), other);

        // Keys reach it...
        PressKey('A');
        EXPECT_TRUE(PumpUntil([&] { return g_other_keys > 0; }));
        // ...but F4 toggles the game window instead.
        const int before = g_other_keys;
        PressKey(VK_F4);
        EXPECT_TRUE(PumpUntil([&] { return !::IsWindowVisible(wnd); }));
        PressKey(VK_F4);
        EXPECT_TRUE(PumpUntil([&] { return ::IsWindowVisible(wnd) != FALSE; }));
        PumpUntil([] { return false; }, 100);
        EXPECT_EQ(g_other_f4, 0);
        EXPECT_EQ(g_other_keys, before);
        ::DestroyWindow(other);
    });
}
