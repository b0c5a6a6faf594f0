/*
 * Recognises an image file by its leading bytes and walks just enough of its structure to decide
 * whether it holds together, without decoding any pixel. ProbeImage is the single entry point: it
 * picks one format walker by signature, and each walker checks lengths against size before it
 * reads a field. Fail and Good build every result, so a failed probe carries its format and a
 * plain-words problem, and a good one carries ok, width, height and an alpha flag. Apart from
 * header fields, the only computation over the data is the PNG chunk check sum.
 */
#include "core/app/check/ImageProbe.h"

#include <array>
#include <cstring>

namespace gs {
namespace {

// Little-endian readers for BMP, GIF and icon fields; the caller must already know that the two or
// four bytes lie inside the buffer. For example, bytes 0x34 0x12 give 0x1234.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
// Big-endian counterparts for PNG and JPEG fields, with the same bounds precondition.
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
}

// ok stays false and width, height and has_alpha keep their defaults, so a caller must test ok
// before it uses the size.
ImageProbe Fail(ImageFormat format, std::string problem) {
    ImageProbe r;
    r.format = format;
    r.problem = std::move(problem);
    return r;
}

// alpha defaults to false; only the BMP, PNG and icon walkers pass a value.
ImageProbe Good(ImageFormat format, int width, int height, bool alpha = false) {
    ImageProbe r;
    r.format = format;
    r.ok = true;
    r.width = width;
    r.height = height;
    r.has_alpha = alpha;
    return r;
}

// A bitmap file as LoadImage(IMAGE_BITMAP, LR_LOADFROMFILE) takes it: file header, one of
// the known info headers, a palette that fits and pixel rows that are all there.
ImageProbe ProbeBmp(const uint8_t* d, size_t size) {
    const auto F = ImageFormat::Bmp;
    // The 14-byte file header plus the smallest, 12-byte, info header must be present before any
    // field is read; longer info headers are checked against size once their length is known.
    if (size < 14 + 12) return Fail(F, "the BMP file is cut short inside its headers");
    // Offset of the pixel rows from the start of the file, tested later against the end of the
    // palette and the file size.
    const uint32_t off_bits = Le32(d + 10);
    const uint32_t hsize = Le32(d + 14);
    int64_t width = 0, height = 0;
    uint16_t planes = 0, bpp = 0;
    uint32_t compression = 0, size_image = 0, clr_used = 0;
    size_t palette_entry = 4;
    // The 12-byte core header stores 16-bit unsigned width and height and uses 3-byte palette
    // entries; it has no compression or colour-count fields, so those stay 0.
    if (hsize == 12) {
        width = Le16(d + 18);
        height = Le16(d + 20);
        planes = Le16(d + 22);
        bpp = Le16(d + 24);
        palette_entry = 3;
    } else if (hsize == 40 || hsize == 52 || hsize == 56 || hsize == 64 || hsize == 108 || hsize == 124) {
        // The longer headers share the 40-byte layout's leading fields, so only those offsets are
        // read, after confirming that the whole announced header lies inside the file.
        if (size < 14 + size_t{hsize}) return Fail(F, "the BMP file is cut short inside its headers");
        // Width and height are signed 32-bit here. A negative height means top-down rows, so
        // height stays signed until rows takes its magnitude.
        width = static_cast<int32_t>(Le32(d + 18));
        height = static_cast<int32_t>(Le32(d + 22));
        planes = Le16(d + 26);
        bpp = Le16(d + 28);
        compression = Le32(d + 30);
        size_image = Le32(d + 34);
        clr_used = Le32(d + 46);
    } else {
        return Fail(F, "the BMP info header has an unknown size (" + std::to_string(hsize) + " bytes)");
    }
    // Height may be negative but not zero; width must be positive.
    if (width <= 0 || height == 0) return Fail(F, "the BMP header gives no picture size");
    if (planes != 1) return Fail(F, "the BMP header has a plane count other than 1");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return Fail(F, "the BMP header has an unsupported bit depth (" + std::to_string(bpp) + ")");
    // rows is the row count whatever the direction: a height of -20 gives 20 rows.
    const int64_t rows = height < 0 ? -height : height;
    bool rle = false;
    // Compression 0 is uncompressed, 1 and 2 are run-length for 8 and 4 bits per pixel, and 3 is
    // bit fields; run-length images may not be top-down.
    switch (compression) {
    case 0: break;
    case 1:
    case 2:
        if ((compression == 1 && bpp != 8) || (compression == 2 && bpp != 4) || height < 0)
            return Fail(F, "the BMP's run-length compression does not fit its bit depth");
        rle = true;
        break;
    case 3:
        if (bpp != 16 && bpp != 32) return Fail(F, "the BMP's bit-field compression does not fit its bit depth");
        break;
    case 4:
    case 5: return Fail(F, "the BMP wraps a JPEG or PNG stream, which bitmap loading does not read");
    default: return Fail(F, "the BMP uses an unknown compression (" + std::to_string(compression) + ")");
    }
    uint64_t palette_at = 14 + uint64_t{hsize};
    // The longer headers hold the masks inside themselves, so only the 40-byte header moves the
    // palette start.
    if (hsize == 40 && compression == 3) palette_at += 12;  // the three colour masks
    uint64_t colours = 0;
    // At 8 bits or fewer a palette is required. With bpp 8 and clr_used 0 there are 256 entries of
    // 4 bytes, so behind a 40-byte header palette_end is 14 + 40 + 1024 = 1078.
    if (bpp <= 8) {
        const uint64_t max_colours = uint64_t{1} << bpp;
        if (clr_used > max_colours) return Fail(F, "the BMP's palette is larger than its bit depth allows");
        colours = clr_used ? clr_used : max_colours;
    } else if (hsize != 12) {
        colours = clr_used;  // an optional colour table; usually 0
    }
    // Computed in 64 bits, so a huge clr_used cannot wrap before the comparison with size.
    const uint64_t palette_end = palette_at + colours * palette_entry;
    if (palette_end > size) return Fail(F, "the BMP file is cut short inside its palette");
    // The offset may not point into the headers or palette and must leave at least one byte after
    // it.
    if (off_bits < palette_at || off_bits >= size)
        return Fail(F, "the BMP's pixel data offset points outside the file");
    uint64_t need = 0;
    if (rle) {
        // Run-length row sizes cannot be derived from the header, so the stored image size is
        // taken as the stream length.
        need = size_image ? size_image : 2;  // at least an end-of-bitmap code
    } else {
        // Each row is padded to a multiple of four bytes. Width 10 at 24 bits gives (240 + 31) /
        // 32 * 4 = 32 bytes, so 5 rows need 160 bytes after off_bits.
        const uint64_t stride = (static_cast<uint64_t>(width) * bpp + 31) / 32 * 4;
        need = stride * static_cast<uint64_t>(rows);
    }
    if (off_bits + need > size)
        return Fail(F, "the BMP file is cut short: its pixel rows need " + std::to_string(need) +
                           " bytes, the file has " + std::to_string(size - off_bits) + " after the headers");
    // This test comes after the length tests, so a truncated file reports truncation first. The
    // 0x7FFF limit also keeps the int casts below in range.
    if (width > 0x7FFF || rows > 0x7FFF) return Fail(F, "the BMP's picture size is implausibly large");
    // Only 32-bit pixels are flagged as alpha, and rows is passed so that a top-down image reports
    // a positive height.
    return Good(F, static_cast<int>(width), static_cast<int>(rows), bpp == 32);
}

// Table-driven CRC-32 with the reflected polynomial 0xEDB88320, an all-ones start and an all-ones
// final XOR, as PNG chunk check sums use; the table is built once, on the first call.
uint32_t Crc32(const uint8_t* p, size_t n) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// PNG: every chunk whole and with a correct check sum, IHDR first, image data present,
// IEND last.
ImageProbe ProbePng(const uint8_t* d, size_t size) {
    const auto F = ImageFormat::Png;
    // Starts after the 8-byte signature that ProbeImage has already matched.
    size_t pos = 8;
    bool seen_ihdr = false, seen_idat = false, seen_plte = false, trns = false;
    uint32_t width = 0, height = 0;
    uint8_t colour_type = 0;
    while (true) {
        // Each chunk needs at least 12 bytes: length, type and check sum. pos only moves past
        // chunks already shown to fit, so it never exceeds size and the subtraction cannot wrap.
        if (size - pos < 12) return Fail(F, "the PNG file is cut short (no end chunk)");
        const uint32_t len = Be32(d + pos);
        const uint8_t* type = d + pos + 4;
        // PNG lengths above 2^31-1 are invalid, and the second test guarantees that the data and
        // check sum lie inside the buffer before the CRC is computed.
        if (len > 0x7FFFFFFFu || len > size - pos - 12) return Fail(F, "the PNG file is cut short inside a chunk");
        // Chunk type bytes must be ASCII letters; anything else means the walk is out of step with
        // the stream.
        for (int i = 0; i < 4; ++i) {
            const uint8_t c = type[i];
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return Fail(F, "the PNG file has a damaged chunk");
        }
        const uint8_t* body = type + 4;
        // The check sum covers the type and data but not the length field.
        if (Crc32(type, len + 4) != Be32(body + len)) return Fail(F, "the PNG file has a chunk with a wrong check sum");
        const bool is_ihdr = std::memcmp(type, "IHDR", 4) == 0;
        // IHDR must come first; a second IHDR is rejected just below.
        if (!seen_ihdr && !is_ihdr) return Fail(F, "the PNG file does not start with its header chunk");
        if (is_ihdr) {
            if (seen_ihdr || len != 13) return Fail(F, "the PNG header chunk is malformed");
            seen_ihdr = true;
            width = Be32(body);
            height = Be32(body + 4);
            const uint8_t depth = body[8];
            colour_type = body[9];
            // PNG limits each dimension to 2^31-1, which also keeps the int casts in Good in
            // range.
            if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
                return Fail(F, "the PNG header gives no picture size");
            bool depth_ok = false;
            // Greyscale allows depths 1 to 16, palette images depths up to 8, and truecolour,
            // grey-with-alpha and RGBA only 8 or 16; any other colour type fails.
            switch (colour_type) {
            case 0: depth_ok = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; break;
            case 3: depth_ok = depth == 1 || depth == 2 || depth == 4 || depth == 8; break;
            case 2:
            case 4:
            case 6: depth_ok = depth == 8 || depth == 16; break;
            default: break;
            }
            if (!depth_ok) return Fail(F, "the PNG header has an invalid colour type or bit depth");
            // The compression and filter methods must be 0, and the interlace method 0 or 1.
            if (body[10] != 0 || body[11] != 0 || body[12] > 1)
                return Fail(F, "the PNG header names an unknown method");
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            seen_plte = true;
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            trns = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // A palette image needs its PLTE chunk before its first IDAT.
            if (colour_type == 3 && !seen_plte) return Fail(F, "the PNG file has no palette for its palette image");
            seen_idat = true;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            if (!seen_idat) return Fail(F, "the PNG file holds no image data");
            // Alpha comes from an alpha channel (colour types 4 and 6) or from any tRNS chunk.
            const bool alpha = colour_type == 4 || colour_type == 6 || trns;
            return Good(F, static_cast<int>(width), static_cast<int>(height), alpha);
        }
        // Unknown chunks are skipped once their check sum has passed.
        pos += size_t{len} + 12;
    }
}

// GIF: header and logical screen, then a walk over the blocks up to the trailer.
ImageProbe ProbeGif(const uint8_t* d, size_t size) {
    const auto F = ImageFormat::Gif;
    if (size < 13) return Fail(F, "the GIF file is cut short inside its header");
    // The logical screen width and height follow the 6-byte signature.
    const int width = Le16(d + 6), height = Le16(d + 8);
    if (width == 0 || height == 0) return Fail(F, "the GIF header gives no picture size");
    size_t pos = 13;
    // Bit 7 of the packed byte flags a global colour table of 3 * 2^(n+1) bytes, where n is the
    // low three bits: n = 7 gives 3 << 8 = 768 bytes.
    if (d[10] & 0x80) pos += size_t{3} << ((d[10] & 7) + 1);
    bool image = false;
    // Skips a chain of length-prefixed sub-blocks that ends at a zero byte and leaves p after that
    // terminator; returns false if the buffer ends first.
    auto skip_sub_blocks = [&](size_t& p) {
        while (p < size) {
            const uint8_t n = d[p];
            if (n == 0) {
                ++p;
                return true;
            }
            p += size_t{n} + 1;
        }
        return false;
    };
    while (pos < size) {
        const uint8_t kind = d[pos];
        if (kind == 0x3B) {
            if (!image) return Fail(F, "the GIF file holds no image");
            return Good(F, width, height);
        }
        if (kind == 0x21) {
            // Skips the extension introducer and its label, then the extension's sub-blocks.
            pos += 2;
            if (pos > size || !skip_sub_blocks(pos)) break;
        } else if (kind == 0x2C) {
            // An image descriptor is 10 bytes with its packed byte last; a local colour table may
            // follow, sized by the same rule as the global one.
            if (size - pos < 10) break;
            const uint8_t flags = d[pos + 9];
            pos += 10;
            if (flags & 0x80) pos += size_t{3} << ((flags & 7) + 1);
            pos += 1;  // LZW minimum code size
            if (pos > size || !skip_sub_blocks(pos)) break;
            // Only an image whose data sub-blocks were fully skipped counts.
            image = true;
        } else {
            return Fail(F, "the GIF file has a damaged block");
        }
    }
    // Reached when the blocks run past the end of the buffer before a trailer appears.
    return Fail(F, "the GIF file is cut short");
}

// JPEG: markers from the start of image to the start of scan, a frame header for the
// size, and an end-of-image marker after the scan.
ImageProbe ProbeJpeg(const uint8_t* d, size_t size) {
    const auto F = ImageFormat::Jpeg;
    // Starts after the start-of-image marker; ProbeImage also required the next byte to be 0xFF.
    size_t pos = 2;
    int width = 0, height = 0;
    while (true) {
        while (pos < size && d[pos] == 0xFF && pos + 1 < size && d[pos + 1] == 0xFF) ++pos;  // fill bytes
        if (size - pos < 4 || d[pos] != 0xFF)
            return Fail(F, "the JPEG file is cut short or damaged before its image data");
        const uint8_t marker = d[pos + 1];
        const size_t len = Be16(d + pos + 2);
        // The segment length counts its own two bytes, so it must be at least 2 and fit in the
        // bytes that follow the marker.
        if (len < 2 || len > size - pos - 2) return Fail(F, "the JPEG file is cut short inside a segment");
        // Frame headers are C0 to CF, minus C4, C8 and CC, which share that range but are not
        // frames.
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            if (len < 8) return Fail(F, "the JPEG frame header is malformed");
            // The precision byte sits at pos + 4, followed by height and then width.
            height = Be16(d + pos + 5);
            width = Be16(d + pos + 7);
            if (width == 0 || height == 0) return Fail(F, "the JPEG frame header gives no picture size");
        }
        // After start of scan comes entropy-coded data, so the walk stops parsing segments and
        // searches forward from the end of the scan header for an end-of-image marker.
        if (marker == 0xDA) {
            if (width == 0) return Fail(F, "the JPEG file has no frame header before its image data");
            for (size_t p = pos + 2 + len; p + 1 < size; ++p)
                if (d[p] == 0xFF && d[p + 1] == 0xD9) return Good(F, width, height);
            return Fail(F, "the JPEG file is cut short (no end-of-image marker)");
        }
        pos += 2 + len;
    }
}

// Icon file: directory entries whose image data lie inside the file and hold a PNG or
// a bitmap info header.
ImageProbe ProbeIco(const uint8_t* d, size_t size) {
    const auto F = ImageFormat::Ico;
    // The image count follows the reserved word and the type word.
    const size_t count = Le16(d + 4);
    if (count == 0) return Fail(F, "the icon file holds no image");
    // Each directory entry is 16 bytes.
    if (size < 6 + count * 16) return Fail(F, "the icon file is cut short inside its directory");
    int width = 0, height = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = d + 6 + i * 16;
        const uint32_t bytes = Le32(e + 8), at = Le32(e + 12);
        // Testing at > size before bytes > size - at keeps the sum from overflowing; at least 8
        // bytes make the 4-byte signature read below fit.
        if (bytes < 8 || at > size || bytes > size - at) return Fail(F, "the icon file is cut short inside an image");
        const uint8_t* img = d + at;
        const bool png = std::memcmp(img, "\x89PNG", 4) == 0;
        // An image that is not PNG must start with a 40-byte bitmap info header.
        if (!png && Le32(img) != 40) return Fail(F, "the icon file holds an image that is neither PNG nor bitmap");
        // A width or height byte of 0 stands for 256. The reported size is the entry with the
        // largest area, so 32 x 32 and 256 x 256 entries yield 256 x 256.
        const int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
        if (w * h > width * height) {
            width = w;
            height = h;
        }
    }
    // An icon is always reported as having alpha.
    return Good(F, width, height, true);
}

}  // namespace

ImageProbe ProbeImage(const uint8_t* data, size_t size) {
    // A null pointer or an empty buffer is reported before any signature test.
    if (!data || size == 0) return Fail(ImageFormat::Unknown, "the file is empty");
    // Signatures are tried in this order and the first match wins.
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return ProbeBmp(data, size);
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) return ProbePng(data, size);
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        return ProbeGif(data, size);
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ProbeJpeg(data, size);
    // An icon file begins with a reserved word of 0 and a type word of 1.
    if (size >= 6 && Le16(data) == 0 && Le16(data + 2) == 1) return ProbeIco(data, size);
    return Fail(ImageFormat::Unknown, "the file is not an image in any format the shell reads");
}

// Gives the word used in findings; Unknown, and any value not listed, give "unknown".
const char* ImageFormatName(ImageFormat format) {
    switch (format) {
    case ImageFormat::Bmp: return "BMP";
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Gif: return "GIF";
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Ico: return "icon";
    case ImageFormat::Unknown: break;
    }
    return "unknown";
}

}  // namespace gs
