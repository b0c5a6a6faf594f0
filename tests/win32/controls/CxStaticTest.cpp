// The title label on real windows: what it draws, read back from the window's pixels.
#include "win32/controls/CxStatic.h"

#include "ControlHost.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gstest::Capture;
using gstest::HostWindow;
using gstest::PumpMessages;

constexpr COLORREF kParent = RGB(0, 96, 160);
constexpr COLORREF kBack = RGB(200, 30, 30);
constexpr COLORREF kInk = RGB(255, 255, 0);

// A host window with one label over `r`, bound the way the game window binds its title.
struct LabelFixture {
    explicit LabelFixture(RECT r, const char* text = "", DWORD style = SS_LEFT, DWORD host_style = 0)
        : host(kParent, 320, 200, host_style), area(r) {
        HWND child = host.AddStatic(text, style, WS_EX_TRANSPARENT, r);
        label.SubclassWindow(child);
        label.SetBackgroundColor(kBack);
        label.SetTextColor(kInk);
    }
    Capture Shot() {
        label.Invalidate(TRUE);
        host.UpdateWindow();
        label.UpdateWindow();
        PumpMessages();
        return Capture(host, area);
    }
    HostWindow host;
    CxStatic label;
    RECT area;
};

TEST(CxStatic, BindingMakesTheControlOwnerDrawnAndCopiesItsText) {
    LabelFixture f({10, 10, 80, 28}, "Static", SS_CENTER);
    EXPECT_EQ(f.label.GetStyle() & SS_TYPEMASK, static_cast<DWORD>(SS_OWNERDRAW));
    EXPECT_EQ(f.label.GetLabelText(), "Static");
    // The label's text and the window text go separate ways, except through WM_SETTEXT.
    f.label.SetLabelText("title");
    EXPECT_EQ(f.label.GetWindowText(), "Static");
    f.label.SetWindowText("window");
    EXPECT_EQ(f.label.GetLabelText(), "window");
    f.label.SetLabelText(nullptr);
    EXPECT_EQ(f.label.GetLabelText(), "");
}

TEST(CxStatic, SolidBackgroundAndTextAreDrawn) {
    LabelFixture f({10, 10, 110, 40}, "Hello");
    Capture shot = f.Shot();
    // Corners carry the background colour, the text's first letters carry ink.
    EXPECT_EQ(shot.At(shot.Width() - 1, shot.Height() - 1), kBack);
    EXPECT_EQ(shot.At(shot.Width() - 1, 0), kBack);
    EXPECT_GT(shot.CountOther(kBack), 10);
    const RECT ink = shot.InkBox(kBack);
    EXPECT_LT(ink.left, 5);  // left-aligned from the top
    EXPECT_LT(ink.top, 8);

    f.label.SetLabelText("");
    Capture empty = f.Shot();
    EXPECT_EQ(empty.CountOther(kBack), 0);
}

}  // namespace
