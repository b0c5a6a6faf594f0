#include "win32/browser/SimpleBrowser.h"

#include "resource.h"
#include "win32/windows/CDialog.h"

#include <gtest/gtest.h>
#include <ole2.h>

TEST(SimpleBrowser, ReplacesThePlaceholderWithTheControl) {
    ::OleInitialize(nullptr);
    CDialog dlg(IDD_GAME);
    ASSERT_TRUE(dlg.Create(IDD_GAME));
    SimpleBrowser b;
    ASSERT_TRUE(b.CreateFromControl(0, 24, 500, 300, &dlg, IDC_GAME_BROWSER, "about:blank"));
    EXPECT_NE(b.m_pBrowser, nullptr);
    EXPECT_NE(b.EventSink(), nullptr);
    EXPECT_EQ(dlg.GetDlgItem(IDC_GAME_BROWSER), b.m_hWnd);
    EXPECT_EQ(::GetDlgCtrlID(b.BrowserWindow()), static_cast<int>(SimpleBrowser::kControlId));
    EXPECT_EQ(::GetParent(b.BrowserWindow()), b.m_hWnd);
    dlg.DestroyWindow();
    EXPECT_EQ(b.m_pBrowser, nullptr);
}
