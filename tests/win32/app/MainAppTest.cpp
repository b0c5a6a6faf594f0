// The application object's whole run in this process: start-up, the login window's loop,
// the page's show_game running the game window inside it, the game window's end, and the
// way back out through ExitInstance with exit code 0.
#include "win32/app/CMainApp.h"

#include "../support/ChildProcess.h"
#include "../support/UiDriver.h"
#include "core/app/ConfigStore.h"
#include "win32/windows/CEnterGameDlg.h"
#include "win32/windows/CMainDlg.h"
#include "win32/windows/CTranslucentDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace uitest;

// What a thread timer sees each time it fires inside whichever loop runs.
struct AppRun {
    CMainApp* app = nullptr;
    std::vector<std::string> events;
    bool game_is_main = false;
    bool background_hidden_in_game = false;
    int ticks_after = 0;
};
AppRun* g_run = nullptr;

template <class T>
T* FindWindowObject() {
    for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(h, &pid);
        if (pid != ::GetCurrentProcessId()) continue;
        if (T* t = dynamic_cast<T*>(CWnd::FromHandle(h))) return t;
    }
    return nullptr;
}

void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD) {
    AppRun& run = *g_run;
    if (CEnterGameDlg* game = FindWindowObject<CEnterGameDlg>()) {
        // Inside the page's call: the game window is the main window now.
        if (run.events.empty() || run.events.back() != "game") {
            run.events.push_back("game");
            run.game_is_main = run.app->m_pMainWnd == game;
            CMainDlg* login = FindWindowObject<CMainDlg>();
            run.background_hidden_in_game = login && !login->Background()->IsWindowVisible();
            game->PostMessage(WM_CLOSE);
        }
        return;
    }
    CMainDlg* login = FindWindowObject<CMainDlg>();
    // A guard against a loop that never ends: the test then fails instead of hanging.
    if (login && !run.events.empty() && run.events.back() == "show_game returned" && ++run.ticks_after > 250) {
        run.events.push_back("login loop still running");
        ::PostQuitMessage(99);
    }
    if (!login || !run.events.empty()) return;
    run.events.push_back(run.app->m_pMainWnd == login ? "login is main" : "login");
    // What the bridge does for the page's show_game.
    login->ShowGame("");
    run.events.push_back("show_game returned");
}

TEST(MainApp, TheGameWindowsEndEndsTheLoginLoopAndTheRunWithZero) {
    char saved[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, saved);
    TempDir dir;
    ASSERT_TRUE(CopyTree(std::string(GS_SOURCE_DIR) + "\\demo\\install", dir.Path()));
    ASSERT_TRUE(::SetCurrentDirectoryA(dir.Path().c_str()));
    ConfigStore::Instance()->Clear();

    AppRun run;
    CMainApp app;
    run.app = &app;
    g_run = &run;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &OnTick);
    const int code = app.Run();
    ::KillTimer(nullptr, timer);
    g_run = nullptr;
    ::SetCurrentDirectoryA(saved);

    EXPECT_EQ(code, 0);
    EXPECT_EQ(run.events, (std::vector<std::string>{"login is main", "game", "show_game returned"}));
    EXPECT_TRUE(run.game_is_main);
    EXPECT_TRUE(run.background_hidden_in_game);
    // The store was loaded from the current folder's config.xml.
    EXPECT_EQ(ConfigStore::Instance()->Get("login_closebtn_width"), "22");
    EXPECT_EQ(FindWindowObject<CMainDlg>(), nullptr);  // the login window went with its loop
    MSG quit;
    ::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);  // the loops' quit, re-posted
    ConfigStore::Instance()->Clear();
}

}  // namespace
