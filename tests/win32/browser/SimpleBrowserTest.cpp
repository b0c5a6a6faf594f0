// The browser host on the real WebBrowser control: placement over the templates'
// placeholders, resizing, what it navigates (seen in the control's own BeforeNavigate2) and
// its end with the window.
#include "../support/BrowserTestSupport.h"

#include "../support/UiDriver.h"
#include "../support/WebBrowserStandIn.h"
#include "win32/browser/CDocHostUIHandler.h"

#include <gtest/gtest.h>

using namespace browsertest;

namespace {

// The control window's rectangle in the host's client coordinates.
RECT ControlRectInHost(const SimpleBrowser& b) {
    // MapWindowPoints with a null source reads the rectangle as screen coordinates. It converts
    // both corners, taken as two POINTs, into the host's client coordinates.
    RECT r;
    ::GetWindowRect(b.BrowserWindow(), &r);
    ::MapWindowPoints(nullptr, b.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

RECT ChildRectInParent(HWND child) {
    // The same conversion, into the client coordinates of the child's parent.
    RECT r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string Rect(const RECT& r) {
    // Renders left,top,right,bottom so that a mismatch prints readable numbers.
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The local page address is built from this directory at the time of navigation.
std::string CurrentDirectory() {
    char buf[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, buf);
    return buf;
}

class SimpleBrowserTest : public ::testing::Test {
protected:
    void SetUp() override { InitOle(); }
};

}  // namespace

TEST_F(SimpleBrowserTest, GameHostReplacesItsPlaceholderAndCoversTheClientArea) {
    HostDialog dlg(gs::BridgeWindow::Game);
    ASSERT_TRUE(dlg.Open());
    // The window is sized first so the client area the control must cover is known.
    dlg.SetWindowPos(nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE);
    HWND placeholder = dlg.GetDlgItem(IDC_GAME_BROWSER);
    // Game host at 0,24, 640 by 455, gives the rectangle 0,24,640,479 checked below, since 24 +
    // 455 = 479.
    ASSERT_TRUE(dlg.browser.CreateFromControl(0, 24, 640, 455, &dlg, IDC_GAME_BROWSER, "http://127.0.0.1:9/game"));

    // The placeholder window is destroyed, the host takes over its control id, and MFC maps the
    // host handle back to the browser object.
    EXPECT_FALSE(::IsWindow(placeholder));
    EXPECT_EQ(dlg.GetDlgItem(IDC_GAME_BROWSER), dlg.browser.m_hWnd);
    EXPECT_EQ(CWnd::FromHandle(dlg.browser.m_hWnd), &dlg.browser);
    EXPECT_EQ(Rect(ChildRectInParent(dlg.browser.m_hWnd)), "0,24,640,479");
    EXPECT_NE(dlg.browser.GetStyle() & WS_VISIBLE, 0u);
    char cls[64] = {};
    ::GetClassNameA(dlg.browser.m_hWnd, cls, sizeof cls);
    EXPECT_STREQ(cls, "GsBrowserHost");
    EXPECT_EQ(dlg.browser.GetWindowText(), "dd");

    // The control lives in the host under its fixed identifier, over the parent's client area.
    ASSERT_NE(dlg.browser.Control(), nullptr);
    EXPECT_EQ(::GetParent(dlg.browser.BrowserWindow()), dlg.browser.m_hWnd);
    // The control's child id inside the host is fixed, whatever the placeholder's id was.
    EXPECT_EQ(::GetDlgCtrlID(dlg.browser.BrowserWindow()), 0xE900);
    RECT client;
    dlg.GetClientRect(&client);
    // Compared with the dialog's client rectangle, not with the host's own 640 by 455.
    EXPECT_EQ(Rect(ControlRectInHost(dlg.browser)), Rect(client));
    EXPECT_EQ(dlg.browser.InitialUrl(), "http://127.0.0.1:9/game");
    dlg.DestroyWindow();
}

TEST_F(SimpleBrowserTest, LoginHostTakesScreenCoordinatesAndDropsTheCaption) {
    HostDialog dlg(gs::BridgeWindow::Login);
    ASSERT_TRUE(dlg.Open());
    // A caption is added first so that dropping it can be observed.
    dlg.ModifyStyle(0, WS_CAPTION);
    dlg.SetWindowPos(nullptr, 100, 50, 700, 560, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    POINT origin{0, 0};
    // The client origin in screen coordinates. The login host is given screen coordinates and must
    // convert them back.
    dlg.ClientToScreen(&origin);
    // Screen rectangle of the browser area: 30,40 inside the client area.
    ASSERT_TRUE(dlg.browser.CreateFromControl(origin.x + 30, origin.y + 40, 400, 300, &dlg, IDC_LOGIN_BROWSER, ""));

    // 30,40 plus 400 by 300 gives 30,40,430,340 in the dialog's client area.
    EXPECT_EQ(Rect(ChildRectInParent(dlg.browser.m_hWnd)), "30,40,430,340");
    EXPECT_EQ(dlg.GetStyle() & WS_CAPTION, 0u);
    // The control rectangle: corner shifted by 20 from the window's, far sides from its size.
    EXPECT_EQ(Rect(ControlRectInHost(dlg.browser)), "120,70,650,360");
    dlg.DestroyWindow();
}

TEST_F(SimpleBrowserTest, OtherIdentifiersGetTheFixedControlRectangle) {
    HostDialog dlg(gs::BridgeWindow::Game);
    ASSERT_TRUE(dlg.Open());
    // IDC_GAME_TITLE is neither browser placeholder, so the control inside the host gets
    // 10,20,600,600 whatever rectangle was passed.
    ASSERT_TRUE(dlg.browser.CreateFromControl(5, 6, 700, 650, &dlg, IDC_GAME_TITLE, "http://127.0.0.1:9/"));
    EXPECT_EQ(dlg.GetDlgItem(IDC_GAME_TITLE), dlg.browser.m_hWnd);
    EXPECT_EQ(Rect(ControlRectInHost(dlg.browser)), "10,20,600,600");
    dlg.DestroyWindow();
}

TEST_F(SimpleBrowserTest, PlaceholderOverloadKeepsThePlaceholdersRectangle) {
    for (gs::BridgeWindow kind : {gs::BridgeWindow::Game, gs::BridgeWindow::Login}) {
        SCOPED_TRACE(kind == gs::BridgeWindow::Game ? "game" : "login");
        HostDialog dlg(kind);
        ASSERT_TRUE(dlg.Open());
        // The dialog is moved away from the screen origin so that mixing up screen and client
        // coordinates would shift the result.
        dlg.SetWindowPos(nullptr, 70, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        const RECT before = ChildRectInParent(dlg.GetDlgItem(static_cast<int>(dlg.BrowserId())));
        // The overload without a rectangle takes the placeholder's own rectangle, which was read
        // above before the placeholder is replaced.
        ASSERT_TRUE(dlg.browser.CreateFromControl(&dlg, dlg.BrowserId(), "http://127.0.0.1:9/"));
        EXPECT_EQ(Rect(ChildRectInParent(dlg.browser.m_hWnd)), Rect(before));
        dlg.DestroyWindow();
    }
}

TEST_F(SimpleBrowserTest, MissingPlaceholderFailsButKeepsTheAddress) {
    HostDialog dlg(gs::BridgeWindow::Game);
    ASSERT_TRUE(dlg.Open());
    // 4242 names no control in the dialog, so creation fails but the address is still stored.
    EXPECT_FALSE(dlg.browser.CreateFromControl(0, 0, 100, 100, &dlg, 4242, "http://127.0.0.1:9/kept"));
    EXPECT_EQ(dlg.browser.m_hWnd, nullptr);
    EXPECT_EQ(dlg.browser.Control(), nullptr);
    EXPECT_EQ(dlg.browser.InitialUrl(), "http://127.0.0.1:9/kept");

    SimpleBrowser other;
    EXPECT_FALSE(other.CreateFromControl(&dlg, 4243, "http://127.0.0.1:9/also"));
    EXPECT_EQ(other.InitialUrl(), "http://127.0.0.1:9/also");
    // A null parent fails as well.
    EXPECT_FALSE(other.CreateFromControl(nullptr, IDC_GAME_BROWSER));
    // Without a control everything is quietly nothing.
    other.Navigate("http://127.0.0.1:9/");
    other.Refresh();
    MSG key{dlg.m_hWnd, WM_KEYDOWN, VK_F5, 0, 0, {}};
    // With no control nothing takes the key, so it is passed on.
    EXPECT_FALSE(other.PreTranslateMessage(&key));
    dlg.DestroyWindow();
}

TEST_F(SimpleBrowserTest, ResizingTheHostMovesTheControlToItsOrigin) {
    HostDialog dlg(gs::BridgeWindow::Game);
    ASSERT_TRUE(dlg.Open());
    ASSERT_TRUE(dlg.browser.CreateFromControl(0, 24, 300, 200, &dlg, IDC_GAME_BROWSER, "http://127.0.0.1:9/"));
    for (const SIZE size : {SIZE{420, 310}, SIZE{64, 48}, SIZE{0, 0}}) {
        // The host is moved to y 31 and resized. The control stays at the host's 0,0 and takes the
        // new size, down to zero.
        dlg.browser.SetWindowPos(nullptr, 0, 31, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        const std::string want = "0,0," + std::to_string(size.cx) + "," + std::to_string(size.cy);
        EXPECT_EQ(Rect(ControlRectInHost(dlg.browser)), want);
    }
    dlg.DestroyWindow();
}

TEST_F(SimpleBrowserTest, TheControlIsAskedForTheAddressesWeNavigate) {
    HostDialog dlg(gs::BridgeWindow::Game);
    ASSERT_TRUE(dlg.Open());
    // The initial address first, then each Navigate; empty text means the local page under
    // the current directory (not the executable's folder).
    ASSERT_TRUE(dlg.browser.CreateFromControl(0, 24, 300, 200, &dlg, IDC_GAME_BROWSER, ""));
    dlg.browser.Navigate("http://127.0.0.1:9/login.htm?user=1#top");
    // A null address adds no navigation, so the expected list holds two entries.
    dlg.browser.Navigate(nullptr);
    // The local page is the current directory plus \..\server\index.htm, asked for before the
    // later web address.
    const std::vector<std::string> want = {CurrentDirectory() + "\\..\\server\\index.htm",
                                           "http://127.0.0.1:9/login.htm?user=1#top"};
    EXPECT_TRUE(uitest::Await("both navigations asked about",
                              [&] { return dlg.browser.before_navigate.size() >= want.size(); }));
    // Whatever the control had queued by then has come through: no third one hides behind.
    EXPECT_TRUE(uitest::Drain());
    EXPECT_EQ(dlg.browser.before_navigate, want);
    dlg.DestroyWindow();
}

TEST_F(SimpleBrowserTest, LocalPageOfADeepDirectoryIsNotCutOff) {
    // A working directory of about 245 characters: directory and suffix together pass 260,
    // and the page is still named whole rather than cut at a fixed buffer.
    char tmp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, tmp);
    const std::string top = std::string(tmp) + "gs-browser-deep";
    std::string deep = top;
    std::vector<std::string> made{top};
    ::CreateDirectoryA(top.c_str(), nullptr);
    // Adds segments of up to 40 'd's, each capped so the path stays within 245 characters, until
    // it reaches 240. Every level is recorded for removal.
    while (deep.size() < 240) {
        deep += "\\" + std::string(std::min<size_t>(40, 244 - deep.size()), 'd');
        ASSERT_TRUE(::CreateDirectoryA(deep.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS)
            << deep.size();
        made.push_back(deep);
    }
    const std::string saved = CurrentDirectory();
    HostDialog dlg(gs::BridgeWindow::Game);
    ASSERT_TRUE(dlg.Open());
    ASSERT_TRUE(dlg.browser.CreateFromControl(0, 24, 300, 200, &dlg, IDC_GAME_BROWSER, "http://127.0.0.1:9/first"));
    // The directory is changed only around Navigate(""), so the local path is read at navigation
    // time, not at creation.
    ASSERT_TRUE(::SetCurrentDirectoryA(deep.c_str())) << deep.size();
    dlg.browser.Navigate("");
    ::SetCurrentDirectoryA(saved.c_str());
    const std::string page = deep + "\\..\\server\\index.htm";
    // The suffix adds 20 characters, taking the page past 260.
    EXPECT_GT(page.size(), 260u);
    EXPECT_TRUE(uitest::Await("both navigations asked about", [&] { return dlg.browser.before_navigate.size() >= 2; }));
    EXPECT_TRUE(uitest::Drain());
    EXPECT_EQ(dlg.browser.before_navigate, (std::vector<std::string>{"http://127.0.0.1:9/first", page}));
    dlg.DestroyWindow();
    // Removed deepest first, since RemoveDirectory only removes empty directories.
    for (auto it = made.rbegin(); it != made.rend(); ++it) ::RemoveDirectoryA(it->c_str());
}

TEST_F(SimpleBrowserTest, DestroyingTheWindowReleasesTheControlButNotTheBridge) {
    HostDialog dlg(gs::BridgeWindow::Game);
    ASSERT_TRUE(dlg.Open());
    ASSERT_TRUE(dlg.browser.CreateFromControl(0, 24, 300, 200, &dlg, IDC_GAME_BROWSER, "http://127.0.0.1:9/"));
    HWND control = dlg.browser.BrowserWindow();
    HWND host = dlg.browser.m_hWnd;
    // Methods are registered before destruction so the bridge has names to answer afterwards.
    dlg.browser.RegisterExternalMethods();
    dlg.DestroyWindow();

    EXPECT_FALSE(::IsWindow(host));
    EXPECT_FALSE(::IsWindow(control));
    EXPECT_EQ(dlg.browser.m_hWnd, nullptr);
    EXPECT_EQ(dlg.browser.Control(), nullptr);
    EXPECT_EQ(dlg.browser.EventSink(), nullptr);
    // Navigate and Refresh after destruction must reach no control, so the BeforeNavigate2 count
    // stays where it was.
    const size_t seen = dlg.browser.before_navigate.size();
    dlg.browser.Navigate("http://127.0.0.1:9/after");
    dlg.browser.Refresh();
    EXPECT_TRUE(uitest::Drain());
    EXPECT_EQ(dlg.browser.before_navigate.size(), seen);

    // The page's window.external still answers, for a document that outlives its host.
    IDispatch* external = nullptr;
    ASSERT_EQ(dlg.browser.UIHandler()->GetExternal(&external), S_OK);
    OLECHAR name[] = L"get_mini_ver";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    EXPECT_EQ(external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    // get_mini_ver keeps id 1008, its place in registration order.
    EXPECT_EQ(id, 1008);
}

namespace {

// The control's in-place object as a page with focus would answer: it takes F5 and Tab
// (reload, focus moves inside the page) and nothing else. It records what it was offered.
class KeyTakingObject : public IOleInPlaceActiveObject {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        *out = (iid == IID_IUnknown || iid == IID_IOleWindow || iid == IID_IOleInPlaceActiveObject) ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    // refs starts at 1 for the test's own reference. After the control is swapped back it must be
    // 1 again, which shows each AddRef by the host was matched by a Release.
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs); }
    STDMETHODIMP GetWindow(HWND* out) override {
        *out = nullptr;
        return E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(LPMSG msg) override {
        offered.push_back(msg->message);
        // Each message is recorded before the answer. S_OK means taken, and S_FALSE tells the
        // caller to pass it on.
        return (msg->message == WM_KEYDOWN && (msg->wParam == VK_F5 || msg->wParam == VK_TAB)) ? S_OK : S_FALSE;
    }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

    std::vector<UINT> offered;
    long refs = 1;
};

}  // namespace

TEST_F(SimpleBrowserTest, KeysTheControlTakesStopHereAndOthersPassOn) {
    HostDialog dlg(gs::BridgeWindow::Game);
    ASSERT_TRUE(dlg.Open());
    ASSERT_TRUE(dlg.browser.CreateFromControl(0, 24, 300, 200, &dlg, IDC_GAME_BROWSER, "http://127.0.0.1:9/"));
    KeyTakingObject active;
    IWebBrowser2* real = dlg.browser.Control();
    browsertest::WebBrowserStandIn stand_in(real, nullptr, &active);
    // Swapped in so PreTranslateMessage reaches the test's object. The real control is swapped
    // back before the window is destroyed.
    dlg.browser.SwapControl(&stand_in);
    struct Case {
        UINT msg;
        WPARAM key;
        bool taken;    // PreTranslateMessage's answer
        bool offered;  // the control saw it
    };
    // Key-down, character and system key messages are offered once and answered by the object.
    // Mouse messages are never offered and never taken.
    const Case cases[] = {
        {WM_KEYDOWN, VK_F5, true, true},                                    // the control takes it
        {WM_KEYDOWN, VK_TAB, true, true},  {WM_KEYDOWN, 'A', false, true},  // offered, declined, passed on
        {WM_CHAR, 'a', false, true},       {WM_SYSKEYUP, VK_F4, false, true},
        {WM_LBUTTONDOWN, 0, false, false},  // not a key: never offered
        {WM_MOUSEMOVE, 0, false, false},
    };
    for (const Case& c : cases) {
        active.offered.clear();
        // The message targets the control's window, as a key pressed inside the page would.
        MSG m{dlg.browser.BrowserWindow(), c.msg, c.key, 0, 0, {}};
        EXPECT_EQ(dlg.browser.PreTranslateMessage(&m) != FALSE, c.taken) << c.msg << " " << c.key;
        EXPECT_EQ(active.offered.size(), c.offered ? 1u : 0u) << c.msg << " " << c.key;
    }
    dlg.browser.SwapControl(real);
    EXPECT_EQ(active.refs, 1) << "the host kept a reference to the in-place object";

    // Wine's own control takes no accelerator: keys pass on there.
    MSG key{dlg.browser.BrowserWindow(), WM_KEYDOWN, 'A', 0, 0, {}};
    EXPECT_FALSE(dlg.browser.PreTranslateMessage(&key));
    dlg.DestroyWindow();
}
