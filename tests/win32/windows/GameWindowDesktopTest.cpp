// The game window on a player's desktop under Wine: a task bar that restarts, a tray that
// refuses the icon, F4 held by another program, the monitors the system lists, and where the
// keyboard focus is once the window is on the screen.
#include "GameWindowFixture.h"

#include "core/windows/MonitorChoice.h"
#include "resource.h"
#include "win32/app/CoreEvents.h"
#include "win32/windows/DesktopMonitors.h"

#include <atomic>
#include <thread>

using namespace gametest;

namespace {

UINT TaskbarCreated() { return ::RegisterWindowMessageA("TaskbarCreated"); }

// Takes the window's icon out of the tray, as a task bar that ends takes its icons with it.
void DropIcon(HWND wnd) {
    NOTIFYICONDATAA nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = wnd;
    nid.uID = corewin::kTrayIconId;
    ::Shell_NotifyIconA(NIM_DELETE, &nid);
}

void ClickTrayButton(HWND wnd) { ::PostMessageA(wnd, WM_COMMAND, MAKEWPARAM(IDC_GAME_TRAY, BN_CLICKED), 0); }

void PostF4(HWND wnd) { ::PostMessageA(wnd, WM_HOTKEY, corewin::kHotKeyId, MAKELPARAM(0, VK_F4)); }

// Another program holding F4 on a thread of its own until `Let go`.
class OtherF4Holder {
public:
    OtherF4Holder() {
        m_thread = std::thread([this] {
            MSG msg;
            ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue
            m_held = ::RegisterHotKey(nullptr, 77, 0, VK_F4) != FALSE;
            m_ready = true;
            while (!m_stop) {
                while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                    if (msg.message == WM_HOTKEY) ++m_presses;
                if (m_release && m_held) {
                    ::UnregisterHotKey(nullptr, 77);
                    m_held = false;
                }
                ::Sleep(10);
            }
            if (m_held) ::UnregisterHotKey(nullptr, 77);
        });
        WaitFor([&] { return m_ready.load(); });
    }
    ~OtherF4Holder() {
        m_stop = true;
        m_thread.join();
    }
    bool Held() const { return m_held; }
    int Presses() const { return m_presses; }
    void LetGo() {
        m_release = true;
        WaitFor([&] { return !m_held.load(); });
    }

private:
    std::thread m_thread;
    std::atomic<bool> m_ready{false}, m_held{false}, m_release{false}, m_stop{false};
    std::atomic<int> m_presses{0};
};

}  // namespace

// Explorer restarts after a crash or an update and announces itself with TaskbarCreated; the
// icon it lost must come back each time, or a hidden window has no way back.
TEST(GameWindowDesktop, TheIconComesBackAfterEachOfTenTaskBarRestarts) {
    SkinFolder folder;
    SetDemoConfig();
    TestGameDlg dlg;
    RunModal(dlg, [&](HWND wnd) {
        // No icon yet: a restart adds none.
        ::SendMessageA(wnd, TaskbarCreated(), 0, 0);
        EXPECT_FALSE(IconPresent(wnd));

        ClickTrayButton(wnd);
        dlg.Sync(wnd);
        ASSERT_TRUE(IconPresent(wnd));
        ASSERT_FALSE(::IsWindowVisible(wnd));
        for (int round = 1; round <= 10; ++round) {
            SCOPED_TRACE(round);
            DropIcon(wnd);
            ASSERT_FALSE(IconPresent(wnd));
            ::SendMessageA(wnd, TaskbarCreated(), 0, 0);
            EXPECT_TRUE(IconPresent(wnd));
            EXPECT_FALSE(::IsWindowVisible(wnd)) << "still hidden, with its way back";
        }
        // The icon that came back still works.
        ::SendMessageA(wnd, corewin::kWmTrayNotify, corewin::kTrayIconId, WM_LBUTTONDBLCLK);
        EXPECT_TRUE(::IsWindowVisible(wnd));
    });
}

// With no icon in the tray nothing would bring a hidden window back: every hide path goes to
// the task bar instead, and what would have shown the window restores it from there.
TEST(GameWindowDesktop, ATrayThatRefusesTheIconLeavesTheWindowOnTheTaskBar) {
    SkinFolder folder;
    SetDemoConfig();
    TestGameDlg dlg;
    dlg.refuse_tray = true;
    RunModal(dlg, [&](HWND wnd) {
        ClickTrayButton(wnd);
        dlg.Sync(wnd);
        EXPECT_TRUE(::IsWindowVisible(wnd)) << "hidden with no way back";
        EXPECT_TRUE(::IsIconic(wnd));
        EXPECT_FALSE(IconPresent(wnd));
        ::ShowWindow(wnd, SW_RESTORE);

        // F4 minimises, and the next F4 brings it back from the task bar.
        PostF4(wnd);
        dlg.Sync(wnd);
        EXPECT_TRUE(::IsWindowVisible(wnd));
        EXPECT_TRUE(::IsIconic(wnd));
        EXPECT_TRUE(dlg.HiddenByHotKey());
        PostF4(wnd);
        dlg.Sync(wnd);
        EXPECT_TRUE(::IsWindowVisible(wnd));
        EXPECT_FALSE(::IsIconic(wnd));
        EXPECT_FALSE(dlg.HiddenByHotKey());
    });
}

// A window hidden into the icon, then a task bar that comes back refusing it: the window goes
// to the task bar rather than staying hidden with nothing to show it.
TEST(GameWindowDesktop, ATaskBarThatComesBackRefusingTheIconBringsTheHiddenWindowToIt) {
    SkinFolder folder;
    SetDemoConfig();
    TestGameDlg dlg;
    RunModal(dlg, [&](HWND wnd) {
        ClickTrayButton(wnd);
        dlg.Sync(wnd);
        ASSERT_FALSE(::IsWindowVisible(wnd));
        DropIcon(wnd);
        dlg.refuse_tray = true;
        ::SendMessageA(wnd, TaskbarCreated(), 0, 0);
        EXPECT_TRUE(::IsWindowVisible(wnd));
        EXPECT_TRUE(::IsIconic(wnd));
        // A tray that takes it again: the next hide goes into it.
        dlg.refuse_tray = false;
        ::ShowWindow(wnd, SW_RESTORE);
        ClickTrayButton(wnd);
        dlg.Sync(wnd);
        EXPECT_FALSE(::IsWindowVisible(wnd));
        EXPECT_TRUE(IconPresent(wnd));
    });
}

// F4 belongs to whoever registered it first. The window does without it while another
// program holds it (F4 goes there), and takes it once that program lets go.
TEST(GameWindowDesktop, F4HeldElsewhereIsTakenOnceItIsLetGo) {
    SkinFolder folder;
    SetDemoConfig();
    OtherF4Holder other;
    ASSERT_TRUE(other.Held());
    TestGameDlg dlg;
    RunModal(dlg, [&](HWND wnd) {
        EXPECT_FALSE(dlg.HoldsHotKey());
        PressF4();
        EXPECT_TRUE(WaitFor([&] { return other.Presses() == 1; }));
        dlg.Sync(wnd);
        EXPECT_TRUE(::IsWindowVisible(wnd)) << "F4 belongs to the other program";

        other.LetGo();
        EXPECT_TRUE(WaitFor([&] { return dlg.HoldsHotKey(); }, 20000)) << "F4 never taken over";
        EXPECT_FALSE(HotKeyIsFree());
        PressF4();
        EXPECT_TRUE(WaitFor([&] { return !::IsWindowVisible(wnd); }));
        EXPECT_EQ(other.Presses(), 1);
        PressF4();
        EXPECT_TRUE(WaitFor([&] { return ::IsWindowVisible(wnd) != FALSE; }));
    });
    EXPECT_TRUE(HotKeyIsFree()) << "let go with the window";
}

// The window sits on the monitor that holds most of it, as the system lists its monitors;
// window mode and full screen use that monitor's work area and bounds.
TEST(GameWindowDesktop, WindowModeAndFullScreenUseTheMonitorsTheSystemLists) {
    SkinFolder folder;
    SetDemoConfig();
    const DesktopMonitors desktop = ListDesktopMonitors();
    ASSERT_FALSE(desktop.monitors.empty());
    // The list agrees with the system's own primary screen.
    const gs::Monitor& primary = desktop.monitors[desktop.primary];
    EXPECT_EQ(primary.bounds.left, 0);
    EXPECT_EQ(primary.bounds.top, 0);
    EXPECT_EQ(primary.bounds.right, ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(primary.bounds.bottom, ::GetSystemMetrics(SM_CYSCREEN));
    const RECT wa = WorkArea();
    EXPECT_EQ(primary.work_area, (gs::Rect{wa.left, wa.top, wa.right, wa.bottom}));

    TestGameDlg dlg;
    RunModal(dlg, [&](HWND wnd) {
        for (size_t i = 0; i < desktop.monitors.size(); ++i) {
            SCOPED_TRACE(i);
            const gs::Monitor& m = desktop.monitors[i];
            const gs::Rect& b = m.bounds;
            // Moved onto this monitor, most of it there.
            TestGameDlg::OnGui(wnd, [&] { ::MoveWindow(wnd, b.left + 10, b.top + 10, 400, 300, TRUE); });
            ::PostMessageA(wnd, WM_COMMAND, MAKEWPARAM(IDC_GAME_WINDOW, BN_CLICKED), 0);
            dlg.Sync(wnd);
            const RECT r = WindowRect(wnd);
            const gs::Box got{r.left, r.top, r.right - r.left, r.bottom - r.top};
            // Whichever mode the toggle gave, it is the one of this monitor.
            const gs::Box fill = gs::WindowModeTargetOn(true, m);
            const gs::Box windowed = gs::WindowModeTargetOn(false, m);
            EXPECT_TRUE(got == fill || got == windowed) << Show(r);

            TestGameDlg::OnGui(wnd, [&] { dlg.EnterFullScreen(); });
            EXPECT_EQ(WindowRect(wnd).left, b.left);
            EXPECT_EQ(WindowRect(wnd).top, b.top);
            EXPECT_EQ(WindowRect(wnd).right, b.right);
            EXPECT_EQ(WindowRect(wnd).bottom, b.bottom);
            TestGameDlg::OnGui(wnd, [&] { dlg.LeaveFullScreen(); });
            EXPECT_TRUE(SameRect(WindowRect(wnd), r)) << Show(WindowRect(wnd));
        }
    });
}

// The templates' first tab stop is the close button: with the focus there, Space would ask
// to leave. Once the window is on the screen the focus is on the page.
TEST(GameWindowDesktop, TheFocusIsOnThePageOnceTheWindowShows) {
    SkinFolder folder;
    SetDemoConfig();
    TestGameDlg dlg;
    RunModal(dlg, [&](HWND wnd) {
        HWND focus = nullptr;
        HWND page = nullptr;
        TestGameDlg::OnGui(wnd, [&] {
            focus = ::GetFocus();
            page = dlg.m_browser.BrowserWindow();
        });
        ASSERT_NE(page, nullptr);
        EXPECT_NE(focus, ::GetDlgItem(wnd, IDC_GAME_CLOSE)) << "Space would press close";
        EXPECT_TRUE(focus == page || ::IsChild(page, focus)) << "focus on " << focus << ", page " << page;

        // Space goes to the page: no close question.
        ::PostMessageA(focus, WM_KEYDOWN, VK_SPACE, 0);
        ::PostMessageA(focus, WM_CHAR, ' ', 0);
        ::PostMessageA(focus, WM_KEYUP, VK_SPACE, 0);
        dlg.Sync(wnd);
        EXPECT_EQ(::FindWindowA("#32770", gs::kPromptCaption), nullptr);
    });
}

namespace {

// Two monitors side by side, each with a task bar along its foot.
const std::vector<gs::Monitor> kSideBySide = {
    {{0, 0, 1280, 1024}, {0, 0, 1280, 994}},
    {{1280, 0, 2560, 1024}, {1280, 30, 2560, 1024}},
};

bool IsAt(HWND wnd, const gs::Box& want) {
    const RECT r = WindowRect(wnd);
    return r.left == want.x && r.top == want.y && r.right - r.left == want.width && r.bottom - r.top == want.height;
}

}  // namespace

// With a second monitor the window keeps to the one it is on: opened on the login window's,
// its window mode and full screen there, and back to a remaining one when that monitor goes.
TEST(GameWindowDesktop, OnASecondMonitorTheWindowStaysThere) {
    SkinFolder folder;
    SetDemoConfig();
    TestGameDlg dlg;
    dlg.monitors = kSideBySide;
    dlg.OpenOnMonitorOf({1500, 200, 600, 400});  // the login window, on the right monitor
    RunModal(dlg, [&](HWND wnd) {
        EXPECT_TRUE(IsAt(wnd, {1280, 30, 1280, 994})) << Show(WindowRect(wnd));

        ::PostMessageA(wnd, WM_COMMAND, MAKEWPARAM(IDC_GAME_WINDOW, BN_CLICKED), 0);
        dlg.Sync(wnd);
        EXPECT_TRUE(IsAt(wnd, {1420, 97, 1000, 800})) << Show(WindowRect(wnd));

        // (Leaving full screen restores the saved placement through the system, which keeps a
        // restored window on the monitors it really has: GameWindowOnTwoMonitors checks it
        // there.)
        TestGameDlg::OnGui(wnd, [&] { dlg.EnterFullScreen(); });
        EXPECT_TRUE(IsAt(wnd, {1280, 0, 1280, 1024})) << Show(WindowRect(wnd));
        TestGameDlg::OnGui(wnd, [&] { dlg.LeaveFullScreen(); });

        // Moved so that most of it is on the left one: that one's placements.
        TestGameDlg::OnGui(wnd, [&] { ::MoveWindow(wnd, 600, 100, 1000, 800, TRUE); });
        ::PostMessageA(wnd, WM_COMMAND, MAKEWPARAM(IDC_GAME_WINDOW, BN_CLICKED), 0);
        dlg.Sync(wnd);
        EXPECT_TRUE(IsAt(wnd, {0, 0, 1280, 994})) << Show(WindowRect(wnd));

        // Back on the right one, then that monitor is unplugged.
        TestGameDlg::OnGui(wnd, [&] { ::MoveWindow(wnd, 1400, 100, 1000, 800, TRUE); });
        TestGameDlg::OnGui(wnd, [&] { dlg.monitors = {kSideBySide[0]}; });
        ::SendMessageA(wnd, WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 1024));
        EXPECT_TRUE(IsAt(wnd, {0, 0, 1280, 994})) << Show(WindowRect(wnd));
    });
}
