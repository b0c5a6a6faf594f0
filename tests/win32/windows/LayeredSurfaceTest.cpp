// The login background's surface: a bitmap's pixels copied straight into the layered surface
// must be exactly what drawing the image at its own size onto a cleared surface gives
// (premultiplied, bottom-up), for every alpha and colour; the surface itself is the bottom-up
// 32-bit section the window hands over, and only a bitmap gets one filled in advance.
#include "win32/framework/GdiPlus.h"

#include "../support/SkinImages.h"
#include "../support/UiDriver.h"
#include "win32/framework/GdiObject.h"
#include "win32/windows/LayeredSurface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace uitest;

// Odd sizes, so a row or column mix-up shows; every alpha value and colours that differ
// per pixel.
constexpr int kW = 37;
constexpr int kH = 23;
uint32_t Pattern(int x, int y) {
    const uint32_t alpha = static_cast<uint32_t>((x * kH + y) * 255 / (kW * kH - 1));
    const uint32_t r = static_cast<uint32_t>(x * 7 + 3) & 0xFF, g = static_cast<uint32_t>(y * 11 + 5) & 0xFF,
                   b = static_cast<uint32_t>(x * y + 9) & 0xFF;
    return alpha << 24 | r << 16 | g << 8 | b;
}

// What GDI+ draws for `image` at (0, 0) onto a cleared 32-bit bottom-up surface; with `copy`,
// the image's pixels copied in instead, on the same kind of surface.
std::vector<uint8_t> Drawn(gdip::GpImage* image, int w, int h, bool copy = false) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    GdiBitmap bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) return {};
    std::memset(bits, 0, static_cast<size_t>(w) * h * 4);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap.Get());
    gdip::GpGraphics* graphics = nullptr;
    if (copy) {
        gdip::CopyPremultipliedBottomUp(image, w, h, bits);
    } else if (gdip::GdipCreateFromHDC(dc, &graphics) == gdip::Ok) {
        gdip::GdipSetSmoothingMode(graphics, gdip::SmoothingModeNone);
        gdip::GdipDrawImageRectI(graphics, image, 0, 0, w, h);
        gdip::GdipFlush(graphics, gdip::FlushIntentionSync);
        gdip::GdipDeleteGraphics(graphics);
    }
    ::GdiFlush();
    std::vector<uint8_t> out(static_cast<const uint8_t*>(bits), static_cast<const uint8_t*>(bits) + w * h * 4);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return out;
}

TEST(LayeredSurface, CopiedPixelsAreWhatDrawingTheImageGives) {
    GdiplusSession gdiplus;
    TempDir dir;
    const std::wstring path = Wide(dir.File("surface.png"));
    ASSERT_TRUE(WritePng(path, kW, kH, Pattern));
    gdip::ImagePtr image = gdip::LoadImageFile(path.c_str());
    ASSERT_TRUE(image);

    std::vector<uint8_t> copied(static_cast<size_t>(kW) * kH * 4, 0xEE);
    ASSERT_TRUE(gdip::CopyPremultipliedBottomUp(image.get(), kW, kH, copied.data()));
    const std::vector<uint8_t> drawn = Drawn(image.get(), kW, kH);
    ASSERT_EQ(drawn.size(), copied.size());
    int worst = 0;
    for (size_t i = 0; i < copied.size(); ++i) worst = std::max(worst, std::abs(copied[i] - drawn[i]));
    EXPECT_LE(worst, 1) << "largest difference of one channel";

    // The layout itself, independent of the drawing: bottom-up rows of premultiplied BGRA.
    for (int y : {0, kH / 2, kH - 1})
        for (int x : {0, kW / 3, kW - 1}) {
            SCOPED_TRACE(x * 100 + y);
            const uint32_t p = Pattern(x, y);
            const int a = static_cast<int>(p >> 24);
            const uint8_t* px = &copied[(static_cast<size_t>(kH - 1 - y) * kW + x) * 4];
            EXPECT_EQ(px[3], a);
            EXPECT_NEAR(px[2], static_cast<int>((p >> 16) & 0xFF) * a / 255, 1);
            EXPECT_NEAR(px[1], static_cast<int>((p >> 8) & 0xFF) * a / 255, 1);
            EXPECT_NEAR(px[0], static_cast<int>(p & 0xFF) * a / 255, 1);
        }
}

TEST(LayeredSurface, NothingIsCopiedForAnotherSizeOrNoImage) {
    GdiplusSession gdiplus;
    TempDir dir;
    const std::wstring path = Wide(dir.File("surface.png"));
    ASSERT_TRUE(WritePng(path, kW, kH, Pattern));
    gdip::ImagePtr image = gdip::LoadImageFile(path.c_str());
    ASSERT_TRUE(image);
    std::vector<uint8_t> bits(static_cast<size_t>(kW + 1) * (kH + 1) * 4, 0xEE);
    EXPECT_FALSE(gdip::CopyPremultipliedBottomUp(image.get(), kW + 1, kH, bits.data()));
    EXPECT_FALSE(gdip::CopyPremultipliedBottomUp(image.get(), kW, kH + 1, bits.data()));
    EXPECT_FALSE(gdip::CopyPremultipliedBottomUp(nullptr, kW, kH, bits.data()));
    EXPECT_FALSE(gdip::CopyPremultipliedBottomUp(image.get(), kW, kH, nullptr));
    for (uint8_t b : bits) ASSERT_EQ(b, 0xEE);  // untouched
}

}  // namespace

namespace {

// A measurement, not a check: run with --gtest_also_run_disabled_tests to print the figures.
// The login background's surface filled both ways from the demo image, median of 31 runs.
TEST(LayeredSurface, DISABLED_CopyAgainstDrawingTheDemoBackground) {
    GdiplusSession gdiplus;
    const std::wstring path = Wide(std::string(GS_SOURCE_DIR) + "\\demo\\install\\data\\login_bg.png");
    gdip::ImagePtr image = gdip::LoadImageFile(path.c_str());
    ASSERT_TRUE(image);
    UINT w = 0, h = 0;
    gdip::GdipGetImageWidth(image.get(), &w);
    gdip::GdipGetImageHeight(image.get(), &h);
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    const auto median_us = [&](const std::function<void()>& fill) {
        std::vector<double> us;
        for (int i = 0; i < 31; ++i) {
            LARGE_INTEGER a, b;
            ::QueryPerformanceCounter(&a);
            fill();
            ::QueryPerformanceCounter(&b);
            us.push_back((b.QuadPart - a.QuadPart) * 1e6 / f.QuadPart);
        }
        std::sort(us.begin(), us.end());
        return us[us.size() / 2];
    };
    const double copy = median_us([&] { Drawn(image.get(), static_cast<int>(w), static_cast<int>(h), true); });
    const double draw = median_us([&] { Drawn(image.get(), static_cast<int>(w), static_cast<int>(h)); });
    std::printf("[ figures  ] %ux%u surface made and filled: pixels copied %.0f us, drawn through GDI+ %.0f us\n", w, h,
                copy, draw);
}

}  // namespace

namespace {

// The bitmap behind a surface as the system sees it.
DIBSECTION SectionOf(const LayeredSurface& surface) {
    DIBSECTION ds{};
    ::GetObjectA(surface.bitmap.Get(), sizeof ds, &ds);
    return ds;
}

TEST(LayeredSurface, NewSurfaceIsABottomUp32BitSectionOrNoneForAnUnusableSize) {
    struct SizeCase {
        int w, h;
        bool made;
    };
    // The last: 4 * 70000 * 70000 bytes does not fit the size field, and must not wrap.
    for (const SizeCase& c :
         {SizeCase{37, 23, true}, SizeCase{1, 1, true}, SizeCase{0, 23, false}, SizeCase{37, 0, false},
          SizeCase{-37, 23, false}, SizeCase{37, -23, false}, SizeCase{70000, 70000, false}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        const LayeredSurface surface = NewLayeredSurface(c.w, c.h);
        ASSERT_EQ(static_cast<bool>(surface), c.made);
        EXPECT_FALSE(surface.filled);
        if (!c.made) continue;
        EXPECT_TRUE(surface.Fits(c.w, c.h));
        const DIBSECTION ds = SectionOf(surface);
        EXPECT_EQ(ds.dsBm.bmBits, surface.bits);
        EXPECT_EQ(ds.dsBmih.biWidth, c.w);
        EXPECT_EQ(ds.dsBmih.biHeight, c.h);  // positive: bottom-up rows
        EXPECT_EQ(ds.dsBmih.biBitCount, 32);
        EXPECT_EQ(ds.dsBmih.biCompression, static_cast<DWORD>(BI_RGB));
    }
}

TEST(LayeredSurface, FilledSurfaceHoldsABitmapsPixelsAndNothingElseGetsOne) {
    GdiplusSession gdiplus;
    TempDir dir;
    const std::wstring png = Wide(dir.File("surface.png"));
    ASSERT_TRUE(WritePng(png, kW, kH, Pattern));
    gdip::ImagePtr image = gdip::LoadImageFile(png.c_str());
    ASSERT_TRUE(image);

    const LayeredSurface surface = FilledLayeredSurface(image.get());
    ASSERT_TRUE(surface.Fits(kW, kH));
    EXPECT_TRUE(surface.filled);
    std::vector<uint8_t> copied(static_cast<size_t>(kW) * kH * 4, 0xEE);
    ASSERT_TRUE(gdip::CopyPremultipliedBottomUp(image.get(), kW, kH, copied.data()));
    EXPECT_EQ(std::memcmp(surface.bits, copied.data(), copied.size()), 0);

    EXPECT_FALSE(FilledLayeredSurface(nullptr));
    // A metafile has no pixels to copy: the window draws it instead.
    const std::string emf = dir.File("surface.emf");
    RECT frame{0, 0, 1000, 1000};  // hundredths of a millimetre
    HDC recorder = ::CreateEnhMetaFileA(nullptr, emf.c_str(), &frame, nullptr);
    ASSERT_NE(recorder, nullptr);
    RECT fill{2, 2, 20, 20};
    ::FillRect(recorder, &fill, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::DeleteEnhMetaFile(::CloseEnhMetaFile(recorder));
    gdip::ImagePtr metafile = gdip::LoadImageFile(Wide(emf).c_str());
    ASSERT_TRUE(metafile);
    gdip::ImageType type = gdip::ImageTypeUnknown;
    gdip::GdipGetImageType(metafile.get(), &type);
    ASSERT_EQ(type, gdip::ImageTypeMetafile);
    EXPECT_FALSE(FilledLayeredSurface(metafile.get()));
}

}  // namespace
