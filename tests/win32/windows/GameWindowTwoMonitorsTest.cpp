// The game window on two real monitors side by side, as Wine lists them from the X server
// (the system's own list, no stand-in): window mode and full screen on the right monitor and
// the way back from each, and a window taken mostly onto the left one.
#include "GameWindowFixture.h"
#include "TwoMonitorDesktop.h"

#include "resource.h"
#include "win32/windows/DesktopMonitors.h"

using namespace gametest;

namespace {

const RECT kLeft{0, 0, 1280, 1024};
const RECT kRight{1280, 0, 2560, 1024};
// The 1000 x 800 window centred on each.
const RECT kWindowedLeft{140, 112, 1140, 912};
const RECT kWindowedRight{1420, 112, 2420, 912};

void ToggleWindowMode(TestGameDlg& dlg, HWND wnd) {
    ::PostMessageA(wnd, WM_COMMAND, MAKEWPARAM(IDC_GAME_WINDOW, BN_CLICKED), 0);
    dlg.Sync(wnd);
}

}  // namespace

TEST(GameWindowOnTwoMonitors, WindowModeAndFullScreenKeepToTheMonitorTheWindowIsOn) {
    ASSERT_TRUE(IsTheTwoMonitorDesktop(ListDesktopMonitors()));
    SkinFolder folder;
    SetDemoConfig();
    TestGameDlg dlg;
    dlg.OpenOnMonitorOf({1500, 200, 600, 400});  // where the login window was: the right monitor
    RunModal(dlg, [&](HWND wnd) {
        EXPECT_TRUE(SameRect(WindowRect(wnd), kRight)) << "opened at " << Show(WindowRect(wnd));

        ToggleWindowMode(dlg, wnd);
        EXPECT_TRUE(SameRect(WindowRect(wnd), kWindowedRight)) << Show(WindowRect(wnd));
        TestGameDlg::OnGui(wnd, [&] { dlg.EnterFullScreen(); });
        EXPECT_TRUE(SameRect(WindowRect(wnd), kRight)) << "full screen at " << Show(WindowRect(wnd));
        TestGameDlg::OnGui(wnd, [&] { dlg.LeaveFullScreen(); });
        EXPECT_TRUE(SameRect(WindowRect(wnd), kWindowedRight)) << "back at " << Show(WindowRect(wnd));

        // The work area again, full screen, and the window mode switched while full screen:
        // the window moves on this monitor, and leaving full screen gives back the work area.
        ToggleWindowMode(dlg, wnd);
        EXPECT_TRUE(SameRect(WindowRect(wnd), kRight)) << Show(WindowRect(wnd));
        TestGameDlg::OnGui(wnd, [&] { dlg.EnterFullScreen(); });
        ToggleWindowMode(dlg, wnd);
        EXPECT_TRUE(SameRect(WindowRect(wnd), kWindowedRight)) << Show(WindowRect(wnd));
        TestGameDlg::OnGui(wnd, [&] { dlg.LeaveFullScreen(); });
        EXPECT_TRUE(SameRect(WindowRect(wnd), kRight)) << "back at " << Show(WindowRect(wnd));

        // Taken so that most of it is on the left monitor: that one's work area and window.
        TestGameDlg::OnGui(wnd, [&] { ::MoveWindow(wnd, 600, 100, 1000, 800, TRUE); });
        ToggleWindowMode(dlg, wnd);
        EXPECT_TRUE(SameRect(WindowRect(wnd), kLeft)) << Show(WindowRect(wnd));
        ToggleWindowMode(dlg, wnd);
        EXPECT_TRUE(SameRect(WindowRect(wnd), kWindowedLeft)) << Show(WindowRect(wnd));
        TestGameDlg::OnGui(wnd, [&] { dlg.EnterFullScreen(); });
        EXPECT_TRUE(SameRect(WindowRect(wnd), kLeft)) << "full screen at " << Show(WindowRect(wnd));
        TestGameDlg::OnGui(wnd, [&] { dlg.LeaveFullScreen(); });
    });
}
