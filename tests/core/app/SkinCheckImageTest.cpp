/*
 * Tests ProbeImage, which reads format, width, height and alpha from an image held in memory, and
 * clears ok with a problem text when the bytes are not a usable image. The good files come from
 * the skinfixture builders. Each damaged one is such a file with one header field rewritten
 * through Put16 or Put32, one byte flipped, or a chunk left out, so it differs from a passing file
 * in one place.
 */
#include "core/app/check/ImageProbe.h"

#include "SkinFixture.h"

#include <gtest/gtest.h>

namespace {

using gs::ImageFormat;
using skinfixture::Bytes;

TEST(SkinCheckImage, ReadsFormatAndSizeOfWholeFiles) {
    struct Case {
        const char* name;
        Bytes bytes;
        ImageFormat format;
        int w, h;
    } const cases[] = {
        {"bmp 24", skinfixture::Bmp(20, 17), ImageFormat::Bmp, 20, 17},
        {"bmp 8 with palette", skinfixture::Bmp(5, 3, 8), ImageFormat::Bmp, 5, 3},
        {"bmp 1", skinfixture::Bmp(9, 2, 1), ImageFormat::Bmp, 9, 2},
        {"bmp 32", skinfixture::Bmp(81, 30, 32), ImageFormat::Bmp, 81, 30},
        {"png", skinfixture::Png(400, 300), ImageFormat::Png, 400, 300},
        {"gif", skinfixture::Gif(2, 2), ImageFormat::Gif, 2, 2},
        {"jpeg", skinfixture::Jpeg(640, 480), ImageFormat::Jpeg, 640, 480},
        {"ico", skinfixture::Ico(32), ImageFormat::Ico, 32, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const gs::ImageProbe p = gs::ProbeImage(c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(p.ok) << p.problem;
        EXPECT_EQ(p.format, c.format);
        EXPECT_EQ(p.width, c.w);
        EXPECT_EQ(p.height, c.h);
    }
    // A negative BMP height marks rows stored top to bottom, so -6 written over the height at
    // offset 22 must still read as a height of 6.
    Bytes top_down = skinfixture::Bmp(4, 6);
    skinfixture::Put32(top_down, 22, static_cast<uint32_t>(-6));
    const gs::ImageProbe p = gs::ProbeImage(top_down.data(), top_down.size());
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.height, 6);
}

TEST(SkinCheckImage, AlphaComesFromColourTypeOrTransparencyChunk) {
    // The third argument is the PNG colour type: 6 has an alpha channel, 2 has none.
    const Bytes rgba = skinfixture::Png(4, 4, 6), rgb = skinfixture::Png(4, 4, 2);
    EXPECT_TRUE(gs::ProbeImage(rgba.data(), rgba.size()).has_alpha);
    EXPECT_FALSE(gs::ProbeImage(rgb.data(), rgb.size()).has_alpha);
}

TEST(SkinCheckImage, RejectsDamagedFiles) {
    // b is taken by value, so each case gets its own altered copy of a fresh file.
    auto with = [](Bytes b, size_t at, uint32_t v32) {
        skinfixture::Put32(b, at, v32);
        return b;
    };
    Bytes bad_crc = skinfixture::Png(10, 10);
    bad_crc[20] ^= 0x01;  // inside IHDR's width
    // Offset 30 holds the BMP compression, and 4 there marks JPEG data wrapped in the bitmap.
    Bytes bmp_jpeg = with(skinfixture::Bmp(4, 4), 30, 4);
    Bytes bmp_planes = skinfixture::Bmp(4, 4);
    skinfixture::Put16(bmp_planes, 26, 2);
    Bytes bmp_depth = skinfixture::Bmp(4, 4);
    skinfixture::Put16(bmp_depth, 28, 7);
    // A PNG signature with only IHDR and IEND: a 3 x 3, 8-bit, colour type 6 header but no IDAT
    // chunk at all.
    Bytes png_no_data = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    {
        Bytes ihdr;
        skinfixture::PutBe32(ihdr, 3);
        skinfixture::PutBe32(ihdr, 3);
        ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
        skinfixture::Chunk(png_no_data, "IHDR", ihdr);
        skinfixture::Chunk(png_no_data, "IEND", {});
    }
    const Bytes text = {'h', 'e', 'l', 'l', 'o'};
    struct Case {
        const char* name;
        Bytes bytes;
    } const cases[] = {
        {"empty", {}},
        {"text", text},
        {"bmp header size", with(skinfixture::Bmp(4, 4), 14, 33)},
        {"bmp offset past end", with(skinfixture::Bmp(4, 4), 10, 100000)},
        {"bmp wraps jpeg", bmp_jpeg},
        {"bmp two planes", bmp_planes},
        {"bmp depth 7", bmp_depth},
        {"bmp zero width", with(skinfixture::Bmp(4, 4), 18, 0)},
        {"bmp huge height", with(skinfixture::Bmp(4, 4), 22, 0x7FFFFFFF)},
        {"png bad crc", bad_crc},
        {"png without image data", png_no_data},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const gs::ImageProbe p = gs::ProbeImage(c.bytes.data(), c.bytes.size());
        // Every refusal must carry a reason, so an empty problem text fails the case too.
        EXPECT_FALSE(p.ok);
        EXPECT_FALSE(p.problem.empty());
    }
}

// Every cut-short copy of a good file is refused, and reading it stays inside the bytes
// (the ASan build catches a read past the end).
TEST(SkinCheckImage, EveryTruncationIsRefused) {
    const struct {
        const char* name;
        Bytes bytes;
    } files[] = {
        {"bmp", skinfixture::Bmp(7, 5)},   {"png", skinfixture::Png(7, 5)}, {"gif", skinfixture::Gif(3, 3)},
        {"jpeg", skinfixture::Jpeg(3, 3)}, {"ico", skinfixture::Ico()},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        // n stops one short of the full size, so every prefix from empty up to one byte missing is
        // tried.
        for (size_t n = 0; n < f.bytes.size(); ++n) {
            const Bytes cut(f.bytes.begin(), f.bytes.begin() + static_cast<std::ptrdiff_t>(n));
            // An empty cut is passed as a null pointer with size 0, holding the probe to that
            // input as well.
            const gs::ImageProbe p = gs::ProbeImage(cut.empty() ? nullptr : cut.data(), cut.size());
            EXPECT_FALSE(p.ok) << "accepted after " << n << " of " << f.bytes.size() << " bytes";
        }
    }
}

}  // namespace
