// gameshell-drive.exe, which scripts/run-wine uses to get past the login page that Wine
// cannot load: the product's run, plus the page's show_game call through the login host's
// bridge. The test checks that the road it takes is the product's: the login window first,
// the game window only from the call, and the process ending through the game window's
// close question with the product's exit code.
#include "win32/Win32.h"

#include "../support/ChildProcess.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace uitest;

const char kPromptCaption[] = "\xCC\xE1\xCA\xBE";

bool IsLogin(HWND h) { return ::GetDlgItem(h, IDC_LOGIN_CLOSE) && ::GetDlgItem(h, IDC_LOGIN_MINIMIZE); }
bool IsGame(HWND h) { return ::GetDlgItem(h, IDC_GAME_CLOSE) && ::GetDlgItem(h, IDC_GAME_REFRESH); }

class GameshellDriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        install = dir.File("install");
        ASSERT_TRUE(CopyTree(std::string(GS_SOURCE_DIR) + "\\demo\\install", install)) << "no demo installation";
        CopyTree(std::string(GS_SOURCE_DIR) + "\\demo\\server", dir.File("server"));
        exe = install + "\\gameshell-drive.exe";
        ASSERT_TRUE(::CopyFileA((ModuleFolder() + "\\..\\..\\gameshell-drive.exe").c_str(), exe.c_str(), FALSE));
    }
    bool Start(const std::string& args) { return child.Start(exe, install, args); }
    HWND WaitGame() { return child.WaitWindow(IsGame, 60000); }
    // The game window's close button, its question answered with OK.
    void CloseGame(HWND game) {
        ::PostMessageA(game, WM_COMMAND, MAKEWPARAM(IDC_GAME_CLOSE, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(game, IDC_GAME_CLOSE)));
        HWND box =
            child.WaitWindow([](HWND h) { return ClassOf(h) == "#32770" && WindowText(h) == kPromptCaption; }, 60000);
        ASSERT_NE(box, nullptr) << "no close question";
        ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(box, IDOK)));
    }

    TempDir dir;
    std::string install;
    std::string exe;
    ChildProcess child;
};

TEST_F(GameshellDriveTest, CallsShowGameOnceTheCueFileExistsAndEndsWithTheGameWindow) {
    ASSERT_TRUE(Start("--wait-for cue"));
    HWND login = child.WaitWindow(IsLogin, 60000);
    ASSERT_NE(login, nullptr);
    // For a second (the drive looks for its cue every 50 ms) no game window comes: the call
    // waits for its cue. That second of watching is itself the check.
    EXPECT_TRUE(NeverWithin(
        [&] {
            for (HWND h : child.Windows())
                if (IsGame(h)) return true;
            return false;
        },
        1000))
        << "a game window before the cue";
    EXPECT_TRUE(::IsWindowVisible(login));

    std::FILE* cue = std::fopen((install + "\\cue").c_str(), "wb");
    ASSERT_NE(cue, nullptr);
    std::fclose(cue);
    HWND game = WaitGame();
    ASSERT_NE(game, nullptr);
    // show_game hid the login window's background; the game window fills the work area.
    EXPECT_FALSE(::IsWindowVisible(::GetWindow(login, GW_OWNER)));
    RECT work{}, r{};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    ::GetWindowRect(game, &r);
    EXPECT_EQ(r.right - r.left, work.right - work.left);
    EXPECT_EQ(r.bottom - r.top, work.bottom - work.top);

    CloseGame(game);
    EXPECT_EQ(child.WaitExit(60000), 0);
}

TEST_F(GameshellDriveTest, WithoutACueItGoesStraightOnAndRejectsUnknownArguments) {
    ASSERT_TRUE(Start(""));
    HWND game = WaitGame();
    ASSERT_NE(game, nullptr);
    CloseGame(game);
    EXPECT_EQ(child.WaitExit(60000), 0);

    ChildProcess wrong;
    ASSERT_TRUE(wrong.Start(exe, install, "--no-such-option"));
    EXPECT_EQ(wrong.WaitExit(60000), 2);
}

TEST_F(GameshellDriveTest, BenchmarkRunsReportTheirFiguresAndCloseTheGameWindowThemselves) {
    // The switch: one figure, in milliseconds.
    ASSERT_TRUE(Start("--switch-report switch.txt"));
    EXPECT_EQ(child.WaitExit(120000), 0);
    std::ifstream sw(install + "\\switch.txt");
    std::string word;
    double ms = -1;
    sw >> word >> ms;
    EXPECT_EQ(word, "switch_ms");
    // A figure was measured; how large it is is the benchmark's business, not the test's.
    EXPECT_GT(ms, 0.0);

    // The soak: the game window just shown (round 0), then one line per round, every measure
    // a count the process really has: memory, handles, GDI objects and at least the four
    // windows of the login pair and the game window with its browser host.
    ChildProcess soak;
    ASSERT_TRUE(soak.Start(exe, install, "--soak 3 soak.txt"));
    EXPECT_EQ(soak.WaitExit(120000), 0);
    std::ifstream in(install + "\\soak.txt");
    std::vector<int> rounds;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        int round = -1;
        unsigned long long bytes = 0;
        unsigned long handles = 0, gdi = 0, windows = 0;
        ASSERT_TRUE(static_cast<bool>(fields >> round >> bytes >> handles >> gdi >> windows)) << line;
        rounds.push_back(round);
        EXPECT_GT(bytes, 1000000ull) << line;
        EXPECT_GT(handles, 10ul) << line;
        EXPECT_GT(gdi, 10ul) << line;
        EXPECT_GE(windows, 4ul) << line;
    }
    EXPECT_EQ(rounds, (std::vector<int>{0, 1, 2, 3}));
}

// Whether the tray has an icon for `wnd` with the game window's id: changing an absent one
// fails. A dead icon (its window gone) still answers.
bool TrayHasIcon(HWND wnd) {
    NOTIFYICONDATAA nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = wnd;
    nid.uID = 1000101;
    return ::Shell_NotifyIconA(NIM_MODIFY, &nid) != FALSE;
}

// The login window's close, answered OK, ends the process with exit(0) at once, without
// closing any window: an icon the game window had put up would stay in the tray, dead, until
// the pointer passed over it. It goes with the process.
TEST_F(GameshellDriveTest, ExitFromTheLoginWindowWhileTheGameIsInTheTrayLeavesNoIcon) {
    ASSERT_TRUE(Start(""));
    HWND game = WaitGame();
    ASSERT_NE(game, nullptr);
    HWND login = nullptr;
    for (HWND h : child.Windows())
        if (IsLogin(h)) login = h;
    ASSERT_NE(login, nullptr) << "the login page stays up beside the game window";
    ::PostMessageA(game, WM_COMMAND, MAKEWPARAM(IDC_GAME_TRAY, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(game, IDC_GAME_TRAY)));
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindowVisible(game); }, 60000));
    ASSERT_TRUE(TrayHasIcon(game));

    ::PostMessageA(login, WM_COMMAND, MAKEWPARAM(IDC_LOGIN_CLOSE, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(login, IDC_LOGIN_CLOSE)));
    HWND box =
        child.WaitWindow([](HWND h) { return ClassOf(h) == "#32770" && WindowText(h) == kPromptCaption; }, 60000);
    ASSERT_NE(box, nullptr) << "no close question";
    ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(box, IDOK)));
    EXPECT_EQ(child.WaitExit(60000), 0);
    EXPECT_FALSE(TrayHasIcon(game)) << "a dead icon stays in the tray";
}

// Left alone, the shell has nothing of its own that fires: no timer, no message it posts to
// itself, in the login window, the game window and the tray. Each state is watched for a
// measured period after a second in which it took nothing (a "nothing happens for N seconds"
// check by its nature); a ticking timer would keep the state from settling and then show in
// the count.
TEST_F(GameshellDriveTest, NoStateTakesAMessageWhileLeftAlone) {
    ASSERT_TRUE(Start("--idle 2 idle.txt"));
    EXPECT_EQ(child.WaitExit(180000), 0);
    std::ifstream in(install + "\\idle.txt");
    std::vector<std::string> states;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string state;
        double seconds = 0;
        unsigned long messages = 1;
        ASSERT_TRUE(static_cast<bool>(fields >> state >> seconds >> messages)) << line;
        states.push_back(state);
        EXPECT_GE(seconds, 1.9) << line;
        EXPECT_EQ(messages, 0ul) << line;
    }
    EXPECT_EQ(states, (std::vector<std::string>{"login", "game", "tray"}));
}

}  // namespace
