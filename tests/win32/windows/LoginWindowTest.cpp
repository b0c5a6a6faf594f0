// The login window in this process: placed from the login_ keys, faces and tips on its
// buttons, the page's minimise and restore calls and its show_game, the close question
// answered Cancel, and the keys and close requests that must not end it. (The OK answer
// ends the process; GameshellExeTest sees that from outside.)
#include "win32/windows/CMainDlg.h"

#include "../../common/LoginTextCases.h"
#include "../support/BrowserTestSupport.h"
#include "../support/ChildProcess.h"
#include "../support/SkinImages.h"
#include "../support/UiDriver.h"
#include "core/app/ConfigStore.h"
#include "resource.h"
#include "win32/framework/CWinApp.h"
#include "win32/framework/ComPtr.h"
#include "win32/browser/CDocHostUIHandler.h"
#include "win32/windows/CEnterGameDlg.h"
#include "win32/windows/CTranslucentDialog.h"
#include "win32/windows/DesktopMonitors.h"
#include "TwoMonitorDesktop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace uitest;

constexpr int kW = 240;
constexpr int kH = 160;
constexpr COLORREF kMiniFace = RGB(30, 160, 60);
constexpr COLORREF kCloseFace = RGB(200, 40, 40);
constexpr UINT kStep = WM_APP + 0x2F0;

// The table the core and both shells share, read at start-up while the program still runs
// from tests/win32 (the tests then move into skin folders of their own); empty when it is
// unreadable, so that each text asked for stops its test.
const std::vector<gstest::LoginTextCase> kLoginTextCases = [] {
    try {
        return gstest::LoadLoginTextCases("../fixtures/texts/login.txt");
    } catch (...) {
        return std::vector<gstest::LoginTextCase>{};
    }
}();

// A login window text in CP936.
std::string LoginText(const char* name) { return gstest::LoginTextNamed(kLoginTextCases, name).cp936; }

// The login window with a hook that runs inside whatever loop dispatches to it, and a record
// of the icon-background erases its paints ask for.
class TestLogin : public CMainDlg {
public:
    std::function<void()> step;
    int icon_erases = 0;
    HWND erase_dc_window = nullptr;
    int reloads = 0;

protected:
    void ReloadLoginPage() override {
        ++reloads;
        CMainDlg::ReloadLoginPage();
    }
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == kStep) {
            if (step) step();
            return 0;
        }
        if (msg == WM_ICONERASEBKGND) {
            ++icon_erases;
            erase_dc_window = ::WindowFromDC(reinterpret_cast<HDC>(wp));
        }
        return CMainDlg::WindowProc(msg, wp, lp);
    }
};

RECT ClientRectIn(HWND parent, HWND child) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class LoginWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        browsertest::InitOle();
        MouseMoveTo(2, 2);
        // Faces and the icon under the current folder's data\, as in an installation.
        ASSERT_TRUE(::CreateDirectoryA(dir.File("data").c_str(), nullptr));
        ASSERT_TRUE(WriteSolidBmp(dir.File("data\\mini.bmp"), 16, 16, kMiniFace));
        ASSERT_TRUE(WriteSolidBmp(dir.File("data\\close.bmp"), 16, 16, kCloseFace));
        ::GetCurrentDirectoryA(MAX_PATH, saved_dir);
        ASSERT_TRUE(::SetCurrentDirectoryA(dir.Path().c_str()));
        // The background beside the executable, under its data\ folder.
        exe_data = ModuleFolder() + "\\data";
        ::CreateDirectoryA(exe_data.c_str(), nullptr);
        bg_name = "gs-login-" + std::to_string(::GetCurrentProcessId()) + ".png";
        ASSERT_TRUE(WritePng(Wide(exe_data + "\\" + bg_name), kW, kH, [](int, int) { return 0xFF203060u; }));

        ConfigStore& c = *ConfigStore::Instance();
        c.Clear();
        c.Set("login_bg", bg_name);
        c.Set("login_url", "");
        c.Set("login_browserctrl_posx", "20");
        c.Set("login_browserctrl_posy", "40");
        c.Set("login_browserctrl_width", "180");
        c.Set("login_browserctrl_height", " 100");  // numbers read like atoi
        c.Set("login_minibtn_posx", "180");
        c.Set("login_minibtn_posy", "10");
        c.Set("login_minibtn_width", "16");
        c.Set("login_minibtn_height", "16px");
        c.Set("login_minibtn_normal", "mini.bmp");
        c.Set("login_closebtn_posx", "200");
        c.Set("login_closebtn_posy", "10");
        c.Set("login_closebtn_width", "16");
        c.Set("login_closebtn_height", "16");
        c.Set("login_closebtn_normal", "close.bmp");

        login = std::make_unique<TestLogin>();
        ASSERT_TRUE(login->Background()->Create(IDD_LOGIN));
        login->Background()->ShowWindow(SW_SHOWNORMAL);
        ASSERT_TRUE(Drain());  // what showing it posted (the pair passing activation on)
    }
    void TearDown() override {
        login.reset();
        ConfigStore::Instance()->Clear();
        ::SetCurrentDirectoryA(saved_dir);
        ::DeleteFileA((exe_data + "\\" + bg_name).c_str());
        ::RemoveDirectoryA(exe_data.c_str());  // only when nothing else lives there
        Pump();
    }
    HWND Bg() const { return login->Background()->m_hWnd; }

    // The page's call external.<name>(arg) through the login host's bridge, as a script does.
    HRESULT PageCall(const wchar_t* name, const wchar_t* arg = nullptr) {
        SimpleBrowser& b = login->Browser();
        IDispatch* top = browsertest::ControlDispatch(b);
        if (!top || !b.EventSink()) return E_UNEXPECTED;
        browsertest::FiredEvent::WindowAndUrl(top, L"http://127.0.0.1:9/")
            .FireAt(b.EventSink(), DISPID_NAVIGATECOMPLETE2);
        ComPtr<IDocHostUIHandler> ui;
        if (FAILED(b.UIHandler()->QueryInterface(IID_IDocHostUIHandler, ui.PutVoid()))) return E_UNEXPECTED;
        ComPtr<IDispatch> external;
        if (FAILED(ui->GetExternal(external.Put())) || !external) return E_UNEXPECTED;
        std::wstring copy(name);
        LPOLESTR names[] = {&copy[0]};
        DISPID id = 0;
        HRESULT hr = external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr)) return hr;
        VARIANT v;
        ::VariantInit(&v);
        DISPPARAMS dp{nullptr, nullptr, 0, 0};
        if (arg) {
            v.vt = VT_BSTR;
            v.bstrVal = ::SysAllocString(arg);
            dp.rgvarg = &v;
            dp.cArgs = 1;
        }
        EXCEPINFO ei{};
        UINT argerr = 0;
        hr = external->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &dp, nullptr, &ei, &argerr);
        ::VariantClear(&v);
        return hr;
    }

    GdiplusSession gdiplus;
    TempDir dir;
    char saved_dir[MAX_PATH] = {};
    std::string exe_data;
    std::string bg_name;
    std::unique_ptr<TestLogin> login;
};

TEST_F(LoginWindowTest, InitialisationPlacesEverythingFromTheKeys) {
    HWND w = login->m_hWnd;
    RECT r;
    ::GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, kW);  // the background image's size
    EXPECT_EQ(r.bottom - r.top, kH);

    // The browser host took the placeholder's place and identifier.
    HWND host = ::GetDlgItem(w, IDC_LOGIN_BROWSER);
    ASSERT_EQ(host, login->Browser().m_hWnd);
    EXPECT_TRUE(SameRect(ClientRectIn(w, host), RECT{20, 40, 200, 140}));
    EXPECT_TRUE(SameRect(ClientRectIn(w, login->MinimiseButton().m_hWnd), RECT{180, 10, 196, 26}));
    EXPECT_TRUE(SameRect(ClientRectIn(w, login->CloseButton().m_hWnd), RECT{200, 10, 216, 26}));

    // Faces from data\ under the current folder, on screen above the background.
    EXPECT_EQ(WaitClientPixel(login->MinimiseButton().m_hWnd, 8, 8, kMiniFace), kMiniFace);
    EXPECT_EQ(WaitClientPixel(login->CloseButton().m_hWnd, 8, 8, kCloseFace), kCloseFace);
    // Fixed tips in code page 936.
    EXPECT_EQ(login->MinimiseButton().TipText(), LoginText("minimise_tip"));
    EXPECT_EQ(login->CloseButton().TipText(), LoginText("close_tip"));
    // The pair acts as one window whose active half is the one with the page.
    EXPECT_TRUE(PumpUntil([&] { return ::GetActiveWindow() == w; }));
}

TEST_F(LoginWindowTest, MinimiseButtonAndThePageMinimiseAndRestoreThePair) {
    ::SendMessageA(login->MinimiseButton().m_hWnd, BM_CLICK, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return ::IsIconic(Bg()) && !login->IsWindowVisible(); }));

    EXPECT_EQ(PageCall(L"show_login"), S_OK);
    EXPECT_TRUE(PumpUntil([&] { return !::IsIconic(Bg()) && login->IsWindowVisible(); }));
    EXPECT_TRUE(::IsWindowVisible(Bg()));

    EXPECT_EQ(PageCall(L"close_login"), S_OK);
    EXPECT_TRUE(PumpUntil([&] { return ::IsIconic(Bg()) && !login->IsWindowVisible(); }));
    EXPECT_EQ(PageCall(L"show_login"), S_OK);
    EXPECT_TRUE(PumpUntil([&] { return !::IsIconic(Bg()) && login->IsWindowVisible(); }));
}

// Minimised, the login window paints its icon over the icon background instead of the page's
// layer. Wine gives a minimised window no client area and never shows that paint: what can be
// seen is which paint runs, by the icon-background erase it asks for with its own paint DC.
TEST_F(LoginWindowTest, AMinimisedLoginWindowPaintsItsIcon) {
    const HWND wnd = login->m_hWnd;
    ::InvalidateRect(wnd, nullptr, TRUE);
    ::SendMessageA(wnd, WM_PAINT, 0, 0);
    EXPECT_EQ(login->icon_erases, 0) << "a shown window's paint asked for the icon background";

    ::ShowWindow(wnd, SW_MINIMIZE);
    ASSERT_TRUE(PumpUntil([&] { return ::IsIconic(wnd) != FALSE; }));
    ::InvalidateRect(wnd, nullptr, TRUE);
    ::SendMessageA(wnd, WM_PAINT, 0, 0);
    EXPECT_GE(login->icon_erases, 1);
    EXPECT_EQ(login->erase_dc_window, wnd);
    ::ShowWindow(wnd, SW_RESTORE);
    EXPECT_TRUE(PumpUntil([&] { return ::IsIconic(wnd) == FALSE; }));
}

TEST_F(LoginWindowTest, CloseQuestionAnsweredCancelChangesNothing) {
    // The question is modal inside this thread; a helper answers it like the user would.
    std::string text, caption;
    std::atomic<bool> answered{false};
    std::thread user([&] {
        // A generous bound: without an answer the click below never returns.
        HWND box = nullptr;
        const ULONGLONG give_up = ::GetTickCount64() + 120000;
        while (!box && ::GetTickCount64() < give_up) {
            box = ::FindWindowA("#32770", LoginText("close_question_caption").c_str());
            if (!box) ::Sleep(10);
        }
        if (!box) return;
        caption = WindowText(box);
        text = WindowText(::GetDlgItem(box, 0xFFFF));
        ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        answered = true;
    });
    ::SendMessageA(login->CloseButton().m_hWnd, BM_CLICK, 0, 0);
    user.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(caption, LoginText("close_question_caption"));
    EXPECT_EQ(text, LoginText("close_question"));
    ASSERT_TRUE(Drain());  // what the answer posted has been handled too
    EXPECT_TRUE(login->IsWindowVisible());
    EXPECT_TRUE(::IsWindowVisible(Bg()));
}

TEST_F(LoginWindowTest, KeysAndCloseRequestsNeverEndIt) {
    for (WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_ESCAPE}, WPARAM{VK_TAB}}) {
        MSG msg{login->Browser().BrowserWindow(), WM_KEYDOWN, key, 0, 0, {0, 0}};
        EXPECT_FALSE(login->PreTranslateMessage(&msg)) << key;
    }
    login->PostMessage(WM_CLOSE);
    login->PostMessage(WM_COMMAND, IDOK);
    login->PostMessage(WM_COMMAND, IDCANCEL);
    ::PostMessageA(login->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(Drain());  // all four handled by now
    ASSERT_TRUE(::IsWindow(login->m_hWnd));
    EXPECT_TRUE(login->IsWindowVisible());
    EXPECT_TRUE(::IsWindowVisible(Bg()));
}

// A login page that failed (the player started offline) gets another try with F5; the
// control's own key handling may leave it to the window, which must not eat it.
TEST_F(LoginWindowTest, F5ReloadsTheLoginPageAndOtherKeysGoOn) {
    HWND page = login->Browser().BrowserWindow();
    ASSERT_NE(page, nullptr);
    struct Case {
        UINT message;
        WPARAM key;
        bool taken;
    };
    const Case cases[] = {
        {WM_KEYDOWN, VK_F5, true},     {WM_KEYUP, VK_F5, false}, {WM_KEYDOWN, VK_F4, false},
        {WM_KEYDOWN, VK_SPACE, false}, {WM_CHAR, VK_F5, false},  {WM_LBUTTONDOWN, VK_F5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.message) + "/" + std::to_string(c.key));
        const int before = login->reloads;
        MSG msg{page, c.message, c.key, 0, 0, {0, 0}};
        EXPECT_EQ(login->PreTranslateMessage(&msg) != FALSE, c.taken);
        EXPECT_EQ(login->reloads - before, c.taken ? 1 : 0);
    }
}

// The templates' first tab stop is the close button: with the focus there, Space asks to
// leave. Once the pair is on the screen the focus is on the page.
TEST_F(LoginWindowTest, TheFocusIsOnThePageOnceThePairIsShown) {
    static_cast<CImgWnd&>(*login).OnPairShown();
    HWND page = login->Browser().BrowserWindow();
    ASSERT_NE(page, nullptr);
    HWND focus = ::GetFocus();
    EXPECT_NE(focus, login->CloseButton().m_hWnd) << "Space would ask to leave";
    EXPECT_TRUE(focus == page || ::IsChild(page, focus)) << "focus on " << focus << ", page " << page;
}

TEST_F(LoginWindowTest, ShowGameRunsTheGameWindowInsideTheCallAndItsEndPostsTheQuit) {
    CWinApp app;
    app.m_pMainWnd = login.get();
    struct Seen {
        bool found = false;
        bool background_visible = true;
        bool game_is_main = false;
        std::string url;
    } seen;
    // Runs inside the game window's loop, nested in the page's call.
    login->step = [&] {
        CEnterGameDlg* game = nullptr;
        for (HWND h = ::GetTopWindow(nullptr); h && !game; h = ::GetWindow(h, GW_HWNDNEXT))
            game = dynamic_cast<CEnterGameDlg*>(CWnd::FromHandle(h));
        if (!game) return;
        seen.found = true;
        seen.background_visible = ::IsWindowVisible(Bg()) != FALSE;
        seen.game_is_main = app.m_pMainWnd == game;
        seen.url = game->m_strGameUrl;
        game->PostMessage(WM_CLOSE);
    };
    login->PostMessage(kStep);
    EXPECT_EQ(PageCall(L"show_game", L"http://game.example/\x4E2D"), S_OK);  // returns once the game ended

    EXPECT_TRUE(seen.found);
    EXPECT_FALSE(seen.background_visible);
    EXPECT_TRUE(seen.game_is_main);
    EXPECT_EQ(seen.url, "http://game.example/\xD6\xD0");  // narrowed to code page 936
    // The game window was the main window: its end asks every loop to finish.
    MSG quit;
    ASSERT_TRUE(::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 0u);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    // The login window stays hidden; only the background was hidden.
    EXPECT_FALSE(::IsWindowVisible(Bg()));
    EXPECT_TRUE(login->IsWindowVisible());
}

// The login page keeps running behind the game window; its second show_game succeeds and
// opens nothing: never a second, nested game window.
TEST_F(LoginWindowTest, ShowGameWhileTheGameWindowIsUpOpensNoSecondOne) {
    CWinApp app;
    app.m_pMainWnd = login.get();
    const auto game_windows = [] {
        std::vector<CEnterGameDlg*> found;
        for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT))
            if (auto* game = dynamic_cast<CEnterGameDlg*>(CWnd::FromHandle(h))) found.push_back(game);
        return found;
    };
    HRESULT second = E_UNEXPECTED;
    size_t during_second = 0;
    int stage = 0;
    // Inside the first game window's loop the page calls again, with one more step posted:
    // whichever loop runs next takes it, counts the game windows and closes them all. Were a
    // second window run, it would be its loop, with two windows up.
    login->step = [&] {
        if (stage == 0) {
            if (game_windows().empty()) return;
            stage = 1;
            login->PostMessage(kStep);
            second = PageCall(L"show_game", L"http://game.example/second");
        } else if (stage == 1) {
            stage = 2;
            during_second = game_windows().size();
            for (CEnterGameDlg* game : game_windows()) game->PostMessage(WM_CLOSE);
        }
    };
    login->PostMessage(kStep);
    EXPECT_EQ(PageCall(L"show_game", L"http://game.example/first"), S_OK);
    EXPECT_EQ(second, S_OK);
    EXPECT_EQ(during_second, 1u) << "a second game window was opened";
    EXPECT_TRUE(game_windows().empty());
    MSG quit;
    while (::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

// Once the pair is on the screen the game window is made ahead, hidden, from images read on a
// worker; the first show_game opens that very window, and a later one makes its own.
TEST_F(LoginWindowTest, TheGameWindowIsMadeAheadAndTheFirstShowGameOpensIt) {
    CWinApp app;
    app.m_pMainWnd = login.get();
    EXPECT_FALSE(login->GameWindowPrepared());
    static_cast<CImgWnd&>(*login).OnPairShown();
    ASSERT_TRUE(PumpUntil([&] { return login->GameWindowPrepared(); }));
    ASSERT_NE(login->GameWindowAhead(), nullptr);
    const HWND made = login->GameWindowAhead()->m_hWnd;
    EXPECT_TRUE(::IsWindow(made));
    EXPECT_FALSE(::IsWindowVisible(made));
    EXPECT_EQ(login->GameImages(), nullptr);  // the window has them
    EXPECT_EQ(app.m_pMainWnd, login.get());

    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE(call);
        HWND opened = nullptr;
        login->step = [&] {
            auto* game = dynamic_cast<CEnterGameDlg*>(app.m_pMainWnd);
            if (!game) return;
            opened = game->m_hWnd;
            game->PostMessage(WM_CLOSE);
        };
        login->PostMessage(kStep);
        EXPECT_EQ(PageCall(L"show_game", L"http://game.example/"), S_OK);
        EXPECT_EQ(opened == made, call == 1);
        EXPECT_NE(opened, nullptr);
        EXPECT_FALSE(::IsWindow(opened));
        EXPECT_EQ(login->GameWindowAhead(), nullptr);
        MSG quit;
        EXPECT_TRUE(::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
        app.m_pMainWnd = login.get();
    }
    // Nothing is made ahead again once a game window has run.
    static_cast<CImgWnd&>(*login).OnPairShown();
    EXPECT_TRUE(Drain());
    EXPECT_EQ(login->GameWindowAhead(), nullptr);
    EXPECT_EQ(login->GameImages(), nullptr);
}

// The game window opens on the monitor the player has the login window on: here the right
// one of the layer's two, where the pair was dragged after the game window had been made
// ahead on the left.
TEST_F(LoginWindowTest, TheGameWindowOpensOnTheLoginWindowsMonitor) {
    ASSERT_TRUE(gametest::IsTheTwoMonitorDesktop(ListDesktopMonitors()));
    CWinApp app;
    app.m_pMainWnd = login.get();
    const gs::Box opened_at = ScreenBoxOf(Bg());
    ASSERT_LE(opened_at.x + opened_at.width, 1280) << "the pair opens on the primary, the left monitor";
    static_cast<CImgWnd&>(*login).OnPairShown();
    ASSERT_TRUE(PumpUntil([&] { return login->GameWindowPrepared(); }));

    ::SetWindowPos(Bg(), nullptr, 1800, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(Drain());
    ASSERT_EQ(ScreenBoxOf(Bg()).x, 1800);
    RECT game_rect{};
    bool seen = false;
    const DWORD start = ::GetTickCount();
    // Inside the game window's loop: its place once it is on the screen. The loop shows it
    // when its queue is idle, so the steps come now and then from another thread.
    std::atomic<bool> done{false};
    login->step = [&] {
        auto* game = dynamic_cast<CEnterGameDlg*>(app.m_pMainWnd);
        if (done || !game || !(game->IsWindowVisible() || ::GetTickCount() - start > 30000)) return;
        done = true;
        seen = game->IsWindowVisible() != FALSE;
        ::GetWindowRect(game->m_hWnd, &game_rect);
        game->PostMessage(WM_CLOSE);
    };
    std::thread ticker([&] {
        for (HWND target = login->m_hWnd; !done; ::Sleep(20)) ::PostMessageA(target, kStep, 0, 0);
    });
    EXPECT_EQ(PageCall(L"show_game", L"http://game.example/"), S_OK);
    done = true;
    ticker.join();
    EXPECT_TRUE(seen) << "the game window never showed";
    EXPECT_TRUE(SameRect(game_rect, RECT{1280, 0, 2560, 1024}))
        << "the game window at (" << game_rect.left << "," << game_rect.top << ")-(" << game_rect.right << ","
        << game_rect.bottom << ")";
    MSG quit;
    EXPECT_TRUE(::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

}  // namespace
