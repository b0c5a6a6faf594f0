// The hand-over at NavigateComplete2: each new top-level document takes the host's UI handler,
// which is how a page's window.external reaches the bridge and how the document learns that it
// shows no context menu and no 3-D border. Wine's control loads no document, so the control
// answers Document with one of ours (WebBrowserStandIn) and the event comes through the
// host's real sink.
#include "../support/BrowserTestSupport.h"
#include "../support/WebBrowserStandIn.h"

#include "win32/browser/CDocHostUIHandler.h"

#include <gtest/gtest.h>

#include <mshtmhst.h>

#include <string>
#include <vector>

using namespace browsertest;

namespace {

// The custom-document interface as MSHTML declares it, with its identifier written out here.
const IID kCustomDocIid = {0x3050F3F0, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
struct ICustomDocLike : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetUIHandler(IDocHostUIHandler* handler) = 0;
};

// A document of our own: a script object that takes a UI handler. It records what it was
// asked for; `custom` false makes a document without the custom-document interface.
class TestDocument : public IDispatch, public ICustomDocLike {
public:
    explicit TestDocument(bool custom = true) : m_custom(custom) {}
    ~TestDocument() {
        if (handler) handler->Release();
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        asked.push_back(iid);
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
        } else if (m_custom && iid == kCustomDocIid) {
            *out = static_cast<ICustomDocLike*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs); }
    STDMETHODIMP GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
    STDMETHODIMP SetUIHandler(IDocHostUIHandler* h) override {
        ++handlers_set;
        if (h) h->AddRef();
        if (handler) handler->Release();
        handler = h;
        return S_OK;
    }

    // What a loaded page's script does with window.external: external.name(text).
    HRESULT CallExternal(const wchar_t* name, const wchar_t* text) {
        if (!handler) return E_UNEXPECTED;
        IDispatch* external = nullptr;
        HRESULT hr = handler->GetExternal(&external);
        if (FAILED(hr) || !external) return FAILED(hr) ? hr : E_POINTER;
        std::wstring copy(name);
        LPOLESTR names[] = {&copy[0]};
        DISPID id = 0;
        hr = external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr)) return hr;
        VARIANT arg;
        ::VariantInit(&arg);
        V_VT(&arg) = VT_BSTR;
        V_BSTR(&arg) = ::SysAllocString(text);
        DISPPARAMS dp{&arg, nullptr, 1, 0};
        hr = external->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr);
        ::VariantClear(&arg);
        return hr;
    }

    IDocHostUIHandler* handler = nullptr;
    int handlers_set = 0;
    long refs = 1;
    std::vector<IID> asked;

private:
    bool m_custom;
};

// A game window whose host's control answers Document with `doc` while `fire` runs.
class HandOver : public ::testing::Test {
protected:
    void SetUp() override {
        InitOle();
        ASSERT_TRUE(dlg.Open());
        ASSERT_TRUE(dlg.browser.CreateFromControl(0, 24, 320, 200, &dlg, IDC_GAME_BROWSER, "http://127.0.0.1:9/game"));
        ASSERT_NE(dlg.browser.EventSink(), nullptr);
    }
    void TearDown() override {
        if (dlg.m_hWnd) dlg.DestroyWindow();
    }
    // NavigateComplete2 from `window` (the control itself unless given) with `doc` loaded.
    HRESULT Fire(TestDocument* doc, IDispatch* window = nullptr, int* document_asked = nullptr) {
        IWebBrowser2* real = dlg.browser.Control();
        IDispatch* top = ControlDispatch(dlg.browser);
        WebBrowserStandIn stand_in(real, doc);
        dlg.browser.SwapControl(&stand_in);
        const HRESULT hr = FiredEvent::WindowAndUrl(window ? window : top, L"http://127.0.0.1:9/game")
                               .FireAt(dlg.browser.EventSink(), DISPID_NAVIGATECOMPLETE2);
        dlg.browser.SwapControl(real);
        if (document_asked) *document_asked = stand_in.document_asked;
        return hr;
    }

    HostDialog dlg{gs::BridgeWindow::Game};
};

}  // namespace

TEST_F(HandOver, TheNewDocumentTakesTheHostsHandler) {
    TestDocument doc;
    int asked = 0;
    ASSERT_EQ(Fire(&doc, nullptr, &asked), S_OK);
    EXPECT_EQ(asked, 1);
    ASSERT_NE(doc.handler, nullptr);
    EXPECT_EQ(doc.handler, static_cast<IDocHostUIHandler*>(dlg.browser.UIHandler()));
    EXPECT_EQ(doc.handlers_set, 1);
    // The host let go of the document again: only the test's own reference is left.
    EXPECT_EQ(doc.refs, 1);

    // What the document asks the handler it was given: no 3-D border (and the rest of the
    // host's flags), and a context menu that the host claims and never shows.
    DOCHOSTUIINFO info{};
    info.cbSize = sizeof info;
    ASSERT_EQ(doc.handler->GetHostInfo(&info), S_OK);
    EXPECT_EQ(info.dwFlags & 0x4u, 0x4u) << "no 3-D border";
    POINT pt{5, 5};
    EXPECT_EQ(doc.handler->ShowContextMenu(0, &pt, nullptr, nullptr), S_OK);
    EXPECT_EQ(::FindWindowA("#32768", nullptr), nullptr) << "a menu window appeared";
}

TEST_F(HandOver, APageOnTheDocumentFindsTheBridgeOfItsOwnWindow) {
    TestDocument doc;
    ASSERT_EQ(Fire(&doc), S_OK);
    ASSERT_NE(doc.handler, nullptr);
    dlg.calls.clear();
    // window.external.set_name("标题") from the page: the game window's title.
    EXPECT_EQ(doc.CallExternal(L"set_name", L"\u6807\u9898"), S_OK);
    EXPECT_EQ(dlg.calls, std::vector<std::string>{"SetTitleText \xB1\xEA\xCC\xE2"});
    // A name the bridge does not have stays unknown.
    EXPECT_EQ(doc.CallExternal(L"no_such_method", L""), E_FAIL);
}

TEST_F(HandOver, EveryNewDocumentIsHandedTheHandlerAgain) {
    TestDocument first, second;
    ASSERT_EQ(Fire(&first), S_OK);
    ASSERT_EQ(Fire(&second), S_OK);
    EXPECT_EQ(first.handlers_set, 1);
    EXPECT_EQ(second.handlers_set, 1);
    EXPECT_EQ(second.handler, static_cast<IDocHostUIHandler*>(dlg.browser.UIHandler()));
}

TEST_F(HandOver, FramesAndDocumentsWithoutTheInterfaceAreLeftAlone) {
    // A frame's NavigateComplete2: its document is not the window's, nothing is handed over.
    TestDocument doc;
    TestDocument frame_window;
    int asked = 0;
    ASSERT_EQ(Fire(&doc, &frame_window, &asked), S_OK);
    EXPECT_EQ(asked, 0) << "a frame's document was asked for";
    EXPECT_EQ(doc.handlers_set, 0);

    // A document that is no custom document is asked for it, and the host goes on quietly.
    TestDocument plain(false);
    ASSERT_EQ(Fire(&plain, nullptr, &asked), S_OK);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(plain.handlers_set, 0);
    bool asked_custom = false;
    for (const IID& iid : plain.asked) asked_custom = asked_custom || iid == kCustomDocIid;
    EXPECT_TRUE(asked_custom);
    EXPECT_EQ(plain.refs, 1);

    // No document at all (the control has none yet).
    ASSERT_EQ(Fire(nullptr, nullptr, &asked), S_OK);
    EXPECT_EQ(asked, 1);
}
