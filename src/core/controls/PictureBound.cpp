/*
 * Reads width, height and frame count from the first bytes of BMP, PNG, JPEG and GIF data without
 * decoding the pixels, and tests them against kMaxPicturePixels. A format it does not recognise,
 * or a header too short to read, comes back as not known, and such data passes
 * PictureHeaderWithinBound. GifWithinBound applies the same bound to a finished GifSplit, per
 * frame and summed over the frames.
 */
#include "core/controls/PictureBound.h"

#include "core/controls/GifSplitter.h"

namespace gs {
namespace {

uint32_t Le16(const uint8_t* p) { return p[0] | (uint32_t{p[1]} << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }
uint32_t Be16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | p[1]; }
uint32_t Be32(const uint8_t* p) { return (Be16(p) << 16) | Be16(p + 2); }

PictureHeaderSize Known(uint64_t width, uint64_t height, uint64_t frames = 1) {
    PictureHeaderSize s;
    s.known = true;
    s.width = width;
    s.height = height;
    s.frames = frames;
    return s;
}

PictureHeaderSize Bmp(const uint8_t* d, size_t size) {
    if (size < 26) return {};
    // Offset 14 holds the info header's size. A 12-byte core header stores 16-bit width and
    // height, while the other headers store signed 32-bit ones.
    const uint32_t header = Le32(d + 14);
    if (header == 12) return Known(Le16(d + 18), Le16(d + 20));
    // Widening to int64 before negating keeps the most negative int32 from overflowing.
    const int64_t width = static_cast<int32_t>(Le32(d + 18));
    const int64_t height = static_cast<int32_t>(Le32(d + 22));
    // A negative height is a top-down bitmap of that many rows.
    return Known(static_cast<uint64_t>(width < 0 ? -width : width),
                 static_cast<uint64_t>(height < 0 ? -height : height));
}

PictureHeaderSize Png(const uint8_t* d, size_t size) {
    // The first chunk must be IHDR, and its big-endian width and height follow its type.
    if (size < 24 || d[12] != 'I' || d[13] != 'H' || d[14] != 'D' || d[15] != 'R') return {};
    return Known(Be32(d + 16), Be32(d + 20));
}

PictureHeaderSize Jpeg(const uint8_t* d, size_t size) {
    size_t p = 2;
    // Walks the marker segments that follow the start marker. Each step needs four bytes: the
    // marker and its length field.
    while (p + 4 <= size) {
        if (d[p] != 0xFF) return {};
        const uint8_t marker = d[p + 1];
        if (marker == 0xFF) {  // fill byte
            ++p;
            continue;
        }
        // These markers carry no length field and take two bytes.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            p += 2;
            continue;
        }
        const size_t length = Be16(d + p + 2);
        // Start of frame: every SOFn but the DHT (C4), JPG (C8) and DAC (CC) markers.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (p + 9 > size) return {};
            // A frame header stores the height at offset 5 from its marker and the width at offset
            // 7.
            return Known(Be16(d + p + 7), Be16(d + p + 5));
        }
        if (marker == 0xDA || length < 2) return {};  // image data before any frame header
        // A segment's length counts its own two bytes but not the marker, so FF E0 00 10 moves p
        // by 18.
        p += 2 + length;
    }
    return {};
}

}  // namespace

bool PictureSizeWithinBound(uint64_t width, uint64_t height, uint64_t frames) {
    // A zero dimension or frame count leaves no pixels to bound, so it passes.
    if (width == 0 || height == 0 || frames == 0) return true;
    const uint64_t limit = kMaxPicturePixels;
    if (width > limit || height > limit || frames > limit) return false;
    const uint64_t pixels = width * height;  // both under 2^26: no overflow
    // Dividing the limit instead of multiplying by frames avoids overflow. With 4 frames, width *
    // height may be at most a quarter of the limit.
    return pixels <= limit / frames;
}

PictureHeaderSize ReadPictureHeaderSize(const uint8_t* data, size_t size) {
    if (!data || size < 4) return {};
    if (data[0] == 'B' && data[1] == 'M') return Bmp(data, size);
    if (data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G') return Png(data, size);
    if (data[0] == 0xFF && data[1] == 0xD8) return Jpeg(data, size);
    if (data[0] == 'G' && data[1] == 'I' && data[2] == 'F') {
        if (size < GifSplitter::kHeaderSize) return {};
        // A GIF's size is its logical screen, and its frame count comes from a full block walk, so
        // checking a GIF header costs one pass over the data.
        return Known(Le16(data + 6), Le16(data + 8), CountGifFrames(data, size));
    }
    return {};
}

bool PictureHeaderWithinBound(const uint8_t* data, size_t size) {
    const PictureHeaderSize s = ReadPictureHeaderSize(data, size);
    return !s.known || PictureSizeWithinBound(s.width, s.height, s.frames);
}

bool GifWithinBound(const GifSplit& split) {
    // The screen area times the counted frames must fit, then each extracted frame on its own,
    // then the running sum of their areas. frames is empty unless there are two or more, so a
    // one-frame GIF meets only the first test.
    if (!PictureSizeWithinBound(split.screen_width, split.screen_height, split.frame_count)) return false;
    uint64_t pixels = 0;
    for (const GifFrameFile& f : split.frames) {
        if (!PictureSizeWithinBound(static_cast<uint64_t>(f.width), static_cast<uint64_t>(f.height))) return false;
        pixels += static_cast<uint64_t>(f.width) * static_cast<uint64_t>(f.height);
        if (pixels > kMaxPicturePixels) return false;
    }
    return true;
}

}  // namespace gs
