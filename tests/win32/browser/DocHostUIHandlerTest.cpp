// The document-host policy object as MSHTML calls it.
#include "win32/browser/CDocHostUIHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {
// Its address stands for whatever a caller left in an out-parameter; the tests check that the
// handler replaces it, and that QueryInterface refuses it as the place to put an answer.
const wchar_t kCallerText[] = L"set by the caller";
}

TEST(DocHostUIHandler, AnswersForItselfOnly) {
    CDocHostUIHandler handler;
    // Preset to a non-null value so that the test can see the handler write the result.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(handler.QueryInterface(IID_IDocHostUIHandler, &out), S_OK);
    EXPECT_EQ(out, static_cast<IDocHostUIHandler*>(&handler));
    EXPECT_EQ(handler.QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, static_cast<IDocHostUIHandler*>(&handler));
    // Each successful QueryInterface added one reference, so the count went from 0 to 2.
    EXPECT_EQ(handler.RefCount(), 2);
    for (REFIID other : {IID_IDispatch, IID_IOleClientSite}) {
        out = reinterpret_cast<void*>(1);
        EXPECT_EQ(handler.QueryInterface(other, &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
    }
    // Nowhere writable to put the answer.
    EXPECT_EQ(handler.QueryInterface(IID_IUnknown, nullptr), E_INVALIDARG);
    EXPECT_EQ(handler.QueryInterface(IID_IUnknown, reinterpret_cast<void**>(const_cast<wchar_t*>(kCallerText))),
              E_INVALIDARG);
    // Neither rejected call took a reference.
    EXPECT_EQ(handler.RefCount(), 2);
}

TEST(DocHostUIHandler, ReleaseNeverDestroysIt) {
    auto* handler = new CDocHostUIHandler;  // lives to the end of the process, as in the product
    EXPECT_EQ(handler->AddRef(), 1u);
    EXPECT_EQ(handler->Release(), 0u);
    // The count goes below zero without deleting the object: from 0, Release wraps to the largest
    // ULONG.
    EXPECT_EQ(handler->Release(), static_cast<ULONG>(-1));
    IDispatch* external = nullptr;
    EXPECT_EQ(handler->GetExternal(&external), S_OK);
    EXPECT_EQ(external, static_cast<IDispatch*>(&handler->Bridge()));
    handler->Bridge().RegisterStandardMethods(nullptr);
    // With a null argument the bridge still registers its standard methods, 9 entries in all.
    EXPECT_EQ(handler->Bridge().Table().Size(), 9u);
    // From the wrapped count, AddRef brings it back to 0, and the object still answers afterwards.
    EXPECT_EQ(handler->AddRef(), 0u);
}

TEST(DocHostUIHandler, CountIsKeptAcrossThreads) {
    CDocHostUIHandler handler;
    handler.AddRef();
    std::vector<std::thread> threads;
    // Each thread's inner loop leaves a net +1 on every pass, so the expected total is 1 + 4 ×
    // 20000 = 80001; a count that is not kept atomically would lose updates.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                handler.AddRef();
                handler.Release();
                handler.AddRef();
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(handler.RefCount(), 1 + 4 * 20000);
}

TEST(DocHostUIHandler, PageLooksPartOfTheWindow) {
    CDocHostUIHandler handler;
    DOCHOSTUIINFO info{};
    // Preset to 999 to show that the handler writes the structure's real size: 12 bytes of DWORDs
    // plus two pointers, which gives 20 on 32-bit and 32 on 64-bit once padding is counted.
    info.cbSize = 999;
    info.dwFlags = DOCHOSTUIFLAG_SCROLL_NO | DOCHOSTUIFLAG_FLAT_SCROLLBAR;
    info.dwDoubleClick = DOCHOSTUIDBLCLK_SHOWCODE;
    EXPECT_EQ(handler.GetHostInfo(&info), S_OK);
#ifdef _WIN64
    EXPECT_EQ(info.cbSize, 32u);
#else
    EXPECT_EQ(info.cbSize, 20u);
#endif
    // The caller's flags are kept, and the flag 4 is added to them.
    EXPECT_EQ(info.dwFlags, static_cast<DWORD>(DOCHOSTUIFLAG_SCROLL_NO | DOCHOSTUIFLAG_FLAT_SCROLLBAR | 4));
    // The caller's double-click choice is replaced with the default.
    EXPECT_EQ(info.dwDoubleClick, static_cast<DWORD>(DOCHOSTUIDBLCLK_DEFAULT));
    EXPECT_EQ(info.pchHostCss, nullptr);
    EXPECT_EQ(info.pchHostNS, nullptr);

    // The menu is claimed and none shown; no browser menus or tool bars; keys go to the page.
    POINT pt{10, 10};
    EXPECT_EQ(handler.ShowContextMenu(CONTEXT_MENU_DEFAULT, &pt, nullptr, nullptr), S_OK);
    EXPECT_EQ(handler.ShowUI(DOCHOSTUITYPE_BROWSE, nullptr, nullptr, nullptr, nullptr), S_OK);
    MSG msg{nullptr, WM_KEYDOWN, VK_F5, 0, 0, {}};
    EXPECT_EQ(handler.TranslateAccelerator(&msg, nullptr, 0), S_FALSE);
    EXPECT_EQ(handler.HideUI(), S_OK);
    EXPECT_EQ(handler.UpdateUI(), S_OK);
    EXPECT_EQ(handler.EnableModeless(TRUE), S_OK);
    EXPECT_EQ(handler.OnDocWindowActivate(TRUE), S_OK);
    EXPECT_EQ(handler.OnFrameWindowActivate(FALSE), S_OK);
    EXPECT_EQ(handler.ResizeBorder(nullptr, nullptr, TRUE), S_OK);

    // Every S_OK answer fills its out-parameter, whatever the caller left in it: no key
    // path, the address unchanged in memory the caller frees, the given objects back.
    LPOLESTR key = const_cast<LPOLESTR>(kCallerText);
    EXPECT_EQ(handler.GetOptionKeyPath(&key, 0), S_OK);
    EXPECT_EQ(key, nullptr);
    LPWSTR url_out = const_cast<LPWSTR>(kCallerText);
    // The address has a query, a fragment and a non-ASCII character, and all of them must come
    // back unchanged.
    wchar_t url_in[] = L"http://127.0.0.1:9/a?b=\u6e38#c";
    EXPECT_EQ(handler.TranslateUrl(0, url_in, &url_out), S_OK);
    ASSERT_NE(url_out, nullptr);
    ASSERT_NE(url_out, kCallerText);
    EXPECT_EQ(std::wstring(url_out), std::wstring(url_in));
    ::CoTaskMemFree(url_out);
    // A marker pointer, so the test can see the handler reset it to null.
    IDropTarget* drop = reinterpret_cast<IDropTarget*>(0x5A5A);
    EXPECT_EQ(handler.GetDropTarget(nullptr, &drop), S_OK);
    EXPECT_EQ(drop, nullptr);
    IDataObject* data = reinterpret_cast<IDataObject*>(0x5A5A);
    EXPECT_EQ(handler.FilterDataObject(nullptr, &data), S_OK);
    EXPECT_EQ(data, nullptr);
    // Null out-parameters are not written through.
    EXPECT_EQ(handler.GetOptionKeyPath(nullptr, 0), S_OK);
    EXPECT_EQ(handler.TranslateUrl(0, url_in, nullptr), S_OK);
    EXPECT_EQ(handler.GetDropTarget(nullptr, nullptr), S_OK);
    EXPECT_EQ(handler.FilterDataObject(nullptr, nullptr), S_OK);
}

TEST(DocHostUIHandler, ExternalIsTheBridgeWithoutAReference) {
    CDocHostUIHandler handler;
    IDispatch* external = nullptr;
    EXPECT_EQ(handler.GetExternal(&external), S_OK);
    EXPECT_EQ(external, static_cast<IDispatch*>(&handler.Bridge()));
    // Handing out the bridge left the handler's own count at 0.
    EXPECT_EQ(handler.RefCount(), 0);
    EXPECT_EQ(handler.GetExternal(nullptr), E_POINTER);
}
