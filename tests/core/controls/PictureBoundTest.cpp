/*
 * Checks the decode bound for pictures. ReadPictureHeaderSize reports the width, height and frame
 * count that a BMP, PNG, JPEG or GIF header announces, and PictureHeaderWithinBound says whether
 * such a picture may be decoded. Cases come from skinfixture builders, some patched with Put32 or
 * Put16 to claim sizes their bytes do not hold. The table puts the bound at width x height x
 * frames of 64 Mi pixels: 8192 x 8192 and 16 x 2048 x 2048 pass, while 8193 x 8192 fails by 8192
 * pixels.
 */
#include "core/controls/PictureBound.h"

#include "core/controls/GifSplitter.h"

#include "../app/SkinFixture.h"

#include <gtest/gtest.h>

namespace {

using skinfixture::Bytes;

// What a header announces, and whether a picture of that size is decoded.
TEST(PictureBound, HeaderSizeAgainstTheBound) {
    Bytes top_down = skinfixture::Bmp(4, 4);
    // Bytes 18 and 22 hold the BMP info header's width and height. A negative height marks a
    // top-down bitmap, and the table expects it to be read as 9000.
    skinfixture::Put32(top_down, 18, 9000);
    skinfixture::Put32(top_down, 22, static_cast<uint32_t>(-9000));
    Bytes cut_png = skinfixture::Png(9000, 9000);
    // Cut to 20 bytes, the PNG ends before its height field, so the size is unknown and the bound
    // does not refuse it.
    cut_png.resize(20);
    Bytes wide_bmp = skinfixture::Bmp(4, 4);
    skinfixture::Put32(wide_bmp, 18, 0x7FFFFFFF);
    skinfixture::Put32(wide_bmp, 22, 1);
    const struct {
        const char* name;
        Bytes bytes;
        bool known;
        uint64_t w, h, frames;
        bool within;
    } cases[] = {
        {"skin bitmap", skinfixture::Bmp(81, 30), true, 81, 30, 1, true},
        {"PNG of 8192 x 8192, the bound exactly", skinfixture::Png(8192, 8192), true, 8192, 8192, 1, true},
        {"PNG of 8193 x 8192", skinfixture::Png(8193, 8192), true, 8193, 8192, 1, false},
        {"PNG of 65535 x 65535", skinfixture::Png(65535, 65535), true, 65535, 65535, 1, false},
        {"PNG of one row 2^31 - 1 long", skinfixture::Png(0x7FFFFFFF, 1), true, 0x7FFFFFFF, 1, 1, false},
        {"top-down BMP of 9000 x 9000", top_down, true, 9000, 9000, 1, false},
        {"BMP of 2^31 - 1 x 1", wide_bmp, true, 0x7FFFFFFF, 1, 1, false},
        {"JPEG of 40000 x 40000", skinfixture::Jpeg(40000, 40000), true, 40000, 40000, 1, false},
        {"JPEG of 640 x 480", skinfixture::Jpeg(640, 480), true, 640, 480, 1, true},
        {"GIF of 16 frames of 2048 x 2048: 64 Mi pixels", skinfixture::GifFrames(2048, 2048, 16), true, 2048, 2048, 16,
         true},
        {"GIF of 17 frames of 2048 x 2048", skinfixture::GifFrames(2048, 2048, 17), true, 2048, 2048, 17, false},
        {"GIF of 2000 frames of 200 x 200", skinfixture::GifFrames(200, 200, 2000), true, 200, 200, 2000, false},
        {"icon: the decoder's own size is checked", skinfixture::Ico(32), false, 0, 0, 1, true},
        {"PNG cut inside its header", cut_png, false, 0, 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const gs::PictureHeaderSize s = gs::ReadPictureHeaderSize(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(s.known, c.known);
        if (c.known) {
            EXPECT_EQ(s.width, c.w);
            EXPECT_EQ(s.height, c.h);
            EXPECT_EQ(s.frames, c.frames);
        }
        // An unknown size counts as within the bound, which leaves the check to the decoder, as in
        // the icon case.
        EXPECT_EQ(gs::PictureHeaderWithinBound(c.bytes.data(), c.bytes.size()), c.within);
    }
}

TEST(PictureBound, SplitGifFramesCountEachTheirOwnSize) {
    // A 10 x 10 screen whose one frame claims 60000 x 60000.
    Bytes gif = skinfixture::GifFrames(10, 10, 2);
    // The offset is 27 bytes: the 13-byte GIF header and screen descriptor, a two-entry colour
    // table of 6 bytes and the 8-byte graphic control extension. The frame's width sits at +5 and
    // its height at +7.
    const size_t descriptor = 13 + 6 + 8;  // header, table, graphic control
    skinfixture::Put16(gif, descriptor + 5, 60000);
    skinfixture::Put16(gif, descriptor + 7, 60000);
    // Only the first frame is patched, and at 60000 x 60000 it is far over the bound even though
    // the screen is 10 x 10.
    EXPECT_FALSE(gs::GifWithinBound(gs::SplitGif(gif.data(), gif.size())));
    const Bytes fine = skinfixture::GifFrames(10, 10, 2);
    EXPECT_TRUE(gs::GifWithinBound(gs::SplitGif(fine.data(), fine.size())));
}

}  // namespace
