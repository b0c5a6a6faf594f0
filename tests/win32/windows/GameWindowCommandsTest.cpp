// The game window's commands on a real window: close with its question and the quit it posts, the
// cache question and completion box, reload by button and F5, minimise, links opened by the
// shell, the filter over key and mouse messages, moving and sizing with the mouse, and the page's
// full screen and title calls.
#include "GameWindowFixture.h"
#include "../../common/LinkCases.h"
#include "../support/OpenRecorder.h"

#include "core/windows/GameTexts.h"
#include "resource.h"
#include "win32/framework/CWinApp.h"
#include "win32/browser/CDocHostUIHandler.h"

#include <mutex>

using namespace gametest;

namespace {

void Click(HWND wnd, int id) {
    ::PostMessageA(wnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(wnd, id)));
}

}  // namespace

TEST(GameWindowCommands, CloseAsksFirstAndOkEndsTheDialogAndTheProcessLoops) {
    SkinFolder folder;
    SetDemoConfig();
    CWinApp app;
    TestGameDlg dlg;
    app.m_pMainWnd = &dlg;
    HWND seen = nullptr;
    bool held_while_open = false;
    const INT_PTR r = RunModal(dlg, [&](HWND wnd) {
        seen = wnd;
        held_while_open = !HotKeyIsFree();
        Click(wnd, IDC_GAME_CLOSE);
        const Box cancel = AnswerBox(gs::kPromptCaption, IDCANCEL);
        EXPECT_EQ(cancel.text, "Leave the game?");
        EXPECT_EQ(cancel.owner, wnd);
        EXPECT_EQ(cancel.buttons, (1u << IDOK) | (1u << IDCANCEL));
        // Nothing happened: the window stays.
        dlg.Sync(wnd);
        EXPECT_TRUE(::IsWindowVisible(wnd));

        Click(wnd, IDC_GAME_CLOSE);
        const Box ok = AnswerBox(gs::kPromptCaption, IDOK);
        EXPECT_EQ(ok.text, "Leave the game?");
        WaitFor([&] { return !::IsWindow(wnd); });
    });
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_TRUE(held_while_open);
    EXPECT_FALSE(::IsWindow(seen));
    // The main window's end posts the quit that ends the enclosing loops.
    EXPECT_EQ(TakeQuit(), 0);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_TRUE(HotKeyIsFree());
}

TEST(GameWindowCommands, SystemCloseFromOutsideEndsWithoutAQuestion) {
    SkinFolder folder;
    SetDemoConfig();
    ConfigStore::Instance()->Set("game_closebtn_callbacktips", "");
    TestGameDlg dlg;
    const INT_PTR r = RunModal(dlg, [&](HWND wnd) {
        // A missing question still asks, with an empty text.
        Click(wnd, IDC_GAME_CLOSE);
        const Box box = AnswerBox(gs::kPromptCaption, IDCANCEL);
        EXPECT_NE(box.hwnd, nullptr);
        EXPECT_EQ(box.text, "");
        // IDOK and Enter never end this dialog; Esc is swallowed.
        Click(wnd, IDOK);
        ::PostMessageA(wnd, WM_KEYDOWN, VK_RETURN, 0);
        ::PostMessageA(wnd, WM_KEYDOWN, VK_ESCAPE, 0);
        dlg.Sync(wnd);
        EXPECT_TRUE(::IsWindowVisible(wnd));
        ::PostMessageA(wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(WaitFor([&] { return !::IsWindow(wnd); }));
        EXPECT_EQ(::FindWindowA("#32770", gs::kPromptCaption), nullptr);
    });
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_EQ(TakeQuit(), -1);  // not the main window here
    EXPECT_TRUE(HotKeyIsFree());
}

// The boxes' texts as the user reads them, in CP936: 提示, 确定清空缓存吗?, 清空完成.
const char kPrompt[] = "\xCC\xE1\xCA\xBE";
const char kClearQuestion[] = "\xC8\xB7\xB6\xA8\xC7\xE5\xBF\xD5\xBB\xBA\xB4\xE6\xC2\xF0?";
const char kClearDone[] = "\xC7\xE5\xBF\xD5\xCD\xEA\xB3\xC9";

TEST(GameWindowCommands, ClearCacheAsksThenPurgesAndSaysSo) {
    SkinFolder folder;
    SetDemoConfig();
    TestGameDlg dlg;
    RunModal(dlg, [&](HWND wnd) {
        Click(wnd, IDC_GAME_CACHE);
        const Box no = AnswerBox(kPrompt, IDCANCEL);
        EXPECT_EQ(no.text, kClearQuestion);
        EXPECT_EQ(no.buttons, (1u << IDOK) | (1u << IDCANCEL));
        dlg.Sync(wnd);
        EXPECT_EQ(dlg.purges, 0);
        EXPECT_EQ(::FindWindowA("#32770", "Done"), nullptr);

        Click(wnd, IDC_GAME_CACHE);
        const Box yes = AnswerBox(kPrompt, IDOK);
        EXPECT_EQ(yes.text, kClearQuestion);
        const Box done = AnswerBox("Done", IDOK);
        EXPECT_EQ(done.text, kClearDone);
        EXPECT_EQ(done.owner, wnd);
        EXPECT_EQ(done.buttons, 1u << IDOK);
        EXPECT_EQ(dlg.purges, 1);
    });
}

TEST(GameWindowCommands, MinimiseAndRefresh) {
    SkinFolder folder;
    SetDemoConfig();
    TestGameDlg dlg;
    RunModal(dlg, [&](HWND wnd) {
        Click(wnd, IDC_GAME_REFRESH);
        dlg.Sync(wnd);
        EXPECT_EQ(dlg.reloads, 1);

        Click(wnd, IDC_GAME_MINIMIZE);
        dlg.Sync(wnd);
        EXPECT_TRUE(::IsIconic(wnd));
        // The size notification of minimising lays the buttons out for a 0-wide client area.
        EXPECT_EQ(ChildRect(::GetDlgItem(wnd, IDC_GAME_CLOSE)).left, -30);
        ::ShowWindow(wnd, SW_RESTORE);
        EXPECT_FALSE(::IsIconic(wnd));
        EXPECT_TRUE(SameRect(WindowRect(wnd), WorkArea()));
    });
}

// ---- links through the shell's "open" verb --------------------------------------------

TEST(GameWindowCommands, LinkButtonsOpenTheirPagesThroughTheShell) {
    SkinFolder folder;
    SetDemoConfig();
    uitest::OpenRecorder recorder({"gstestopen"});
    ConfigStore& c = *ConfigStore::Instance();
    c.Set("game_servicebtn_url", "gstestopen:service");
    c.Set("game_forumbtn_url", "gstestopen:forum");
    c.Set("game_paybtn_url", "gstestopen:pay");
    c.Set("game_webbtn_url", "");  // nothing opens, nothing is shown
    TestGameDlg dlg;
    RunModal(dlg, [&](HWND wnd) {
        struct Case {
            int id;
            std::vector<std::string> want;
        };
        // One at a time, so the lines come in a known order; the hidden pay button's command works.
        const Case cases[] = {
            {IDC_GAME_SERVICE, {"gstestopen:service"}},
            {IDC_GAME_FORUM, {"gstestopen:service", "gstestopen:forum"}},
            {IDC_GAME_PAY, {"gstestopen:service", "gstestopen:forum", "gstestopen:pay"}},
        };
        for (const Case& k : cases) {
            Click(wnd, k.id);
            EXPECT_TRUE(WaitFor([&] { return recorder.Lines().size() >= k.want.size(); })) << k.id;
            EXPECT_EQ(recorder.Lines(), k.want);
        }
        Click(wnd, IDC_GAME_WEB);
        dlg.Sync(wnd);
        EXPECT_TRUE(::IsWindowVisible(wnd));
    });
    EXPECT_EQ(recorder.Lines().size(), 3u);
}

// The shared table through the service button: what each value hands to the shell, and
// nothing for a value with no text. The cases run in order, so the recorded lines are the
// opening cases' texts in table order and nothing else.
TEST(GameWindowCommands, LinkButtonFollowsTheSharedTable) {
    const auto cases = gstest::LoadLinkCases("../fixtures/links/cases.txt");  // run from tests/win32
    SkinFolder folder;
    SetDemoConfig();
    uitest::OpenRecorder recorder({"gstestopen"});
    ASSERT_GE(cases.size(), 3u);
    TestGameDlg dlg;
    std::vector<std::string> want;
    RunModal(dlg, [&](HWND wnd) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ConfigStore::Instance()->Set("game_servicebtn_url", c.configured);
            Click(wnd, IDC_GAME_SERVICE);
            dlg.Sync(wnd);
            if (c.opens) {
                want.push_back(c.opened);
                EXPECT_TRUE(WaitFor([&] { return recorder.Lines().size() >= want.size(); }));
            }
            EXPECT_EQ(recorder.Lines(), want);
            EXPECT_TRUE(::IsWindowVisible(wnd));
        }
    });
    EXPECT_EQ(recorder.Lines(), want);
}

// ---- the filter over queued messages --------------------------------------------------

namespace {

constexpr UINT kMarker = WM_APP + 77;

// A child of the game window (standing in for the page) that records what reaches it.
class Recorder : public CWnd {
public:
    std::vector<std::pair<UINT, WPARAM>> Seen() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }
    bool SawMarker() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_marker;
    }
    void Reset() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.clear();
        m_marker = false;
    }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == kMarker) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_marker = true;
            return 0;
        }
        if ((msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_seen.emplace_back(msg, wp);
            return 0;
        }
        return CWnd::WindowProc(msg, wp, lp);
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<UINT, WPARAM>> m_seen;
    bool m_marker = false;
};

}  // namespace

TEST(GameWindowCommands, QueuedKeysAndClicksAreFilteredBeforeThePage) {
    SkinFolder folder;
    SetDemoConfig();
    TestGameDlg dlg;
    Recorder page;
    RunModal(dlg, [&](HWND wnd) {
        TestGameDlg::OnGui(wnd, [&] {
            const RECT r{0, 31, 400, 300};
            page.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, r, &dlg, 4242);
        });
        ASSERT_NE(page.m_hWnd, nullptr);
        struct Case {
            const char* name;
            UINT msg;
            WPARAM wp;
            std::vector<std::pair<UINT, WPARAM>> reaches;  // what the page gets
            int reloads;
        };
        const Case cases[] = {
            {"F5 down reloads and is consumed", WM_KEYDOWN, VK_F5, {}, 1},
            {"F5 up goes on", WM_KEYUP, VK_F5, {{WM_KEYUP, VK_F5}}, 0},
            {"Esc down is swallowed", WM_KEYDOWN, VK_ESCAPE, {}, 0},
            {"Esc up is swallowed", WM_KEYUP, VK_ESCAPE, {}, 0},
            {"a mouse move with key flags 27 is swallowed", WM_MOUSEMOVE, 27, {}, 0},
            {"other keys go on", WM_KEYDOWN, 'A', {{WM_KEYDOWN, 'A'}}, 0},
            {"Tab goes to the page, not to dialog navigation", WM_KEYDOWN, VK_TAB, {{WM_KEYDOWN, VK_TAB}}, 0},
            {"a right press arrives as a left press", WM_RBUTTONDOWN, MK_RBUTTON, {{WM_LBUTTONDOWN, MK_RBUTTON}}, 0},
            {"a right release arrives as a left release", WM_RBUTTONUP, 0, {{WM_LBUTTONUP, 0}}, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            page.Reset();
            const int before = dlg.reloads;
            ::PostMessageA(page.m_hWnd, c.msg, c.wp, MAKELPARAM(10, 10));
            ::PostMessageA(page.m_hWnd, kMarker, 0, 0);
            ASSERT_TRUE(WaitFor([&] { return page.SawMarker(); }));
            std::vector<std::pair<UINT, WPARAM>> seen;
            for (const auto& m : page.Seen()) {
                if (m.first != WM_CHAR) seen.push_back(m);  // TranslateMessage may add a character
            }
            EXPECT_EQ(seen, c.reaches);
            EXPECT_EQ(dlg.reloads - before, c.reloads);
        }
        EXPECT_TRUE(::IsWindowVisible(wnd));
        TestGameDlg::OnGui(wnd, [&] { page.DestroyWindow(); });
    });
}

// ---- moving and sizing with the mouse -------------------------------------------------

namespace {

void MouseTo(int x, int y) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = (x * 65536 + ::GetSystemMetrics(SM_CXSCREEN) / 2) / ::GetSystemMetrics(SM_CXSCREEN);
    in.mi.dy = (y * 65536 + ::GetSystemMetrics(SM_CYSCREEN) / 2) / ::GetSystemMetrics(SM_CYSCREEN);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &in, sizeof in);
}

void MouseButton(DWORD flag) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flag;
    ::SendInput(1, &in, sizeof in);
}

bool InMoveSize(HWND wnd) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(wnd, nullptr), &info);
    return (info.flags & GUI_INMOVESIZE) != 0;
}

bool CursorAt(long x, long y) {
    POINT c;
    return ::GetCursorPos(&c) && c.x == x && c.y == y;
}

// Presses at client point (x, y), drags by (dx, dy) and lets go. The press and the release
// each wait until the system has the pointer where they belong: both carry that position,
// and the loop ends where the release was.
// `want`, when given, is where the drag takes the window: the button goes up only once the
// window is there (or after 5 s), since the loop can still be behind the pointer on a busy
// machine and would end at an earlier point.
void Drag(HWND wnd, int x, int y, int dx, int dy, const RECT* want = nullptr) {
    POINT p{x, y};
    ::ClientToScreen(wnd, &p);
    MouseTo(p.x, p.y);
    EXPECT_TRUE(WaitFor([&] { return CursorAt(p.x, p.y); })) << "the pointer never reached the press point";
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    EXPECT_TRUE(WaitFor([&] { return InMoveSize(wnd); })) << "no move/size loop started";
    // The loop measures from the pointer as it first sees it: once it waits for input (a
    // message sent to the window is taken only then), the pointer is shown to it where the
    // press was, so a busy machine cannot make it start from a later point.
    ::SendMessageTimeoutA(wnd, WM_NULL, 0, 0, SMTO_NORMAL, 30000, nullptr);
    MouseTo(p.x, p.y);
    MouseTo(p.x + dx / 2, p.y + dy / 2);
    MouseTo(p.x + dx, p.y + dy);
    EXPECT_TRUE(WaitFor([&] { return CursorAt(p.x + dx, p.y + dy); })) << "the pointer never reached the end point";
    if (want) WaitFor([&] { return SameRect(WindowRect(wnd), *want); }, 5000);
    MouseButton(MOUSEEVENTF_LEFTUP);
    WaitFor([&] { return !InMoveSize(wnd); });
}

}  // namespace

TEST(GameWindowCommands, TheMouseMovesTheWindowAndSizesItFromTheTopLeftCorner) {
    SkinFolder folder;
    SetDemoConfig();
    TestGameDlg dlg;
    RunModal(dlg, [&](HWND wnd) {
        ::SendMessageA(wnd, WM_COMMAND, MAKEWPARAM(IDC_GAME_WINDOW, BN_CLICKED), 0);
        const RECT start = WindowRect(wnd);
        ASSERT_EQ(start.right - start.left, 1000);

        // Hit zone: the top-left 101 x 32 pixels, both bounds included.
        struct Zone {
            int x, y, zone;
        };
        const HCURSOR sizing = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_SIZENWSE));
        const HCURSOR arrow = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        for (const Zone z : {Zone{100, 31, 13}, Zone{101, 31, 0}, Zone{100, 32, 0}, Zone{0, 0, 13}, Zone{500, 10, 0}}) {
            HCURSOR shown = nullptr;
            TestGameDlg::OnGui(wnd, [&] {
                ::SendMessageA(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(z.x, z.y));
                shown = ::GetCursor();
            });
            EXPECT_EQ(dlg.HitZoneNow(), z.zone) << z.x << "," << z.y;
            EXPECT_EQ(shown, z.zone == 13 ? sizing : arrow) << z.x << "," << z.y;
        }

        // Anywhere else on the band drags the window.
        const RECT want_moved{start.left + 60, start.top + 40, start.right + 60, start.bottom + 40};
        Drag(wnd, 500, 28, 60, 40, &want_moved);
        RECT moved = WindowRect(wnd);
        EXPECT_TRUE(SameRect(moved, RECT{start.left + 60, start.top + 40, start.right + 60, start.bottom + 40}))
            << Show(moved) << " from " << Show(start);

        // The corner sizes from the top left; the buttons follow the new right edge.
        const RECT want_sized{moved.left - 30, moved.top - 20, moved.right, moved.bottom};
        Drag(wnd, 5, 5, -30, -20, &want_sized);
        const RECT sized = WindowRect(wnd);
        EXPECT_TRUE(SameRect(sized, RECT{moved.left - 30, moved.top - 20, moved.right, moved.bottom}))
            << Show(sized) << " from " << Show(moved);
        RECT client{};
        ::GetClientRect(wnd, &client);
        EXPECT_EQ(ChildRect(::GetDlgItem(wnd, IDC_GAME_CLOSE)).left, client.right - 30);
    });
}

// ---- what the game page's script calls do --------------------------------------------

TEST(GameWindowCommands, PageFullScreenCoversTheScreenAndSetWindowRestores) {
    SkinFolder folder;
    SetDemoConfig();
    TestGameDlg dlg;
    RunModal(dlg, [&](HWND wnd) {
        // Reached the way the bridge reaches it: the host's parent as an IBridgeWindow.
        IBridgeWindow* page = nullptr;
        TestGameDlg::OnGui(wnd, [&] { page = dynamic_cast<IBridgeWindow*>(CWnd::FromHandle(wnd)); });
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->BridgeKind(), gs::BridgeWindow::Game);
        const auto call = [&](void (IBridgeWindow::*fn)()) { TestGameDlg::OnGui(wnd, [&] { (page->*fn)(); }); };

        RECT screen{};
        ::GetWindowRect(::GetDesktopWindow(), &screen);
        ::SendMessageA(wnd, WM_COMMAND, MAKEWPARAM(IDC_GAME_WINDOW, BN_CLICKED), 0);
        const RECT windowed = WindowRect(wnd);

        // Leaving without entering does nothing.
        call(&IBridgeWindow::LeaveFullScreenFromPage);
        EXPECT_TRUE(SameRect(WindowRect(wnd), windowed));

        // Twice in, once out: back to the placement from before the first.
        call(&IBridgeWindow::EnterFullScreenFromPage);
        EXPECT_TRUE(SameRect(WindowRect(wnd), screen)) << Show(WindowRect(wnd));
        RECT client{};
        ::GetClientRect(wnd, &client);
        EXPECT_EQ(ChildRect(::GetDlgItem(wnd, IDC_GAME_CLOSE)).left, client.right - 30);
        call(&IBridgeWindow::EnterFullScreenFromPage);
        call(&IBridgeWindow::LeaveFullScreenFromPage);
        EXPECT_TRUE(SameRect(WindowRect(wnd), windowed)) << Show(WindowRect(wnd));

        // The window mode switches inside full screen; leaving still restores the first place.
        call(&IBridgeWindow::EnterFullScreenFromPage);
        ::SendMessageA(wnd, WM_COMMAND, MAKEWPARAM(IDC_GAME_WINDOW, BN_CLICKED), 0);
        EXPECT_TRUE(SameRect(WindowRect(wnd), WorkArea()));
        EXPECT_TRUE(dlg.IsFullScreen());
        call(&IBridgeWindow::LeaveFullScreenFromPage);
        EXPECT_TRUE(SameRect(WindowRect(wnd), windowed)) << Show(WindowRect(wnd));
        EXPECT_FALSE(dlg.IsFullScreen());
    });
}

TEST(GameWindowCommands, PageSetNameRenamesTheTitle) {
    SkinFolder folder;
    SetDemoConfig();
    TestGameDlg dlg;
    RunModal(dlg, [&](HWND wnd) {
        IBridgeWindow* page = nullptr;
        std::string label;
        TestGameDlg::OnGui(wnd, [&] {
            page = dynamic_cast<IBridgeWindow*>(CWnd::FromHandle(wnd));
            label = dlg.Title().GetLabelText();
        });
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(label, "Demo game");
        // "新服开启" in code page 936, a title of several kilobytes, and nothing.
        const std::string chinese = "\xD0\xC2\xB7\xFE\xBF\xAA\xC6\xF4";
        const std::string huge(6000, 'x');
        for (const std::string& name : {chinese, huge, std::string()}) {
            TestGameDlg::OnGui(wnd, [&] {
                page->SetTitleText(name.c_str());
                label = dlg.Title().GetLabelText();
            });
            EXPECT_EQ(label, name);
        }
        TestGameDlg::OnGui(wnd, [&] {
            page->SetTitleText(nullptr);
            label = dlg.Title().GetLabelText();
        });
        EXPECT_EQ(label, "");
        ::RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        EXPECT_TRUE(::IsWindowVisible(wnd));
    });
}

// ---- the same calls as a script engine makes them on window.external -------------------

namespace {

// Calls `name` on the game host's window.external with at most one text argument; the
// HRESULT of Invoke.
HRESULT CallExternal(TestGameDlg& dlg, const wchar_t* name, const std::string* arg) {
    dlg.m_browser.RegisterExternalMethods();
    IDispatch* external = nullptr;
    if (FAILED(dlg.m_browser.UIHandler()->GetExternal(&external)) || !external) return E_POINTER;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (SUCCEEDED(hr)) {
        VARIANT v;
        ::VariantInit(&v);
        DISPPARAMS params{};
        if (arg) {
            const int n = ::MultiByteToWideChar(CP_ACP, 0, arg->data(), static_cast<int>(arg->size()), nullptr, 0);
            v.vt = VT_BSTR;
            v.bstrVal = ::SysAllocStringLen(nullptr, static_cast<UINT>(n));
            ::MultiByteToWideChar(CP_ACP, 0, arg->data(), static_cast<int>(arg->size()), v.bstrVal, n);
            params.rgvarg = &v;
            params.cArgs = 1;
        }
        VARIANT result;
        ::VariantInit(&result);
        hr = external->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
        ::VariantClear(&result);
        ::VariantClear(&v);
    }
    external->Release();
    return hr;
}

}  // namespace

TEST(GameWindowCommands, GamePageCallsReachTheWindowThroughTheBridge) {
    SkinFolder folder;
    SetDemoConfig();
    TestGameDlg dlg;
    RunModal(dlg, [&](HWND wnd) {
        ASSERT_NE(dlg.m_browser.Control(), nullptr);
        // "新服开启" in code page 936, through UTF-16 and back.
        const std::string chinese = "\xD0\xC2\xB7\xFE\xBF\xAA\xC6\xF4";
        std::string label;
        HRESULT hr = E_FAIL;
        TestGameDlg::OnGui(wnd, [&] {
            hr = CallExternal(dlg, L"set_name", &chinese);
            label = dlg.Title().GetLabelText();
        });
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(label, chinese);

        ::SendMessageA(wnd, WM_COMMAND, MAKEWPARAM(IDC_GAME_WINDOW, BN_CLICKED), 0);
        const RECT windowed = WindowRect(wnd);
        RECT screen{};
        ::GetWindowRect(::GetDesktopWindow(), &screen);
        TestGameDlg::OnGui(wnd, [&] { hr = CallExternal(dlg, L"full_screen", nullptr); });
        EXPECT_EQ(hr, S_OK);
        EXPECT_TRUE(SameRect(WindowRect(wnd), screen)) << Show(WindowRect(wnd));
        TestGameDlg::OnGui(wnd, [&] { hr = CallExternal(dlg, L"set_window", nullptr); });
        EXPECT_EQ(hr, S_OK);
        EXPECT_TRUE(SameRect(WindowRect(wnd), windowed)) << Show(WindowRect(wnd));

        // home reloads the page the way F5 and the refresh button do.
        TestGameDlg::OnGui(wnd, [&] { hr = CallExternal(dlg, L"home", nullptr); });
        EXPECT_EQ(hr, S_OK);
    });
}
