#include "win32/browser/SimpleBrowser.h"

#include "resource.h"
#include "win32/windows/CDialog.h"

#include <gtest/gtest.h>
#include <ole2.h>

TEST(SimpleBrowserSmoke, Creates) {
    ::OleInitialize(nullptr);
    CDialog dlg(IDD_GAME);
    ASSERT_TRUE(dlg.Create(IDD_GAME));
    SimpleBrowser b;
    EXPECT_TRUE(b.CreateFromControl(0, 24, 500, 300, &dlg, IDC_GAME_BROWSER, "about:blank"));
    EXPECT_NE(b.m_pBrowser, nullptr);
    EXPECT_NE(b.EventSink(), nullptr);
    EXPECT_NE(b.BrowserWindow(), nullptr);
    char cls[100] = {};
    ::GetClassNameA(b.BrowserWindow(), cls, 100);
    printf("control class %s id %x parent ok %d\n", cls, ::GetDlgCtrlID(b.BrowserWindow()), ::GetParent(b.BrowserWindow()) == b.m_hWnd);
    MSG msg;
    for (int i = 0; i < 50; ++i) { while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) { ::DispatchMessageA(&msg);} ::Sleep(20);}
    dlg.DestroyWindow();
    EXPECT_EQ(b.m_pBrowser, nullptr);
}
