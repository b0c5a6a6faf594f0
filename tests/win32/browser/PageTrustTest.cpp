// What an untrusted page gets from the host, through the host's real event sink and the
// bridge as the script engine calls it (IDispatchEx::InvokeEx naming the calling script's
// window). Wine loads no page, so the control answers Document with a document of ours and
// the caller, its window and a frame's document are stand-ins.
#include "../support/BrowserTestSupport.h"
#include "../support/OpenRecorder.h"
#include "../support/PageStandIns.h"
#include "../support/UiDriver.h"
#include "../support/WebBrowserStandIn.h"

#include "core/app/ConfigStore.h"
#include "win32/browser/CDocHostUIHandler.h"

#include "../../common/PageTrustCases.h"

#include <gtest/gtest.h>

#include <docobj.h>
#include <exdispid.h>
#include <mshtmhst.h>

#include <memory>
#include <string>
#include <vector>

using namespace browsertest;

namespace {

std::wstring WideFromUtf8(const std::string& text) {
    if (text.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

// A shell window of `kind` whose host shows `top` as its top-level document for the test's
// whole run: the control answers Document with it.
class TrustedHost {
public:
    explicit TrustedHost(gs::BridgeWindow kind) : dlg(kind) {}
    ~TrustedHost() {
        if (m_real) dlg.browser.SwapControl(m_real);
        if (dlg.m_hWnd) dlg.DestroyWindow();
    }
    bool Open() {
        InitOle();
        if (!dlg.Open() || !dlg.browser.CreateFromControl(&dlg, dlg.BrowserId(), "http://127.0.0.1:9/")) return false;
        m_top = ControlDispatch(dlg.browser);
        m_real = dlg.browser.Control();
        m_stand_in = std::make_unique<WebBrowserStandIn>(m_real, &top);
        dlg.browser.SwapControl(m_stand_in.get());
        return m_top && dlg.browser.EventSink();
    }
    // The top document has loaded from `url`: NavigateComplete2 from the control itself.
    HRESULT Load(const std::wstring& url) {
        return FiredEvent::WindowAndUrl(m_top, url.c_str()).FireAt(dlg.browser.EventSink(), DISPID_NAVIGATECOMPLETE2);
    }
    IDispatch* ControlWindow() const { return m_top; }

    HostDialog dlg;
    TestDocument top;

private:
    IDispatch* m_top = nullptr;
    IWebBrowser2* m_real = nullptr;
    std::unique_ptr<WebBrowserStandIn> m_stand_in;
};

class PageTrust : public ::testing::Test {
protected:
    void TearDown() override { ConfigStore::Instance()->Clear(); }
};

}  // namespace

// The shared frame table: the top document always reaches the bridge; a frame only from the
// top document's origin or one the operator listed. A refused call fails as a wrong call
// does and never acts on the window.
TEST_F(PageTrust, FrameTable) {
    const auto cases = gstest::LoadFrameCases("../fixtures/trust/frames.txt");  // run from tests/win32
    ASSERT_GE(cases.size(), 20u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigStore::Instance()->Set("page_frame_origins", c.frame_origins);
        TrustedHost host(gs::BridgeWindow::Game);
        ASSERT_TRUE(host.Open());
        ASSERT_EQ(host.Load(WideFromUtf8(c.top_document)), S_OK);
        ASSERT_NE(host.top.handler, nullptr);
        FrameDocument frame_document(WideFromUtf8(c.caller));
        PageWindow window(c.caller_is_top ? static_cast<IDispatch*>(&host.top) : &frame_document);
        CallerSite caller(&window);
        host.dlg.calls.clear();
        const HRESULT hr = host.top.CallExternal(L"set_name", L"t", &caller);
        EXPECT_EQ(hr, c.allowed ? S_OK : E_FAIL);
        EXPECT_EQ(host.dlg.calls, c.allowed ? std::vector<std::string>{"SetTitleText t"} : std::vector<std::string>{});
    }
}

TEST_F(PageTrust, CallersTheEngineDoesNotNameAndFramesItCannotRead) {
    TrustedHost host(gs::BridgeWindow::Game);
    ASSERT_TRUE(host.Open());
    ASSERT_EQ(host.Load(L"http://127.0.0.1:8000/game.htm"), S_OK);
    struct Case {
        const char* name;
        bool give_caller;
        bool caller_has_window;
        bool window_has_document;
        bool acts;
    };
    const Case cases[] = {
        // A plain IDispatch call names no caller: the top document's (the host's own callers).
        {"plain call", false, false, false, true},
        // A caller that names no window is no page: as above.
        {"caller without a window", true, false, false, true},
        // A window whose document cannot be read is a frame of no known origin.
        {"window without a document", true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VARIANT nothing;
        ::VariantInit(&nothing);
        PropertyObject blind_window(0x7FFF, nothing);
        CallerSite caller(c.caller_has_window ? &blind_window : nullptr);
        host.dlg.calls.clear();
        const HRESULT hr = host.top.CallExternal(L"set_name", L"t", c.give_caller ? &caller : nullptr);
        EXPECT_EQ(hr, c.acts ? S_OK : E_FAIL);
        EXPECT_EQ(host.dlg.calls.size(), c.acts ? 1u : 0u);
    }
}

// The shared show_game table, called by the top document at the table's calling page: the
// address the game window opens, or a failed call and no window.
TEST_F(PageTrust, ShowGameTable) {
    const auto cases = gstest::LoadShowGameCases("../fixtures/trust/show-game.txt");
    ASSERT_GE(cases.size(), 20u);
    TrustedHost host(gs::BridgeWindow::Login);
    ASSERT_TRUE(host.Open());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(host.Load(WideFromUtf8(c.calling_page)), S_OK);
        PageWindow window(&host.top);
        CallerSite caller(&window);
        host.dlg.calls.clear();
        const HRESULT hr = host.top.CallExternal(L"show_game", WideFromUtf8(c.address).c_str(), &caller);
        EXPECT_EQ(hr, c.opens ? S_OK : E_FAIL);
        EXPECT_EQ(host.dlg.calls,
                  c.opens ? std::vector<std::string>{"ShowGame " + *c.opens} : std::vector<std::string>{});
    }
    // A same-origin frame opens the game window as the top document does; a frame of
    // another site opens nothing, whatever it asks for.
    ASSERT_EQ(host.Load(L"http://127.0.0.1:8000/login.htm"), S_OK);
    for (const wchar_t* frame : {L"http://127.0.0.1:8000/box.htm", L"http://localhost:8001/ad.htm"}) {
        FrameDocument document(frame);
        PageWindow window(&document);
        CallerSite caller(&window);
        host.dlg.calls.clear();
        const bool same_site = std::wstring(frame).find(L"127.0.0.1") != std::wstring::npos;
        EXPECT_EQ(host.top.CallExternal(L"show_game", L"http://127.0.0.1:8000/game.htm", &caller),
                  same_site ? S_OK : E_FAIL);
        EXPECT_EQ(host.dlg.calls.size(), same_site ? 1u : 0u);
    }
}

// ---- new windows -------------------------------------------------------------------------

namespace {

// NewWindow3 as the control fires it: ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl (the
// last first in rgvarg). Returns the Cancel the host left (0x5A5A: never written).
VARIANT_BOOL FireNewWindow3(IDispatch* sink, const wchar_t* url, DWORD flags) {
    IDispatch* new_window = nullptr;
    VARIANT_BOOL cancel = 0x5A5A;
    VARIANT args[5];
    for (VARIANT& v : args) ::VariantInit(&v);
    V_VT(&args[0]) = VT_BSTR;
    V_BSTR(&args[0]) = ::SysAllocString(url);
    V_VT(&args[1]) = VT_BSTR;
    V_BSTR(&args[1]) = ::SysAllocString(L"http://127.0.0.1:8000/login.htm");
    V_VT(&args[2]) = VT_UI4;
    V_UI4(&args[2]) = flags;
    V_VT(&args[3]) = VT_BOOL | VT_BYREF;
    V_BOOLREF(&args[3]) = &cancel;
    V_VT(&args[4]) = VT_DISPATCH | VT_BYREF;
    V_DISPATCHREF(&args[4]) = &new_window;
    DISPPARAMS p{args, nullptr, 5, 0};
    sink->Invoke(DISPID_NEWWINDOW3, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &p, nullptr, nullptr, nullptr);
    ::VariantClear(&args[0]);
    ::VariantClear(&args[1]);
    return cancel;
}

VARIANT_BOOL FireNewWindow2(IDispatch* sink) {
    IDispatch* new_window = nullptr;
    VARIANT_BOOL cancel = 0x5A5A;
    VARIANT args[2];
    V_VT(&args[0]) = VT_BOOL | VT_BYREF;
    V_BOOLREF(&args[0]) = &cancel;
    V_VT(&args[1]) = VT_DISPATCH | VT_BYREF;
    V_DISPATCHREF(&args[1]) = &new_window;
    DISPPARAMS p{args, nullptr, 2, 0};
    sink->Invoke(DISPID_NEWWINDOW2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &p, nullptr, nullptr, nullptr);
    return cancel;
}

// NWMF_USERINITED and NWMF_FIRST, as the control sets them.
constexpr DWORD kUserAction = 0x2;
constexpr DWORD kFirstOfAction = 0x4;

}  // namespace

// Every request for a new window is cancelled, so the engine opens none of its own; the
// first of each user action with a web address goes to the player's browser.
TEST_F(PageTrust, NewWindowsGoToThePlayersBrowserOncePerUserAction) {
    uitest::OpenRecorder recorder({"http", "https", "gstestother"});
    TrustedHost host(gs::BridgeWindow::Login);
    ASSERT_TRUE(host.Open());
    IDispatch* sink = host.dlg.browser.EventSink();
    struct Case {
        const wchar_t* url;
        DWORD flags;
        const char* opened;  // the line the player's browser gets, or null
    };
    const Case cases[] = {
        {L"http://127.0.0.1:8000/news.htm", kUserAction | kFirstOfAction, "http://127.0.0.1:8000/news.htm"},
        // A second window from the same click, and one no user action asked for.
        {L"http://127.0.0.1:8000/second.htm", kUserAction, nullptr},
        {L"http://127.0.0.1:8000/timer.htm", 0, nullptr},
        {L"https://pay.example/", kUserAction | kFirstOfAction, "https://pay.example/"},
        // Only web addresses, whatever the user did.
        {L"gstestother:x", kUserAction | kFirstOfAction, nullptr},
        {L"file:///C:/windows/win.ini", kUserAction | kFirstOfAction, nullptr},
        {L"javascript:alert(1)", kUserAction | kFirstOfAction, nullptr},
    };
    std::vector<std::string> want;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.url, c.url + wcslen(c.url)));
        EXPECT_EQ(FireNewWindow3(sink, c.url, c.flags), VARIANT_TRUE);
        if (c.opened) {
            want.push_back(c.opened);
            EXPECT_TRUE(uitest::PumpUntil([&] { return recorder.Lines().size() >= want.size(); }, 20000));
        }
    }
    // The older event names no address: cancelled, nothing opens.
    EXPECT_EQ(FireNewWindow2(sink), VARIANT_TRUE);
    // Requests that open nothing leave no line behind, also after a while.
    FireNewWindow3(sink, L"http://127.0.0.1:8000/last.htm", kUserAction | kFirstOfAction);
    want.push_back("http://127.0.0.1:8000/last.htm");
    EXPECT_TRUE(uitest::PumpUntil([&] { return recorder.Lines().size() >= want.size(); }, 20000));
    EXPECT_EQ(recorder.Lines(), want);
}

// ---- script errors -----------------------------------------------------------------------

namespace {

// {F38BC242-B950-11D1-8918-00C04FC2C836}
const GUID kDocHostCommands = {0xF38BC242, 0xB950, 0x11D1, {0x89, 0x18, 0x00, 0xC0, 0x4F, 0xC2, 0xC8, 0x36}};

}  // namespace

// A script error asks the document's host to show it: the document asks the UI handler it
// was given for its command target. The handler answers for the error (no dialog) and says
// to go on running the page's scripts. Alert and confirm are no commands of the host: the
// engine shows them, and the control is not made silent.
TEST_F(PageTrust, ScriptErrorsAreNotShownAndThePageKeepsRunning) {
    TrustedHost host(gs::BridgeWindow::Game);
    ASSERT_TRUE(host.Open());
    ASSERT_EQ(host.Load(L"http://127.0.0.1:8000/game.htm"), S_OK);
    ASSERT_NE(host.top.handler, nullptr);

    ComPtr<IOleCommandTarget> commands;
    ASSERT_EQ(host.top.handler->QueryInterface(IID_IOleCommandTarget, commands.PutVoid()), S_OK);
    VARIANT in, out;
    ::VariantInit(&in);
    ::VariantInit(&out);
    EXPECT_EQ(commands->Exec(&kDocHostCommands, OLECMDID_SHOWSCRIPTERROR, 0, &in, &out), S_OK);
    EXPECT_EQ(V_VT(&out), VT_BOOL);
    EXPECT_EQ(V_BOOL(&out), VARIANT_TRUE) << "the page's scripts must keep running";
    OLECMD status{OLECMDID_SHOWSCRIPTERROR, 0};
    EXPECT_EQ(commands->QueryStatus(&kDocHostCommands, 1, &status, nullptr), S_OK);
    EXPECT_NE(status.cmdf & OLECMDF_SUPPORTED, 0u);
    // Messages the page shows itself stay the engine's, as do other groups' commands.
    EXPECT_NE(commands->Exec(&kDocHostCommands, OLECMDID_SHOWMESSAGE, 0, &in, &out), S_OK);
    EXPECT_NE(commands->Exec(nullptr, OLECMDID_SHOWSCRIPTERROR, 0, &in, &out), S_OK);

    VARIANT_BOOL silent = VARIANT_TRUE;
    ASSERT_EQ(host.dlg.browser.Control()->get_Silent(&silent), S_OK);
    EXPECT_EQ(silent, VARIANT_FALSE) << "a silent control would hide alert and confirm too";
}
