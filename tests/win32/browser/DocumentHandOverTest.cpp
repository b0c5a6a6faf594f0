// The hand-over at NavigateComplete2: each new top-level document takes the host's UI handler,
// which is how a page's window.external reaches the bridge and how the document learns that it
// shows no context menu and no 3-D border. Wine's control loads no document, so the control
// answers Document with one of ours (WebBrowserStandIn) and the event comes through the
// host's real sink.
#include "../support/BrowserTestSupport.h"
#include "../support/PageStandIns.h"
#include "../support/WebBrowserStandIn.h"

#include "win32/browser/CDocHostUIHandler.h"

#include <gtest/gtest.h>

#include <mshtmhst.h>

#include <string>
#include <vector>

using namespace browsertest;

namespace {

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
