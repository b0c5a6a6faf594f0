// The login background decoded on a worker while the windows are built: the image and the
// layered surface filled from it handed over whole at the first take, nothing for a file that
// does not decode, and a decoder dropped untaken waits for its worker instead of leaving it
// running.
#include "win32/windows/BackgroundDecoder.h"

#include "../support/SkinImages.h"
#include "../support/UiDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace uitest;

bool WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

struct DecodeCase {
    const char* name;
    const char* file;  // "png", "damaged", "none"; what the path names
    bool empty_path;
    int width, height;  // 0 x 0: no image
};

class BackgroundDecoderTest : public ::testing::TestWithParam<DecodeCase> {
protected:
    TempDir dir;
    GdiplusSession gdiplus;
};

TEST_P(BackgroundDecoderTest, HandsTheImageAndItsSurfaceOverOnceAtTheFirstTake) {
    const DecodeCase& c = GetParam();
    const std::string path = dir.File("bg.png");
    if (std::string(c.file) == "png") {
        ASSERT_TRUE(WritePng(Wide(path), 37, 23, [](int x, int) { return x < 10 ? 0x80FF0000u : 0xFF0000FFu; }));
    } else if (std::string(c.file) == "damaged") {
        // A PNG signature, then garbage.
        ASSERT_TRUE(WriteBytes(path, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, '\x5A')));
    }

    BackgroundDecoder decoder(c.empty_path ? std::wstring() : Wide(path));
    gdip::ImagePtr image = decoder.Take();
    EXPECT_FALSE(decoder.Take());
    LayeredSurface surface = decoder.TakeSurface();
    EXPECT_FALSE(decoder.TakeSurface());
    if (c.width == 0) {
        EXPECT_FALSE(image);
        EXPECT_FALSE(surface);
        return;
    }
    ASSERT_TRUE(image);
    UINT w = 0, h = 0;
    gdip::GdipGetImageWidth(image.get(), &w);
    gdip::GdipGetImageHeight(image.get(), &h);
    EXPECT_EQ(w, 37u);
    EXPECT_EQ(h, 23u);
    // The pixels came through: the left columns half transparent red, the rest opaque blue.
    gdip::ARGB left = 0, right = 0;
    gdip::GdipBitmapGetPixel(static_cast<gdip::GpBitmap*>(image.get()), 2, 5, &left);
    gdip::GdipBitmapGetPixel(static_cast<gdip::GpBitmap*>(image.get()), 30, 5, &right);
    EXPECT_EQ(left, 0x80FF0000u);
    EXPECT_EQ(right, 0xFF0000FFu);

    // The surface holds exactly the image's own pixels as the window would have copied them.
    ASSERT_TRUE(surface.Fits(37, 23));
    EXPECT_TRUE(surface.filled);
    std::vector<uint8_t> copied(37 * 23 * 4, 0xEE);
    ASSERT_TRUE(gdip::CopyPremultipliedBottomUp(image.get(), 37, 23, copied.data()));
    EXPECT_EQ(std::memcmp(surface.bits, copied.data(), copied.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, BackgroundDecoderTest,
                         ::testing::Values(DecodeCase{"Png", "png", false, 37, 23},
                                           DecodeCase{"Damaged", "damaged", false, 0, 0},
                                           DecodeCase{"Missing", "none", false, 0, 0},
                                           DecodeCase{"EmptyPath", "png", true, 0, 0}),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(BackgroundDecoderLifetime, ADecoderDroppedUntakenWaitsForItsWorker) {
    TempDir dir;
    GdiplusSession gdiplus;
    const std::string path = dir.File("big.png");
    ASSERT_TRUE(WritePng(Wide(path), 1500, 1000, [](int x, int y) { return 0xFF000000u | (x * 7 + y); }));
    // Many in a row, each gone before its worker could have finished on its own: a worker
    // left running would write into a freed object or decode after GDI+ has shut down.
    for (int i = 0; i < 20; ++i) {
        BackgroundDecoder decoder(Wide(path));
    }
    BackgroundDecoder last(Wide(path));
    EXPECT_TRUE(last.Take());
}

}  // namespace
