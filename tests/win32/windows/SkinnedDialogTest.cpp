// The two-window skinned dialog on real layered windows: the background's surface read back
// from the screen, the controls window's colour key, size and position following, dragging.
#include "win32/windows/CImgWnd.h"
#include "win32/windows/CTranslucentDialog.h"

#include "../support/SkinImages.h"
#include "../support/UiDriver.h"
#include "resource.h"
#include "win32/controls/CxSkinButton.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

using namespace uitest;

constexpr int kW = 160;
constexpr int kH = 120;
constexpr COLORREF kBackdrop = RGB(255, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kFace = RGB(40, 40, 200);

// Left half opaque red; right top quarter blue at alpha 128; right bottom quarter fully
// transparent.
uint32_t TestImage(int x, int y) {
    if (x < kW / 2) return 0xFFFF0000u;
    if (y < kH / 2) return 0x800000FFu;
    return 0x00000000u;
}

// A window of one colour under everything the test shows. One pixel short of the screen:
// Wine confines the cursor to an active window that covers the whole screen.
class Backdrop : public CWnd {
public:
    Backdrop() {
        const RECT r{0, 0, ::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN)};
        CreateEx(0, nullptr, "backdrop", WS_POPUP | WS_VISIBLE, r, nullptr, 0);
    }
    ~Backdrop() override { DestroyWindow(); }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_ERASEBKGND) {
            RECT r;
            GetClientRect(&r);
            GdiBrush b(::CreateSolidBrush(kBackdrop));
            ::FillRect(reinterpret_cast<HDC>(wp), &r, b);
            return TRUE;
        }
        return CWnd::WindowProc(msg, wp, lp);
    }
};

// The pair on the login template, with its one button skinned and placed over the opaque
// half, and the browser placeholder out of the way.
class TestPair : public CImgWnd {
public:
    explicit TestPair(const std::wstring& image) : CImgWnd(image.c_str(), IDD_LOGIN) {}
    // The image decoded, and its surface filled, on a worker, as the login window has it.
    TestPair(const std::wstring& image, bool) : CImgWnd(std::make_unique<BackgroundDecoder>(image), IDD_LOGIN) {}
    CxSkinButton button;
    std::string face;
    int clicks = 0;
    static constexpr RECT kButton{20, 70, 44, 94};

protected:
    void DoDataExchange() override { DDX_Control(this, IDC_LOGIN_CLOSE, button); }
    BOOL OnInitDialog() override {
        CImgWnd::OnInitDialog();
        ::ShowWindow(GetDlgItem(IDC_LOGIN_BROWSER), SW_HIDE);
        ::ShowWindow(GetDlgItem(IDC_LOGIN_MINIMIZE), SW_HIDE);
        button.MoveWindow(kButton.left, kButton.top, kButton.right - kButton.left, kButton.bottom - kButton.top);
        button.SetSkinImages(face.c_str(), nullptr, nullptr);
        return TRUE;
    }
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_COMMAND && LOWORD(wp) == IDC_LOGIN_CLOSE && HIWORD(wp) == BN_CLICKED) ++clicks;
        return CImgWnd::WindowProc(msg, wp, lp);
    }
};

RECT WindowRectOf(HWND h) {
    RECT r{};
    ::GetWindowRect(h, &r);
    return r;
}

class SkinnedDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        MouseMoveTo(2, 2);
        ASSERT_TRUE(WritePng(Wide(dir.File("bg.png")), kW, kH, TestImage));
        // The button face: left half the key colour, right half a plain colour.
        ASSERT_TRUE(WriteSolidBmp(dir.File("face.bmp"), 24, 24, kFace));
        ASSERT_TRUE(WriteSolidBmp(dir.File("key.bmp"), 12, 24, RGB(0, 255, 0)));
        backdrop = std::make_unique<Backdrop>();
        // On screen before anything is laid over it: the transparent parts show it.
        ASSERT_TRUE(Await("the backdrop on screen", [] { return ScreenPixel(40, 40) == kBackdrop; }));
    }
    void TearDown() override {
        MouseMoveTo(2, 2);
        pair.reset();
        backdrop.reset();
        Pump();
    }
    // Creates the pair the way its modal loop does, and shows it once idle.
    void Open(const std::string& image_file, bool on_worker = false) {
        pair = on_worker ? std::make_unique<TestPair>(Wide(dir.File(image_file)), true)
                         : std::make_unique<TestPair>(Wide(dir.File(image_file)));
        pair->face = dir.File("face.bmp");
        ASSERT_TRUE(pair->Background()->Create(IDD_LOGIN));
        pair->Background()->ShowWindow(SW_SHOWNORMAL);
        ASSERT_TRUE(Drain());  // what showing it posted (the pair passing activation on)
    }
    HWND Bg() const { return pair->Background()->m_hWnd; }
    HWND Controls() const { return pair->m_hWnd; }
    // Waits for the screen to show `want` at the background's (x, y).
    COLORREF WaitBgPixel(int x, int y, COLORREF want) {
        COLORREF got = CLR_INVALID;
        PumpUntil(
            [&] {
                const RECT b = WindowRectOf(Bg());
                got = ScreenPixel(b.left + x, b.top + y);
                return got == want;
            },
            15000);
        return got;
    }

    GdiplusSession gdiplus;
    TempDir dir;
    std::unique_ptr<Backdrop> backdrop;
    std::unique_ptr<TestPair> pair;
};

TEST_F(SkinnedDialogTest, BackgroundTakesTheImageSizeCentredAndTheControlsWindowCoversIt) {
    Open("bg.png");
    ASSERT_NE(Bg(), nullptr);
    ASSERT_NE(Controls(), nullptr);
    const RECT b = WindowRectOf(Bg());
    EXPECT_EQ(b.right - b.left, kW);
    EXPECT_EQ(b.bottom - b.top, kH);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    ::GetMonitorInfoA(::MonitorFromWindow(Bg(), MONITOR_DEFAULTTOPRIMARY), &mi);
    EXPECT_EQ(b.left, (mi.rcWork.left + mi.rcWork.right) / 2 - kW / 2);
    EXPECT_EQ(b.top, (mi.rcWork.top + mi.rcWork.bottom) / 2 - kH / 2);
    EXPECT_TRUE(SameRect(WindowRectOf(Controls()), b));

    // Styles: the background is a frameless layered pop-up and owns the colour-keyed window.
    EXPECT_EQ(static_cast<DWORD>(::GetWindowLongA(Bg(), GWL_EXSTYLE)) & ~WS_EX_CONTROLPARENT,
              static_cast<DWORD>(WS_EX_LAYERED));
    EXPECT_EQ(::GetWindowLongA(Bg(), GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_NE(::GetWindowLongA(Bg(), GWL_STYLE) & WS_POPUP, 0);
    EXPECT_EQ(::GetWindow(Controls(), GW_OWNER), Bg());
    COLORREF key = 0;
    BYTE alpha = 0xFF;
    DWORD flags = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(Controls(), &key, &alpha, &flags));
    EXPECT_EQ(key, RGB(0, 255, 0));
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY));
    EXPECT_TRUE(pair->IsWindowVisible());
}

// The image read by the window itself, or decoded with its surface filled on a worker.
class SkinnedDialogScreenTest : public SkinnedDialogTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SkinnedDialogScreenTest, ScreenShowsTheImageWithItsAlphaAndOnlyTheControlsAboveIt) {
    Open("bg.png", GetParam());
    const RECT b = WindowRectOf(Bg());
    // Opaque: the image itself, seen through the controls window's key colour.
    EXPECT_EQ(WaitBgPixel(10, 10, kRed), kRed);
    EXPECT_EQ(WaitBgPixel(70, 110, kRed), kRed);
    // Fully transparent: whatever lies below.
    EXPECT_EQ(WaitBgPixel(kW - 10, kH - 10, kBackdrop), kBackdrop);
    EXPECT_EQ(ScreenPixel(b.left - 3, b.top + 10), kBackdrop);
    // Half alpha: premultiplied blue, blended with the backdrop where the display composes
    // (equal red and green, the backdrop's share) or shown as it is where it does not.
    const COLORREF half = ScreenPixel(b.left + kW - 10, b.top + 10);
    EXPECT_NEAR(GetBValue(half), 128, 3);
    EXPECT_EQ(GetRValue(half), GetGValue(half));
    EXPECT_NE(half, kBackdrop);

    // The skin button shows above the image.
    const int bx = TestPair::kButton.left, by = TestPair::kButton.top;
    EXPECT_EQ(WaitBgPixel(bx + 18, by + 12, kFace), kFace);
    // A control pixel of exactly the key colour is invisible: the image shows through it.
    pair->button.SetSkinImages(dir.File("key.bmp").c_str(), nullptr, nullptr);
    pair->button.Invalidate();
    EXPECT_EQ(WaitBgPixel(bx + 4, by + 12, kRed), kRed);
}

INSTANTIATE_TEST_SUITE_P(Image, SkinnedDialogScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "DecodedOnAWorker" : "ReadByTheWindow");
                         });

TEST_F(SkinnedDialogTest, ControlsWindowFollowsMovesMinimiseAndRestore) {
    Open("bg.png");
    struct Move {
        int x, y;
    };
    for (const Move& m : {Move{100, 200}, Move{-40, 30}, Move{700, 500}}) {
        SCOPED_TRACE(m.x);
        pair->Background()->SetWindowPos(nullptr, m.x, m.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(Drain());
        const RECT b = WindowRectOf(Bg());
        EXPECT_EQ(b.left, m.x);
        EXPECT_EQ(b.top, m.y);
        EXPECT_TRUE(SameRect(WindowRectOf(Controls()), b));
    }

    pair->Background()->ShowWindow(SW_MINIMIZE);
    EXPECT_TRUE(PumpUntil([&] { return !pair->IsWindowVisible(); }));
    pair->Background()->ShowWindow(SW_RESTORE);
    EXPECT_TRUE(PumpUntil([&] { return pair->IsWindowVisible() != FALSE; }));
    EXPECT_TRUE(SameRect(WindowRectOf(Controls()), WindowRectOf(Bg())));

    // Hiding the background leaves the controls window as it is.
    pair->Background()->ShowWindow(SW_HIDE);
    ASSERT_TRUE(Drain());
    EXPECT_FALSE(pair->Background()->IsWindowVisible());
    EXPECT_TRUE(pair->IsWindowVisible());
}

TEST_F(SkinnedDialogTest, PressBetweenControlsDragsBothWindowsButAPressOnAControlDoesNot) {
    Open("bg.png");
    const RECT before = WindowRectOf(Bg());
    // Over the opaque half, where the controls window shows only its key colour. Pressed only
    // once the display shows the image there: until then the controls window's key colour may
    // not let the press through to the background yet.
    ASSERT_EQ(WaitBgPixel(40, 20, kRed), kRed);
    // On a very busy machine the display now and then loses a whole gesture (nothing moves at
    // all); it is then made again. A gesture that arrives must move both windows exactly.
    RECT start = before, after = before;
    for (int attempt = 0; attempt < 3 && SameRect(after, start); ++attempt) {
        start = WindowRectOf(Bg());
        const POINT from{start.left + 40, start.top + 20};
        ASSERT_EQ(XDrag(from, POINT{from.x + 50, from.y + 30}), 0);
        PumpUntil([&] { return !SameRect(WindowRectOf(Bg()), start); }, 5000);
        after = WindowRectOf(Bg());
    }
    EXPECT_EQ(after.left - start.left, 50);
    EXPECT_EQ(after.top - start.top, 30);
    EXPECT_TRUE(SameRect(WindowRectOf(Controls()), after));
    EXPECT_EQ(pair->clicks, 0);

    const POINT on_button{after.left + TestPair::kButton.left + 12, after.top + TestPair::kButton.top + 12};
    ASSERT_EQ(WaitBgPixel(TestPair::kButton.left + 12, TestPair::kButton.top + 12, kFace), kFace);
    ASSERT_EQ(XDrag(on_button, on_button), 0);
    PumpUntil([&] { return pair->clicks > 0; });
    EXPECT_EQ(pair->clicks, 1);
    EXPECT_TRUE(SameRect(WindowRectOf(Bg()), after));
}

TEST_F(SkinnedDialogTest, WindowIconComesFromDataMainIcoInTheCurrentFolder) {
    char saved[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, saved);
    ASSERT_TRUE(::CreateDirectoryA(dir.File("data").c_str(), nullptr));
    ASSERT_TRUE(::CopyFileA((std::string(GS_SOURCE_DIR) + "\\demo\\install\\data\\main.ico").c_str(),
                            dir.File("data\\main.ico").c_str(), FALSE));
    ASSERT_TRUE(::SetCurrentDirectoryA(dir.Path().c_str()));
    Open("bg.png");
    ::SetCurrentDirectoryA(saved);
    EXPECT_NE(::SendMessageA(Bg(), WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_EQ(::SendMessageA(Bg(), WM_GETICON, ICON_BIG, 0), ::SendMessageA(Bg(), WM_GETICON, ICON_SMALL, 0));
}

TEST_F(SkinnedDialogTest, MissingOrUndecodableImageLeavesAWorkingWindowWithNoBackground) {
    FILE* f = std::fopen(dir.File("garbage.png").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("\x89PNG\r\n\x1a\n but nothing after the signature", f);
    std::fclose(f);
    for (const char* file : {"missing.png", "garbage.png"}) {
        SCOPED_TRACE(file);
        Open(file);
        EXPECT_EQ(pair->Background()->ImageSize().cx, 0);
        const RECT b = WindowRectOf(Bg());
        const RECT c = WindowRectOf(Controls());
        EXPECT_GT(c.right - c.left, kW);  // the template's size, not an image's
        EXPECT_TRUE(SameRect(c, b));
        // Between the controls, the key colour shows what lies below: nothing of the background.
        EXPECT_EQ(WaitBgPixel(5, 5, kBackdrop), kBackdrop);
        EXPECT_TRUE(pair->IsWindowVisible());
        // Its controls still work.
        const POINT on_button{b.left + TestPair::kButton.left + 12, b.top + TestPair::kButton.top + 12};
        ASSERT_EQ(WaitBgPixel(TestPair::kButton.left + 12, TestPair::kButton.top + 12, kFace), kFace);
        ASSERT_EQ(XDrag(on_button, on_button), 0);
        PumpUntil([&] { return pair->clicks > 0; });
        EXPECT_EQ(pair->clicks, 1);
        pair.reset();
        Pump();
    }
}

}  // namespace
