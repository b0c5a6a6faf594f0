// The skin button on a real dialog: faces read back from the screen while a real mouse
// moves, presses and releases; clicks; tool tip; check and radio rules.
#include "win32/controls/CxSkinButton.h"

#include "ControlHost.h"
#include "resource.h"
#include "../support/UiDriver.h"
#include "win32/framework/CDialog.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <memory>

namespace {

using namespace uitest;

constexpr COLORREF kDialogColour = RGB(255, 0, 255);
constexpr COLORREF kNormal = RGB(200, 30, 30);
constexpr COLORREF kDown = RGB(30, 30, 200);
constexpr COLORREF kOver = RGB(250, 200, 0);
constexpr int kFace = 24;

// The login template as a plain modeless host for one skin button (the close button's slot).
class ButtonHost : public CDialog {
public:
    ButtonHost() : CDialog(IDD_LOGIN), m_brush(::CreateSolidBrush(kDialogColour)) {}
    CxSkinButton button;
    int clicks = 0;

    bool Open() {
        if (!Create(IDD_LOGIN)) return false;
        ::ShowWindow(GetDlgItem(IDC_LOGIN_BROWSER), SW_HIDE);
        ::ShowWindow(GetDlgItem(IDC_LOGIN_MINIMIZE), SW_HIDE);
        SetWindowPos(nullptr, 100, 100, 300, 200, SWP_NOZORDER);
        button.MoveWindow(40, 40, kFace, kFace, TRUE);
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        return true;
    }
    // Screen point at the button's client (x, y).
    POINT ButtonPoint(int x = kFace / 2, int y = kFace / 2) const {
        POINT p{x, y};
        ::ClientToScreen(button.m_hWnd, &p);
        return p;
    }
    COLORREF Face() const { return ClientPixel(button.m_hWnd, kFace / 2, kFace / 2); }

protected:
    void DoDataExchange() override { DDX_Control(this, IDC_LOGIN_CLOSE, button); }
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_CTLCOLORDLG) return reinterpret_cast<LRESULT>(m_brush.Get());
        if (msg == WM_COMMAND && LOWORD(wp) == IDC_LOGIN_CLOSE && HIWORD(wp) == BN_CLICKED) {
            ++clicks;
            return 0;
        }
        return CDialog::WindowProc(msg, wp, lp);
    }

private:
    GdiBrush m_brush;
};

class SkinButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WriteSolidBmp(dir.File("n.bmp"), kFace, kFace, kNormal));
        ASSERT_TRUE(WriteSolidBmp(dir.File("d.bmp"), kFace, kFace, kDown));
        ASSERT_TRUE(WriteSolidBmp(dir.File("o.bmp"), kFace, kFace, kOver));
        MouseMoveTo(5, 5);  // away from every window of the test
        host = std::make_unique<ButtonHost>();
        ASSERT_TRUE(host->Open());
    }
    void TearDown() override {
        MouseMoveTo(5, 5);
        host.reset();
        Pump();
    }
    void Skin(const char* normal, const char* down, const char* over) {
        const std::string n = normal ? dir.File(normal) : "", d = down ? dir.File(down) : "",
                          o = over ? dir.File(over) : "";
        host->button.SetSkinImages(normal ? n.c_str() : nullptr, down ? d.c_str() : nullptr,
                                   over ? o.c_str() : nullptr);
        host->button.Invalidate();
        host->button.UpdateWindow();  // painted with the new faces before the test goes on
    }
    COLORREF WaitFace(COLORREF want) { return WaitClientPixel(host->button.m_hWnd, kFace / 2, kFace / 2, want); }
    void MoveOverButton(int dx = 0) {
        const POINT p = host->ButtonPoint(kFace / 2 + dx);
        MouseMoveTo(p.x, p.y);
    }
    void MoveOffButton() {
        const POINT p = host->ButtonPoint(kFace + 30, kFace + 30);
        MouseMoveTo(p.x, p.y);
    }

    TempDir dir;
    std::unique_ptr<ButtonHost> host;
};

TEST_F(SkinButtonTest, BindingMakesAnOwnerDrawnPushButton) {
    EXPECT_EQ(host->button.GetStyle() & 0x0F, static_cast<DWORD>(BS_OWNERDRAW));
    EXPECT_EQ(host->button.Kind(), gs::ButtonKind::Push);
    // A push button never holds a check.
    host->button.SetCheck(1);
    EXPECT_EQ(host->button.GetCheck(), 0);
}

TEST_F(SkinButtonTest, FacesFollowTheMouseThroughHoverPressDragAndRelease) {
    Skin("n.bmp", "d.bmp", "o.bmp");
    EXPECT_EQ(WaitFace(kNormal), kNormal);

    MoveOverButton();
    EXPECT_TRUE(PumpUntil([&] { return host->button.Hover(); }));
    EXPECT_EQ(WaitFace(kOver), kOver);

    MouseDown();
    EXPECT_TRUE(host->button.Pressed());
    EXPECT_FALSE(host->button.Hover());  // the press cancels hover tracking
    EXPECT_EQ(WaitFace(kDown), kDown);

    MoveOffButton();  // dragging off the held button raises it
    EXPECT_EQ(WaitFace(kNormal), kNormal);
    MoveOverButton();  // and dragging back presses it again
    EXPECT_EQ(WaitFace(kDown), kDown);

    MouseUp();
    EXPECT_EQ(host->clicks, 1);
    EXPECT_FALSE(host->button.Pressed());
    // The press cancelled hover; a move over the button arms it again.
    MoveOverButton(1);
    EXPECT_TRUE(PumpUntil([&] { return host->button.Hover(); }));
    EXPECT_EQ(WaitFace(kOver), kOver);

    MoveOffButton();  // leaving ends hover
    EXPECT_TRUE(PumpUntil([&] { return !host->button.Hover(); }));
    EXPECT_EQ(WaitFace(kNormal), kNormal);
}

TEST_F(SkinButtonTest, ReleaseOffTheButtonIsNoClick) {
    Skin("n.bmp", "d.bmp", "o.bmp");
    MoveOverButton();
    MouseDown();
    MoveOffButton();
    MouseUp();
    EXPECT_EQ(host->clicks, 0);
    EXPECT_FALSE(host->button.Pressed());
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(WaitFace(kNormal), kNormal);
}

TEST_F(SkinButtonTest, DoubleClickIsASecondPress) {
    Skin("n.bmp", "d.bmp", "o.bmp");
    MoveOverButton();
    MouseDown();
    MouseUp();
    MouseDown();  // within the double-click time: arrives as a double click
    MouseUp();
    EXPECT_EQ(host->clicks, 2);
}

// A button without a frame skips the default non-client paint (there is nothing to draw);
// one given a border still has it drawn by the default, around its face.
TEST_F(SkinButtonTest, ABorderIsStillDrawnAroundTheFace) {
    Skin("n.bmp", "d.bmp", "o.bmp");
    const COLORREF frame = ::GetSysColor(COLOR_WINDOWFRAME);
    ASSERT_NE(frame, kNormal);
    struct Case {
        const char* name;
        bool border;
        COLORREF corner;  // the window's top-left pixel, frame included
    };
    for (const Case& c : {Case{"no frame", false, kNormal}, Case{"a border", true, frame}}) {
        SCOPED_TRACE(c.name);
        if (c.border) host->button.ModifyStyle(0, WS_BORDER, SWP_FRAMECHANGED);
        EXPECT_EQ(host->button.HasNoFrame(), !c.border);
        host->button.Invalidate();
        COLORREF corner = CLR_INVALID;
        PumpUntil(
            [&] {
                HDC dc = ::GetWindowDC(host->button.m_hWnd);
                corner = ::GetPixel(dc, 0, 0);
                ::ReleaseDC(host->button.m_hWnd, dc);
                return corner == c.corner;
            },
            5000);
        EXPECT_EQ(corner, c.corner);
        EXPECT_EQ(WaitFace(kNormal), kNormal);
    }
}

TEST_F(SkinButtonTest, MissingImagesFallBackToTheFaceColour) {
    const COLORREF face_colour = ::GetSysColor(COLOR_BTNFACE);
    ASSERT_NE(face_colour, kDialogColour);
    struct Case {
        const char* name;
        const char *normal, *down, *over;
        COLORREF rest, hover, pressed;
    };
    const Case cases[] = {
        {"no down image", "n.bmp", nullptr, "o.bmp", kNormal, kOver, face_colour},
        {"no over image", "n.bmp", "d.bmp", nullptr, kNormal, kNormal, kDown},
        {"normal missing: over is ignored", "missing.bmp", "d.bmp", "o.bmp", face_colour, face_colour, kDown},
        {"no images at all", nullptr, nullptr, nullptr, face_colour, face_colour, face_colour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveOffButton();
        Skin(c.normal, c.down, c.over);
        EXPECT_EQ(WaitFace(c.rest), c.rest);
        MoveOverButton();
        EXPECT_EQ(WaitFace(c.hover), c.hover);
        MouseDown();
        EXPECT_EQ(WaitFace(c.pressed), c.pressed);
        MouseUp();
    }
}

TEST_F(SkinButtonTest, DisabledButtonShowsTheFaceColourAndTakesNoClick) {
    Skin("n.bmp", "d.bmp", "o.bmp");
    host->button.EnableWindow(FALSE);
    const COLORREF face_colour = ::GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(WaitFace(face_colour), face_colour);
    MoveOverButton();
    MouseDown();
    MouseUp();
    EXPECT_EQ(host->clicks, 0);
    EXPECT_EQ(WaitFace(face_colour), face_colour);
    host->button.EnableWindow(TRUE);
    MoveOffButton();
    EXPECT_EQ(WaitFace(kNormal), kNormal);
}

TEST_F(SkinButtonTest, LosingFocusWhileHeldReleasesTheCapture) {
    Skin("n.bmp", "d.bmp", "o.bmp");
    MoveOverButton();
    MouseDown();
    ASSERT_EQ(::GetCapture(), host->button.m_hWnd);
    ::SetFocus(host->m_hWnd);
    ASSERT_TRUE(Drain());
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_FALSE(host->button.Pressed());
    MouseUp();
    EXPECT_EQ(host->clicks, 0);
}

TEST_F(SkinButtonTest, TipTextIsOneToolWhoseTextIsReplaced) {
    CxSkinButton& b = host->button;
    b.SetTipText("\xB9\xD8\xB1\xD5");  // "close" in code page 936
    b.SetTipText("minimise");
    // No tip window until the pointer comes: the button alone costs no extra window.
    EXPECT_EQ(b.Tip().m_hWnd, nullptr);
    EXPECT_EQ(b.TipText(), "minimise");
    // The tip follows the mouse: relayed moves over the button make it, with the last text.
    MoveOverButton();
    EXPECT_TRUE(PumpUntil([&] { return b.Tip().m_hWnd && b.Tip().IsWindowVisible() != FALSE; }));
    EXPECT_EQ(b.Tip().GetToolCount(), 1);
    EXPECT_EQ(b.Tip().GetText(&b), "minimise");
    // Once it exists, a new text replaces the one tool's text.
    b.SetTipText("\xB9\xD8\xB1\xD5");
    EXPECT_EQ(b.Tip().GetToolCount(), 1);
    EXPECT_EQ(b.Tip().GetText(&b), "\xB9\xD8\xB1\xD5");
}

TEST_F(SkinButtonTest, AButtonWithoutTipTextMakesNoTipWindow) {
    MoveOverButton();
    CxSkinButton& b = host->button;
    EXPECT_TRUE(PumpUntil([&] { return b.Hover(); }));
    EXPECT_EQ(b.Tip().m_hWnd, nullptr);
}

TEST_F(SkinButtonTest, TheSpaceBarPressesAndReleasingItClicks) {
    Skin("n.bmp", "d.bmp", "o.bmp");
    CxSkinButton& b = host->button;
    EXPECT_EQ(WaitFace(kNormal), kNormal);
    b.SendMessage(WM_KEYDOWN, VK_SPACE, 0x00390001);
    EXPECT_EQ(WaitFace(kDown), kDown) << "held down, the button shows its pressed face";
    EXPECT_EQ(host->clicks, 0);
    b.SendMessage(WM_KEYUP, VK_SPACE, 0xC0390001);
    EXPECT_EQ(host->clicks, 1);
    EXPECT_EQ(WaitFace(kNormal), kNormal);
    EXPECT_EQ(::GetCapture(), nullptr);
    // Other keys do nothing.
    b.SendMessage(WM_KEYDOWN, 'A', 0x001E0001);
    b.SendMessage(WM_KEYUP, 'A', 0xC01E0001);
    EXPECT_EQ(host->clicks, 1);
    EXPECT_EQ(b.GetCheck(), 0) << "a push button never holds a check";
}

// The caption as drawn: inset by 2 on the left and right (a caption too long for the button
// is cut there), moved by (1, 1) while pressed, embossed when disabled (highlight where the
// caption belongs, grey text 1 up and 1 left over it). Each case is compared with the same
// caption drawn here into the rectangle written in the case, in the button's own font.
TEST_F(SkinButtonTest, CaptionIsInsetMovesWhenPressedAndIsEmbossedWhenDisabled) {
    constexpr int kWide = 60;
    ASSERT_TRUE(WriteSolidBmp(dir.File("nw.bmp"), kWide, kFace, kNormal));
    ASSERT_TRUE(WriteSolidBmp(dir.File("dw.bmp"), kWide, kFace, kDown));
    ASSERT_TRUE(WriteSolidBmp(dir.File("ow.bmp"), kWide, kFace, kOver));
    Skin("nw.bmp", "dw.bmp", "ow.bmp");
    CxSkinButton& b = host->button;
    b.MoveWindow(40, 40, kWide, kFace, TRUE);
    const COLORREF face_colour = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF text_colour = ::GetSysColor(COLOR_BTNTEXT);
    const COLORREF highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF grey = ::GetSysColor(COLOR_GRAYTEXT);
    const HFONT font = reinterpret_cast<HFONT>(b.SendMessage(WM_GETFONT));

    enum class State { Rest, Pressed, Disabled };
    struct Case {
        const char* name;
        const char* text;
        State state;
        RECT rect;  // where the caption goes, in the button's client coordinates
    };
    const Case cases[] = {
        {"short caption at rest", "Ab", State::Rest, {2, 0, kWide - 2, kFace}},
        {"long caption cut at the insets", "WWWWWWWWWWWWWWWWWWWW", State::Rest, {2, 0, kWide - 2, kFace}},
        {"pressed: moved by one", "Ab", State::Pressed, {3, 1, kWide - 1, kFace + 1}},
        {"pressed long caption", "WWWWWWWWWWWWWWWWWWWW", State::Pressed, {3, 1, kWide - 1, kFace + 1}},
        {"disabled: embossed", "Ab", State::Disabled, {2, 0, kWide - 2, kFace}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.SetWindowText(c.text);
        MoveOffButton();
        b.EnableWindow(c.state != State::Disabled);
        const COLORREF face = c.state == State::Pressed ? kDown : c.state == State::Disabled ? face_colour : kNormal;
        if (c.state == State::Pressed) {
            MoveOverButton();
            MouseDown();
        }
        b.Invalidate();
        // The corner: no caption ever reaches it.
        EXPECT_EQ(WaitClientPixel(b.m_hWnd, 0, 0, face), face);

        // The expected picture: the face, then the caption where the case says.
        gstest::Canvas want(kWide, kFace);
        want.Fill(face);
        HGDIOBJ old_font = font ? ::SelectObject(want.Dc(), font) : nullptr;
        ::SetBkMode(want.Dc(), TRANSPARENT);
        RECT r = c.rect;
        const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        if (c.state == State::Disabled) {
            ::SetTextColor(want.Dc(), highlight);
            ::DrawTextA(want.Dc(), c.text, -1, &r, format);
            ::OffsetRect(&r, -1, -1);
            ::SetTextColor(want.Dc(), grey);
        } else {
            ::SetTextColor(want.Dc(), text_colour);
        }
        ::DrawTextA(want.Dc(), c.text, -1, &r, format);
        if (old_font) ::SelectObject(want.Dc(), old_font);
        const gstest::Capture expected = want.Pixels();
        ASSERT_GT(expected.CountOther(face), 0) << "the caption draws nothing here";

        bool same = false;
        PumpUntil([&] { return same = (gstest::Capture(b.m_hWnd, RECT{0, 0, kWide, kFace}) == expected); }, 5000);
        const gstest::Capture got(b.m_hWnd, RECT{0, 0, kWide, kFace});
        EXPECT_TRUE(same) << "caption ink at " << got.InkBox(face).left << "," << got.InkBox(face).top << ","
                          << got.InkBox(face).right << "," << got.InkBox(face).bottom << ", wanted at "
                          << expected.InkBox(face).left << "," << expected.InkBox(face).top << ","
                          << expected.InkBox(face).right << "," << expected.InkBox(face).bottom;
        // Nothing of the caption outside the insets, whatever its length.
        const int left_edge = c.state == State::Pressed ? 3 : c.state == State::Disabled ? 1 : 2;
        EXPECT_EQ(got.CountOther(face, 0, 0, left_edge, kFace), 0);
        if (c.state == State::Pressed) MouseUp();
    }
    b.EnableWindow(TRUE);
}

TEST(SkinButtonKinds, TheSpaceBarTogglesACheckButtonOnce) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "check", WS_POPUP | WS_VISIBLE, RECT{600, 300, 700, 360}, nullptr, 0));
    CxSkinButton check;
    HWND h = ::CreateWindowExA(0, "Button", "", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 10, 20, 20, parent.m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(300)), nullptr, nullptr);
    ASSERT_TRUE(check.SubclassWindow(h));
    ASSERT_EQ(check.Kind(), gs::ButtonKind::Check);
    for (const bool want : {true, false, true}) {
        check.SendMessage(WM_KEYDOWN, VK_SPACE, 0x00390001);
        check.SendMessage(WM_KEYUP, VK_SPACE, 0xC0390001);
        Pump();
        EXPECT_EQ(check.Checked(), want);
        EXPECT_EQ(check.GetCheck(), want ? 1 : 0);
    }
    check.DestroyWindow();
    parent.DestroyWindow();
}

TEST(SkinButtonKinds, RadiosOfAGroupUncheckEachOther) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "radios", WS_POPUP | WS_VISIBLE, RECT{600, 0, 800, 200}, nullptr, 0));
    CxSkinButton radios[3];
    for (int i = 0; i < 3; ++i) {
        const DWORD style = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0);
        HWND h = ::CreateWindowExA(0, "Button", "", style, 10, 10 + 30 * i, 20, 20, parent.m_hWnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(200 + i)), nullptr, nullptr);
        ASSERT_TRUE(radios[i].SubclassWindow(h));
        EXPECT_EQ(radios[i].Kind(), gs::ButtonKind::Radio);
    }
    radios[0].SetCheck(1);
    Pump();
    radios[1].SetCheck(1);  // posts the uncheck to the other two
    EXPECT_TRUE(radios[0].Checked());
    Pump();
    EXPECT_FALSE(radios[0].Checked());
    EXPECT_TRUE(radios[1].Checked());
    EXPECT_FALSE(radios[2].Checked());
    EXPECT_EQ(radios[1].GetCheck(), 1);
    for (auto& r : radios) r.DestroyWindow();
    parent.DestroyWindow();
}

}  // namespace
