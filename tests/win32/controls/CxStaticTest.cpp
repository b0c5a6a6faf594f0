// The title label on real windows: what it draws, read back from the window's pixels and
// compared with the same text drawn directly with the same font.
#include "win32/controls/CxStatic.h"

#include "ControlHost.h"
#include "../support/UiDriver.h"
#include "win32/framework/GdiObject.h"

#include <gtest/gtest.h>

#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using gstest::Canvas;
using gstest::Capture;
using gstest::HostWindow;
using gstest::PumpMessages;

constexpr COLORREF kParent = RGB(0, 96, 160);
constexpr COLORREF kBack = RGB(200, 30, 30);
constexpr COLORREF kInk = RGB(255, 255, 0);

// "游戏大厅" in code page 936.
const char kChineseTitle[] = "\xD3\xCE\xCF\xB7\xB4\xF3\xCC\xFC";
const wchar_t kChineseTitleW[] = L"\u6E38\u620F\u5927\u5385";

HFONT TestFont() {
    static HFONT font = ::CreateFontA(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                                      CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, "SimSun");
    return font;
}

int LineHeight() {
    Canvas c(1, 1);
    SelectGuard s(c.Dc(), TestFont());
    TEXTMETRICA tm{};
    ::GetTextMetricsA(c.Dc(), &tm);
    return tm.tmHeight;
}

int TextWidth(const std::string& text) {
    Canvas c(1, 1);
    SelectGuard s(c.Dc(), TestFont());
    SIZE size{};
    ::GetTextExtentPoint32A(c.Dc(), text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

RECT Sized(int w, int h) { return RECT{10, 10, 10 + w, 10 + h}; }

// A host window with one label over `r`, bound the way the game window binds its title.
struct LabelFixture {
    explicit LabelFixture(RECT r, const char* text = "", DWORD style = SS_LEFT, DWORD host_style = 0)
        : host(kParent, 320, 200, host_style), area(r) {
        HWND child = host.AddStatic(text, style, WS_EX_TRANSPARENT, r);
        label.SubclassWindow(child);
        label.SetFont(TestFont());
        label.SetBackgroundColor(kBack);
        label.SetTextColor(kInk);
    }
    // What the window shows over the label after every pending paint.
    Capture Shot() {
        host.UpdateWindow();
        label.UpdateWindow();
        PumpMessages();
        return Capture(host, area);
    }
    // As when the window is uncovered: the parent beneath and the label repaint.
    Capture Repainted() {
        host.InvalidateRect(&area, TRUE);
        label.Invalidate(TRUE);
        return Shot();
    }
    HostWindow host;
    CxStatic label;
    RECT area;
};

struct Line {
    std::string text;
    int top;
};

// The picture the label should show: background, then each line drawn with DrawText.
Capture Expected(RECT area, COLORREF back, const std::vector<Line>& lines, UINT flags = 0) {
    const int w = area.right - area.left;
    const int h = area.bottom - area.top;
    Canvas c(w, h);
    c.Fill(back);
    SelectGuard s(c.Dc(), TestFont());
    ::SetBkMode(c.Dc(), TRANSPARENT);
    ::SetTextColor(c.Dc(), kInk);
    for (const Line& line : lines) {
        RECT r{0, line.top, w, h};
        ::DrawTextA(c.Dc(), line.text.data(), static_cast<int>(line.text.size()), &r, flags);
    }
    return c.Pixels();
}

TEST(CxStatic, BindingMakesTheControlOwnerDrawnAndCopiesItsText) {
    LabelFixture f(Sized(70, 18), "Static", SS_CENTER);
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

TEST(CxStatic, DrawsItsTextOverTheSolidBackground) {
    LabelFixture f(Sized(100, 30), "Hello");
    EXPECT_EQ(f.Repainted(), Expected(f.area, kBack, {{"Hello", 0}}));
    EXPECT_GT(f.Shot().CountOther(kBack), 10);  // the text really has ink

    f.label.SetLabelText("");
    Capture empty = f.Repainted();
    EXPECT_EQ(empty.CountOther(kBack), 0);
}

TEST(CxStatic, AlignmentAndVerticalCentringComeFromTheBindingStyle) {
    const int h = LineHeight();
    struct Case {
        DWORD style;
        UINT flags;
        int top;
    } cases[] = {
        {SS_LEFT, 0, 0},
        {SS_CENTER, DT_CENTER, 0},
        {SS_RIGHT, DT_RIGHT, 0},
        {SS_LEFT | SS_CENTERIMAGE, 0, (3 * h - h) / 2},
        {SS_CENTER | SS_CENTERIMAGE, DT_CENTER, (3 * h - h) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        LabelFixture f(Sized(120, 3 * h), "Title", c.style);
        EXPECT_EQ(f.Repainted(), Expected(f.area, kBack, {{"Title", c.top}}, c.flags));
    }
}

TEST(CxStatic, WrapsAtTheLabelWidthAndOnLineBreakPairs) {
    const int h = LineHeight();
    // Wide enough for "Hello w": the space is dropped and "world" goes to the next line.
    const int narrow = TextWidth("Hello w");
    struct Case {
        const char* text;
        int width;
        std::vector<Line> lines;
    } cases[] = {
        {"Hello world", 200, {{"Hello world", 0}}},
        {"Hello world", narrow, {{"Hello", 0}, {"world", h}}},
        {"ab\r\ncd", 200, {{"ab", 0}, {"cd", h}}},
        // A word longer than the label is cut where it stops fitting.
        {"abcdefghijkl", TextWidth("abcdef"), {{"abcdef", 0}, {"ghijkl", h}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LabelFixture f(Sized(c.width, 3 * h), c.text);
        EXPECT_EQ(f.Repainted(), Expected(f.area, kBack, c.lines));
    }
}

TEST(CxStatic, DrawsChineseTextInCodePage936) {
    ASSERT_EQ(::GetACP(), 936u) << "run under LC_ALL=zh_CN.UTF-8";
    LabelFixture f(Sized(120, 20));
    f.label.SetLabelText(kChineseTitle);
    Capture shot = f.Repainted();

    Canvas c(120, 20);
    c.Fill(kBack);
    {
        SelectGuard s(c.Dc(), TestFont());
        ::SetBkMode(c.Dc(), TRANSPARENT);
        ::SetTextColor(c.Dc(), kInk);
        RECT r{0, 0, 120, 20};
        ::DrawTextW(c.Dc(), kChineseTitleW, 4, &r, 0);
    }
    EXPECT_GT(shot.CountOther(kBack), 20);
    EXPECT_EQ(shot, c.Pixels());
}

TEST(CxStatic, WrapsChineseTextBetweenCharactersNeverInsideOne) {
    ASSERT_EQ(::GetACP(), 936u);
    const int h = LineHeight();
    const std::string title = kChineseTitle;
    // Room for a character and a half: one character per line.
    const int width = TextWidth(title.substr(0, 2)) + TextWidth(title.substr(2, 2)) / 2;
    LabelFixture f(Sized(width, 4 * h));
    f.label.SetLabelText(kChineseTitle);
    std::vector<Line> lines;
    for (int i = 0; i < 4; ++i) lines.push_back({title.substr(static_cast<size_t>(2 * i), 2), i * h});
    EXPECT_EQ(f.Repainted(), Expected(f.area, kBack, lines));
}

TEST(CxStatic, BackgroundsSolidTransparentAndGradient) {
    {
        LabelFixture f(Sized(70, 18));
        f.label.SetTransparent(true);
        EXPECT_TRUE(f.label.GetExStyle() & WS_EX_TRANSPARENT);
        EXPECT_EQ(f.Repainted().CountOther(kParent), 0) << "the parent shows through";
        f.label.SetLabelText("Tx");
        EXPECT_EQ(f.Shot(), Expected(f.area, kParent, {{"Tx", 0}}));
    }
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        LabelFixture f(Sized(100, 60));
        ASSERT_TRUE(f.label.HasGradientFunction());
        f.label.SetGradient(mode, RGB(0, 0, 0), RGB(255, 0, 0));
        Capture shot = f.Repainted();
        // Along the gradient's axis red climbs from the start colour to the end colour;
        // across it the colour stays the same.
        const bool across_x = mode == 1;
        const int n = across_x ? shot.Width() : shot.Height();
        int previous = -1;
        for (int i = 0; i < n; ++i) {
            const COLORREF px = across_x ? shot.At(i, 30) : shot.At(50, i);
            EXPECT_GE(GetRValue(px), previous);
            previous = GetRValue(px);
            EXPECT_EQ(GetGValue(px), 0);
        }
        EXPECT_LT(GetRValue(shot.At(0, 0)), 10);
        EXPECT_GT(GetRValue(shot.At(shot.Width() - 1, shot.Height() - 1)), 240);
        if (across_x) {
            EXPECT_EQ(shot.At(10, 0), shot.At(10, 59));
        } else {
            EXPECT_EQ(shot.At(0, 10), shot.At(99, 10));
        }
    }
}

TEST(CxStatic, NewTextOnATransparentLabelLeavesNoTraceOfTheOld) {
    for (DWORD host_style : {DWORD{0}, DWORD{WS_CLIPCHILDREN}}) {
        SCOPED_TRACE(host_style);
        LabelFixture f(Sized(70, 18), "", SS_LEFT, host_style);
        f.label.SetTransparent(true);
        f.label.SetLabelText("WWWWWWWW");
        f.Shot();
        f.label.SetLabelText("i");
        EXPECT_EQ(f.Shot(), Expected(f.area, kParent, {{"i", 0}}));
    }
}

TEST(CxStatic, OverlongTitleAndLabelNarrowerThanOneCharacter) {
    const int h = LineHeight();
    // Several kilobytes, with and without spaces, in the game window's 70 x 18 title box.
    std::string words;
    while (words.size() < 8192) words += "word ";
    std::string solid(8192, 'M');
    std::string chinese;
    while (chinese.size() < 8192) chinese += kChineseTitle;
    for (const std::string* text : {&words, &solid, &chinese}) {
        LabelFixture f(Sized(70, 18));
        f.label.SetLabelText(text->c_str());
        Capture shot = f.Repainted();
        EXPECT_GT(shot.CountOther(kBack), 10);
        // Still alive and drawing what it is told.
        f.label.SetLabelText("ok");
        EXPECT_EQ(f.Shot(), Expected(f.area, kBack, {{"ok", 0}}));
    }
    {
        // Three pixels wide: one character per line, so nothing loops and "W" still shows.
        LabelFixture f(Sized(3, 3 * h));
        f.label.SetLabelText("WWW");
        EXPECT_EQ(f.Repainted(), Expected(f.area, kBack, {{"W", 0}, {"W", h}, {"W", 2 * h}}));
        f.label.SetLabelText(kChineseTitle);
        const std::string title = kChineseTitle;
        EXPECT_EQ(
            f.Repainted(),
            Expected(f.area, kBack, {{title.substr(0, 2), 0}, {title.substr(2, 2), h}, {title.substr(4, 2), 2 * h}}));
    }
}

// A page's 16 MB title: each paint lays out only what shows, so the label still paints in
// well under 50 ms, and shows exactly what the title's first kilobytes give.
TEST(CxStatic, SixteenMegabyteTitlePaintsQuickly) {
    std::string words;
    while (words.size() < (16u << 20)) words += "word ";
    std::string chinese;
    while (chinese.size() < (16u << 20)) chinese += kChineseTitle;
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    for (const std::string* text : {&words, &chinese}) {
        LabelFixture head(Sized(70, 18));
        head.label.SetLabelText(text->substr(0, 1024).c_str());
        const Capture want = head.Repainted();

        LabelFixture f(Sized(70, 18));
        f.label.SetLabelText(text->c_str());
        f.Shot();
        double slowest_ms = 0;
        for (int paint = 0; paint < 5; ++paint) {
            f.label.Invalidate(TRUE);
            LARGE_INTEGER start, end;
            ::QueryPerformanceCounter(&start);
            f.label.UpdateWindow();
            ::QueryPerformanceCounter(&end);
            const double ms = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
            if (ms > slowest_ms) slowest_ms = ms;
        }
        std::printf("16 MB title (%s): slowest of 5 paints %.2f ms\n", text == &words ? "words" : "chinese",
                    slowest_ms);
        EXPECT_LT(slowest_ms, 50.0);
        EXPECT_EQ(f.Repainted(), want);
    }
}

// --- dropped bitmaps ---------------------------------------------------------------------

std::string TempDir() {
    char dir[MAX_PATH];
    ::GetTempPathA(MAX_PATH, dir);
    return dir;
}

// A 4 x 2 bitmap file: left half green, right half blue.
void WriteBitmap(const std::string& path) {
    ASSERT_TRUE(uitest::WriteBytes(
        path, uitest::BitmapFile(4, 2, [](int x, int) { return x < 2 ? RGB(0, 255, 0) : RGB(0, 0, 255); })));
}

// A drop handle as the shell hands it over: DROPFILES followed by the names.
HDROP MakeDrop(const std::vector<std::string>& paths) {
    size_t size = sizeof(DROPFILES) + 1;
    for (const auto& p : paths) size += p.size() + 1;
    HGLOBAL mem = ::GlobalAlloc(GHND, size);
    auto* df = static_cast<DROPFILES*>(::GlobalLock(mem));
    df->pFiles = sizeof(DROPFILES);
    df->fWide = FALSE;
    char* out = reinterpret_cast<char*>(df + 1);
    for (const auto& p : paths) {
        std::memcpy(out, p.c_str(), p.size() + 1);
        out += p.size() + 1;
    }
    ::GlobalUnlock(mem);
    return static_cast<HDROP>(mem);
}

TEST(CxStatic, ADroppedBitmapBecomesTheBackground) {
    const std::string dir = TempDir();
    const std::string bmp = dir + "gs_label_drop.bmp";
    const std::string upper = dir + "gs_label_drop2.BMP";
    const std::string other = dir + "gs_label_drop.txt";
    WriteBitmap(bmp);
    WriteBitmap(upper);
    WriteBitmap(other);
    const std::string overlong = dir + std::string(300, 'a') + ".bmp";
    struct Case {
        std::vector<std::string> files;
        bool takes;
    } cases[] = {
        {{bmp}, true},
        {{upper}, true},
        {{bmp, upper}, false},           // several files at once
        {{other}, false},                // not a bitmap name, though the file is one
        {{dir + "missing.bmp"}, false},  // does not load
        {{overlong}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files[0]);
        LabelFixture f(Sized(40, 20));
        f.label.SetTransparent(true);
        f.label.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(c.files)));
        Capture shot = f.Repainted();
        EXPECT_EQ(f.label.HasBackgroundImage(), c.takes);
        if (c.takes) {
            // Stretched over the whole label: green left half, blue right half.
            EXPECT_EQ(shot.At(0, 0), RGB(0, 255, 0));
            EXPECT_EQ(shot.At(19, 19), RGB(0, 255, 0));
            EXPECT_EQ(shot.At(20, 0), RGB(0, 0, 255));
            EXPECT_EQ(shot.At(39, 19), RGB(0, 0, 255));
            EXPECT_FALSE(f.label.IsTransparent()) << "an image makes the label opaque for good";
        } else {
            EXPECT_EQ(shot.CountOther(kParent), 0);
            EXPECT_TRUE(f.label.IsTransparent());
        }
    }
    ::DeleteFileA(bmp.c_str());
    ::DeleteFileA(upper.c_str());
    ::DeleteFileA(other.c_str());
}

}  // namespace
