// The host's event sink, fed the way the WebBrowser control fires DWebBrowserEvents2, and the
// WM_NOTIFY records its parent receives.
#include "../support/BrowserTestSupport.h"

#include "../support/UiDriver.h"
#include "win32/browser/CDocHostUIHandler.h"
#include "win32/browser/ClientLaunch.h"

#include <gtest/gtest.h>
#include <ocidl.h>

using namespace browsertest;

namespace {

// A window object of a frame: any dispatch other than the control's own.
class FrameWindow : public IDispatch {
public:
    // Answers only IUnknown and IDispatch, writing null to out for any other interface.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        *out = (iid == IID_IUnknown || iid == IID_IDispatch) ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    // Fixed counts: frame is a fixture member, so its life is the fixture's and no count needs
    // keeping.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
};

class BrowserEvents : public ::testing::Test {
protected:
    // OLE is set up before the control is made, and web_main_seen is cleared so the checks on it
    // see only what this test fires.
    void SetUp() override {
        InitOle();
        ProcessNavigationState().web_main_seen = false;
        ASSERT_TRUE(dlg.Open());
        ASSERT_TRUE(dlg.browser.CreateFromControl(0, 24, 400, 300, &dlg, IDC_GAME_BROWSER, "http://127.0.0.1:9/"));
        sink = dlg.browser.EventSink();
        // top is the control's own dispatch, passed as the top-level window in events; frame
        // stands for any other window.
        top = ControlDispatch(dlg.browser);
        ASSERT_NE(sink, nullptr);
        ASSERT_NE(top, nullptr);
        // Whatever the control itself fires for the first address is not ours to count. Its
        // download of that address ends with DownloadComplete, later on a busy machine.
        uitest::PumpUntil(
            [&] {
                return std::any_of(dlg.notes.begin(), dlg.notes.end(),
                                   [](const Note& n) { return n.code == kBrowserNotifyDownloadComplete; });
            },
            20000);
        // Notes and recorded navigations from the first load are then thrown away, so each test
        // counts from zero.
        EXPECT_TRUE(uitest::Drain());
        dlg.notes.clear();
        dlg.browser.before_navigate.clear();
    }
    void TearDown() override {
        if (dlg.m_hWnd) dlg.DestroyWindow();
    }
    // The size of the bridge's method table: 0 until a top-level NavigateComplete2 registers it, 9
    // after.
    size_t BridgeMethods() { return dlg.browser.UIHandler()->Bridge().Table().Size(); }

    HostDialog dlg{gs::BridgeWindow::Game};
    IDispatch* sink = nullptr;
    IDispatch* top = nullptr;
    // A member so its address stays valid for every event fired during a test.
    FrameWindow frame;
};

}  // namespace

TEST_F(BrowserEvents, EachEventReachesTheParentWithItsCodeAndFields) {
    const std::wstring status = L"正在载入 http://127.0.0.1:9/";
    struct Case {
        const char* name;
        DISPID id;
        FiredEvent event;
        UINT code;
        std::string url, text;
        int32_t progress, progress_max;
    };
    // Codes run 1 to 9 in table order; ProgressChange's -1 must arrive signed, and the texts and
    // the NavigateComplete2 address arrive as GBK bytes.
    Case cases[] = {
        {"DocumentComplete", DISPID_DOCUMENTCOMPLETE, FiredEvent::WindowAndUrl(top, L"http://127.0.0.1:9/a"), 1,
         "http://127.0.0.1:9/a", "", 0, 0},
        {"DownloadBegin", DISPID_DOWNLOADBEGIN, FiredEvent::None(), 2, "", "", 0, 0},
        {"ProgressChange", DISPID_PROGRESSCHANGE, FiredEvent::Progress(-1, 100), 3, "", "", -1, 100},
        {"DownloadComplete", DISPID_DOWNLOADCOMPLETE, FiredEvent::None(), 4, "", "", 0, 0},
        {"NavigateComplete2", DISPID_NAVIGATECOMPLETE2, FiredEvent::WindowAndUrl(top, L"http://127.0.0.1:9/游戏"), 5,
         "http://127.0.0.1:9/" + Gbk(L"游戏"), "", 0, 0},
        {"StatusTextChange", DISPID_STATUSTEXTCHANGE, FiredEvent::Text(status.c_str()), 6, "", Gbk(status.c_str()), 0,
         0},
        {"TitleChange", DISPID_TITLECHANGE, FiredEvent::Text(L"欢迎"), 7, "", Gbk(L"欢迎"), 0, 0},
        {"PrintTemplateInstantiation", DISPID_PRINTTEMPLATEINSTANTIATION, FiredEvent::Window(top), 8, "", "", 0, 0},
        {"PrintTemplateTeardown", DISPID_PRINTTEMPLATETEARDOWN, FiredEvent::Window(&frame), 9, "", "", 0, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.notes.clear();
        EXPECT_EQ(c.event.FireAt(sink, c.id), S_OK);
        // An ASSERT here ends the whole test, so a case giving no note or two notes also skips the
        // cases after it.
        ASSERT_EQ(dlg.notes.size(), 1u);
        const Note& n = dlg.notes[0];
        EXPECT_EQ(n.from, dlg.browser.m_hWnd);
        EXPECT_EQ(n.id, static_cast<UINT_PTR>(IDC_GAME_BROWSER));
        EXPECT_EQ(n.code, c.code);
        EXPECT_EQ(n.url, c.url);
        EXPECT_EQ(n.text, c.text);
        EXPECT_EQ(n.progress, c.progress);
        EXPECT_EQ(n.progress_max, c.progress_max);
        // Never filled by any event.
        EXPECT_EQ(n.frame, "");
        EXPECT_EQ(n.headers, "");
        EXPECT_EQ(n.post_data, nullptr);
        EXPECT_EQ(n.post_data_size, 0u);
    }
}

TEST_F(BrowserEvents, FramesAreIgnoredWhereTheControlNamesAWindow) {
    // The address carries web\main, so this also shows that a frame's BeforeNavigate2 does not set
    // web_main_seen, checked at the end.
    auto before = FiredEvent::BeforeNavigate2(&frame, L"http://127.0.0.1:9/web\\main#x");
    EXPECT_EQ(before.FireAt(sink, DISPID_BEFORENAVIGATE2), S_OK);
    EXPECT_EQ(before.Cancel(), 0x5A5A);  // left alone
    EXPECT_EQ(FiredEvent::WindowAndUrl(&frame, L"http://127.0.0.1:9/f").FireAt(sink, DISPID_DOCUMENTCOMPLETE), S_OK);
    EXPECT_EQ(FiredEvent::WindowAndUrl(&frame, L"http://127.0.0.1:9/f").FireAt(sink, DISPID_DOCUMENTCOMPLETE), S_OK);
    EXPECT_EQ(FiredEvent::WindowAndUrl(&frame, L"http://127.0.0.1:9/f").FireAt(sink, DISPID_NAVIGATECOMPLETE2), S_OK);
    // A null window is treated like a frame: it gives no note either.
    EXPECT_EQ(FiredEvent::WindowAndUrl(nullptr, L"http://127.0.0.1:9/f").FireAt(sink, DISPID_NAVIGATECOMPLETE2), S_OK);

    // No side effect of any kind: no note, no recorded navigation, no reload, no first document
    // and no bridge registration.
    EXPECT_TRUE(dlg.notes.empty());
    EXPECT_TRUE(dlg.browser.before_navigate.empty());
    EXPECT_EQ(dlg.browser.refreshes, 0);
    EXPECT_EQ(dlg.browser.FirstUrl(), "");
    EXPECT_EQ(BridgeMethods(), 0u);
    EXPECT_FALSE(ProcessNavigationState().web_main_seen);
}

TEST_F(BrowserEvents, BeforeNavigate2PassesPostDataAndLetsTheNavigationGo) {
    // The form holds a GBK byte pair and a zero byte, so the post data must be copied by its
    // length, not up to the first zero.
    const std::vector<uint8_t> form = {'u', '=', 0xD3, 0xCE, '&', 0, 'p', '=', '1'};
    const std::vector<uint8_t> nothing;
    struct Case {
        const char* name;
        const std::vector<uint8_t>* post;
        bool pointer;
    };
    // A null PostData and an empty array both report no pointer and give an empty copy.
    for (const Case& c : {Case{"form bytes", &form, true}, Case{"no post data", nullptr, false},
                          Case{"empty array", &nothing, false}}) {
        SCOPED_TRACE(c.name);
        auto e = FiredEvent::BeforeNavigate2(top, L"http://127.0.0.1:9/login.asp", c.post, L"_self",
                                             L"Content-Type: application/x-www-form-urlencoded\r\n");
        EXPECT_EQ(e.FireAt(sink, DISPID_BEFORENAVIGATE2), S_OK);
        // Cancel stays VARIANT_FALSE in every case: the navigation is not stopped here.
        EXPECT_EQ(e.Cancel(), VARIANT_FALSE);
        ASSERT_FALSE(dlg.browser.before_navigate.empty());
        EXPECT_EQ(dlg.browser.before_navigate.back(), "http://127.0.0.1:9/login.asp");
        EXPECT_EQ(dlg.browser.last_frame, "_self");
        EXPECT_EQ(dlg.browser.last_headers, "Content-Type: application/x-www-form-urlencoded\r\n");
        EXPECT_EQ(dlg.browser.last_post_pointer, c.pointer);
        EXPECT_EQ(dlg.browser.last_post, c.post && c.pointer ? *c.post : nothing);
    }
    EXPECT_TRUE(dlg.notes.empty());  // BeforeNavigate2 notifies nobody
}

TEST_F(BrowserEvents, PostDataIsTakenOnlyFromAReferenceToAnArray) {
    const std::vector<uint8_t> form = {'a', '=', '1'};
    // PostData passed straight (not by reference), or pointing at a string: nothing is read.
    auto direct = FiredEvent::BeforeNavigate2(top, L"http://127.0.0.1:9/a", &form);
    // Arg(4) is PostData, counting pDisp as 0, as Arg(1) is the URL in the malformed-event test.
    VARIANT& post = direct.Arg(4);
    post = *V_VARIANTREF(&post);  // the inner reference itself, one level less
    post = *V_VARIANTREF(&post);  // now the array VARIANT, borrowed
    EXPECT_EQ(direct.FireAt(sink, DISPID_BEFORENAVIGATE2), S_OK);
    EXPECT_FALSE(dlg.browser.last_post_pointer);
    // Reset to VT_EMPTY, as this argument only borrowed the array.
    V_VT(&post) = VT_EMPTY;

    auto text = FiredEvent::BeforeNavigate2(top, L"http://127.0.0.1:9/b");
    VARIANT inner;
    V_VT(&inner) = VT_BSTR;
    V_BSTR(&inner) = ::SysAllocString(L"not an array");
    // The usual depth of reference, but the innermost VARIANT holds a BSTR, so its type rather
    // than its shape is what gets it refused.
    V_VARIANTREF(V_VARIANTREF(&text.Arg(4)))->vt = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(V_VARIANTREF(&text.Arg(4)))->pvarVal = &inner;
    EXPECT_EQ(text.FireAt(sink, DISPID_BEFORENAVIGATE2), S_OK);
    EXPECT_FALSE(dlg.browser.last_post_pointer);
    EXPECT_EQ(text.Cancel(), VARIANT_FALSE);
    ::VariantClear(&inner);
    // Both addresses are still recorded: refused PostData does not hide the navigation.
    EXPECT_EQ(dlg.browser.before_navigate, (std::vector<std::string>{"http://127.0.0.1:9/a", "http://127.0.0.1:9/b"}));
}

TEST_F(BrowserEvents, TheFirstDocumentIsRememberedAndEachLaterOneReloadedOnce) {
    const wchar_t* urls[] = {L"http://127.0.0.1:9/first", L"http://127.0.0.1:9/second", L"http://127.0.0.1:9/first"};
    // The first DocumentComplete only records its address; each later one reloads once, even when
    // it repeats the first address, so refreshes go 0, 1, 2.
    const int want_refreshes[] = {0, 1, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(FiredEvent::WindowAndUrl(top, urls[i]).FireAt(sink, DISPID_DOCUMENTCOMPLETE), S_OK);
        EXPECT_EQ(dlg.browser.refreshes, want_refreshes[i]) << i;
        EXPECT_EQ(dlg.browser.FirstUrl(), "http://127.0.0.1:9/first");
    }
    // Navigating elsewhere does not forget the first document.
    dlg.browser.Navigate("http://127.0.0.1:9/third");
    EXPECT_EQ(dlg.browser.FirstUrl(), "http://127.0.0.1:9/first");
    // One note per fired DocumentComplete; the Navigate call has added none by this check.
    EXPECT_EQ(dlg.notes.size(), 3u);
}

TEST_F(BrowserEvents, TopLevelNavigateComplete2RegistersTheBridgeOnce) {
    IDispatch* external = nullptr;
    ASSERT_EQ(dlg.browser.UIHandler()->GetExternal(&external), S_OK);
    OLECHAR home[] = L"home";
    LPOLESTR names[] = {home};
    DISPID id = -1;
    // Before registration the name is unknown to the external object, which answers E_FAIL.
    EXPECT_EQ(external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), E_FAIL);
    EXPECT_EQ(dlg.browser.UIHandler()->Bridge().Owner(), nullptr);

    // Fired twice: the table stays at 9 and home keeps id 1000, so a repeated NavigateComplete2
    // does not register again, while each one still sends a note (two notes, the second with code
    // 5).
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(FiredEvent::WindowAndUrl(top, L"http://127.0.0.1:9/").FireAt(sink, DISPID_NAVIGATECOMPLETE2), S_OK);
        EXPECT_EQ(BridgeMethods(), 9u);
        EXPECT_EQ(external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        EXPECT_EQ(id, 1000);
        EXPECT_EQ(dlg.browser.UIHandler()->Bridge().Owner(), &dlg.browser);
    }
    ASSERT_EQ(dlg.notes.size(), 2u);
    EXPECT_EQ(dlg.notes[1].code, 5u);
}

TEST_F(BrowserEvents, MalformedEventsChangeNothing) {
    // Too few or too many arguments, and events the host does not bind.
    auto short_nav = FiredEvent::WindowAndUrl(top, L"http://127.0.0.1:9/x");
    // WindowAndUrl carries two arguments where BeforeNavigate2 takes seven, so the count check
    // refuses it.
    EXPECT_EQ(short_nav.FireAt(sink, DISPID_BEFORENAVIGATE2), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(FiredEvent::Window(top).FireAt(sink, DISPID_DOCUMENTCOMPLETE), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(FiredEvent::None().FireAt(sink, DISPID_TITLECHANGE), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(FiredEvent::Progress(1, 2).FireAt(sink, DISPID_DOWNLOADBEGIN), DISP_E_BADPARAMCOUNT);
    // CommandStateChange is not bound by the host, so it is refused as an unknown member.
    EXPECT_EQ(FiredEvent::None().FireAt(sink, DISPID_COMMANDSTATECHANGE), DISP_E_MEMBERNOTFOUND);
    // Null DISPPARAMS counts as no arguments, which is what DownloadBegin takes, so this call
    // alone sends a note.
    EXPECT_EQ(sink->Invoke(DISPID_DOWNLOADBEGIN, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
              S_OK);
    ASSERT_EQ(dlg.notes.size(), 1u);  // only the well-formed DownloadBegin
    EXPECT_EQ(dlg.notes[0].code, 2u);

    // Texts of the wrong type read as empty; numbers convert as a dispatch call would.
    dlg.notes.clear();
    // A null text gives a note with empty text.
    EXPECT_EQ(FiredEvent::Text(nullptr).FireAt(sink, DISPID_TITLECHANGE), S_OK);
    auto url_number = FiredEvent::WindowAndUrl(top, L"");
    // The URL argument is cleared, freeing its string, then set to the integer 5; the note carries
    // an empty url for it.
    VARIANT* url = V_VARIANTREF(&url_number.Arg(1));
    ::VariantClear(url);
    V_VT(url) = VT_I4;
    V_I4(url) = 5;
    EXPECT_EQ(url_number.FireAt(sink, DISPID_NAVIGATECOMPLETE2), S_OK);
    ASSERT_EQ(dlg.notes.size(), 2u);
    EXPECT_EQ(dlg.notes[0].text, "");
    EXPECT_EQ(dlg.notes[1].url, "");
}

TEST_F(BrowserEvents, NothingIsSentWithoutAParentWindowObject) {
    // The dialog's window stays, but no object is attached to it any more.
    HWND parent = dlg.UnsubclassWindow();
    ASSERT_TRUE(::IsWindow(parent));
    // With no parent object the events still report S_OK, so the control sees no error.
    EXPECT_EQ(FiredEvent::None().FireAt(sink, DISPID_DOWNLOADBEGIN), S_OK);
    auto nav = FiredEvent::BeforeNavigate2(top, L"http://127.0.0.1:9/web\\main/index.htm#launch");
    EXPECT_EQ(nav.FireAt(sink, DISPID_BEFORENAVIGATE2), S_OK);
    // A BeforeNavigate2 for a web\main address is neither cancelled nor noted.
    EXPECT_EQ(nav.Cancel(), VARIANT_FALSE);
    EXPECT_TRUE(dlg.notes.empty());
    // The rule was not consulted, so it is not armed either.
    EXPECT_FALSE(ProcessNavigationState().web_main_seen);
    ::DestroyWindow(parent);
}

TEST_F(BrowserEvents, TheControlItselfFiresIntoTheAdvisedSink) {
    // The sink is the one connection on the control's DWebBrowserEvents2 point.
    ComPtr<IConnectionPointContainer> container;
    // Walks from the control to its DWebBrowserEvents2 connection point to list who is advised
    // there.
    ASSERT_EQ(dlg.browser.Control()->QueryInterface(IID_IConnectionPointContainer, container.PutVoid()), S_OK);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(DIID_DWebBrowserEvents2, point.Put()), S_OK);
    ComPtr<IEnumConnections> connections;
    ASSERT_EQ(point->EnumConnections(connections.Put()), S_OK);
    CONNECTDATA data[4] = {};
    ULONG got = 0;
    // Room for four, so any extra connection would show as got above 1.
    connections->Next(4, data, &got);
    ASSERT_EQ(got, 1u);
    ComPtr<IUnknown> ours;
    sink->QueryInterface(IID_IUnknown, ours.PutVoid());
    // Compared as IUnknown, since COM promises one identity pointer per object only through that
    // interface.
    EXPECT_EQ(data[0].pUnk, ours.Get());
    // Not released: Wine's enumerator lends the sinks without adding a reference.

    // A real navigation: the control's own download and status events reach the parent.
    dlg.browser.Navigate("http://127.0.0.1:9/real");
    const auto has = [&](UINT code) {
        for (const Note& n : dlg.notes)
            if (n.code == code) return true;
        return false;
    };
    // Codes 2 and 4 are DownloadBegin and DownloadComplete, fired by the control itself during the
    // real navigation.
    EXPECT_TRUE(uitest::PumpUntil([&] { return has(2) && has(4); }));
    // Exactly one recorded address: the control's own BeforeNavigate2 for the requested URL.
    EXPECT_EQ(dlg.browser.before_navigate, std::vector<std::string>{"http://127.0.0.1:9/real"});
    // Every note, whatever its code, comes from the browser window.
    for (const Note& n : dlg.notes) EXPECT_EQ(n.from, dlg.browser.m_hWnd);
}
