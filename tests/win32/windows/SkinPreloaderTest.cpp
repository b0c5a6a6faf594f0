// The game window's images read ahead on a worker: each read-ahead image serves one request
// for its path, and whatever the worker did not get is read when asked for, so the window
// ends up with exactly what it would have read itself (a file that appeared later included,
// a damaged one still empty).
#include "win32/windows/SkinPreloader.h"

#include "../support/UiDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace uitest;

SIZE BitmapSize(HBITMAP bmp) {
    BITMAP info{};
    if (!bmp || !::GetObjectA(bmp, sizeof info, &info)) return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

COLORREF PixelOf(HBITMAP bmp) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    const COLORREF c = ::GetPixel(dc, 1, 1);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return c;
}

TEST(SkinPreloader, EachImageServesOneRequestAndTheRestIsReadWhenAskedFor) {
    TempDir dir;
    const std::string red = dir.File("red.bmp"), blue = dir.File("blue.bmp");
    const std::string later = dir.File("later.bmp"), damaged = dir.File("damaged.bmp");
    ASSERT_TRUE(WriteSolidBmp(red, 4, 3, RGB(255, 0, 0)));
    ASSERT_TRUE(WriteSolidBmp(blue, 8, 2, RGB(0, 0, 255)));
    FILE* f = std::fopen(damaged.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("BM this is no bitmap", f);
    std::fclose(f);

    SkinPreloader images({red, red, blue, later, damaged}, {});
    ASSERT_TRUE(PumpUntil([&] { return images.Done(); }));
    // A file that appears after the worker looked for it is read on the spot.
    ASSERT_TRUE(WriteSolidBmp(later, 5, 5, RGB(0, 255, 0)));

    HBITMAP r1 = images.Bitmap(red), r2 = images.Bitmap(red), r3 = images.Bitmap(red);
    HBITMAP b = images.Bitmap(blue), l = images.Bitmap(later), d = images.Bitmap(damaged);
    // Listed twice, read ahead twice; the third request reads the file again: three bitmaps
    // of their own, each freed by whoever took it.
    ASSERT_TRUE(r1 && r2 && r3);
    EXPECT_TRUE(r1 != r2 && r2 != r3 && r1 != r3);
    for (HBITMAP bmp : {r1, r2, r3}) {
        EXPECT_EQ(BitmapSize(bmp).cx, 4);
        EXPECT_EQ(BitmapSize(bmp).cy, 3);
        EXPECT_EQ(PixelOf(bmp), RGB(255, 0, 0));
    }
    EXPECT_EQ(BitmapSize(b).cx, 8);
    EXPECT_EQ(PixelOf(b), RGB(0, 0, 255));
    EXPECT_EQ(BitmapSize(l).cx, 5);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(images.Bitmap(dir.File("none.bmp")), nullptr);
    for (HBITMAP bmp : {r1, r2, r3, b, l}) ::DeleteObject(bmp);
}

TEST(SkinPreloader, IconsAndBitmapsAreKeptApart) {
    TempDir dir;
    const std::string face = dir.File("face.bmp");
    ASSERT_TRUE(WriteSolidBmp(face, 6, 6, RGB(10, 20, 30)));
    SkinPreloader images({face}, {face});
    // The bitmap is served as a bitmap; as an icon the same file does not load.
    HBITMAP bmp = images.Bitmap(face);
    EXPECT_EQ(BitmapSize(bmp).cx, 6);
    EXPECT_EQ(images.Icon(face), nullptr);
    ::DeleteObject(bmp);
}

// The window that waits for the images hears once, when every one has been read, so it can
// take them without waiting.
constexpr UINT kRead = WM_APP + 5;
int g_reads_heard = 0;
bool g_done_when_heard = false;
const SkinPreloader* g_heard_from = nullptr;

LRESULT CALLBACK CountReads(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != kRead) return ::DefWindowProcA(hwnd, msg, wp, lp);
    ++g_reads_heard;
    g_done_when_heard = g_heard_from && g_heard_from->Done();
    return 0;
}

TEST(SkinPreloader, TheWaitingWindowIsToldOnceTheReadingHasEnded) {
    TempDir dir;
    const std::string face = dir.File("face.bmp");
    ASSERT_TRUE(WriteSolidBmp(face, 6, 6, RGB(10, 20, 30)));
    WNDCLASSA wc{};
    wc.lpfnWndProc = &CountReads;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "gs-preloader-test";
    ::RegisterClassA(&wc);
    HWND window =
        ::CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    {
        SkinPreloader images({face, face}, {}, window, kRead);
        g_heard_from = &images;
        ASSERT_TRUE(PumpUntil([&] { return g_reads_heard > 0; }));
        EXPECT_TRUE(g_done_when_heard);
        HBITMAP bmp = images.Bitmap(face);
        EXPECT_EQ(BitmapSize(bmp).cx, 6);
        ::DeleteObject(bmp);
        EXPECT_TRUE(NeverWithin([&] { return g_reads_heard > 1; }, 200));  // once only
        g_heard_from = nullptr;
    }
    ::DestroyWindow(window);
}

}  // namespace
