/*
 * Builds minimal BMP, PNG, GIF, JPEG and ICO byte images and an in-memory gs::SkinSource whose
 * default contents the skin checker accepts. The image builders write little-endian fields with
 * Put16 and Put32. PNG's big-endian fields go through PutBe32 and Chunk, which also appends each
 * chunk's CRC-32. Installation's constructor fills the keys and the two file tables, generating a
 * bitmap at the declared size for every button face a key names. Tests then edit those public
 * members to break one thing at a time before running the check.
 */
#pragma once
// Small image files and a complete, clean installation held in memory, for the skin
// checker's tests.

#include "core/app/check/SkinCheck.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace skinfixture {

using Bytes = std::vector<uint8_t>;

// Writes the low 16 bits of v little-endian at at and at+1. b must already be large enough, as
// nothing here grows it.
inline void Put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
// Four little-endian bytes at at through at+3, written into existing storage in the same way as
// Put16.
inline void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}
// Unlike the Put helpers, this appends to b rather than overwriting, and writes big-endian with
// the most significant byte first, as PNG lengths and sizes need.
inline void PutBe32(Bytes& b, uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back((v >> (8 * i)) & 0xFF);
}

// A bottom-up BI_RGB bitmap file with a 40-byte info header.
inline Bytes Bmp(int w, int h, int bpp = 24) {
    // Rows pad to a multiple of 4 bytes. For w 81 at 24 bpp that is 1944 bits, and (1944 + 31) /
    // 32 * 4 = 244 bytes, one more than the 243 the pixels need.
    const uint32_t stride = (static_cast<uint32_t>(w) * bpp + 31) / 32 * 4;
    // Depths of 8 or less carry a full palette of 4-byte entries, for example 256 * 4 = 1024 bytes
    // at 8 bpp; deeper images have none.
    const uint32_t palette = bpp <= 8 ? (1u << bpp) * 4 : 0;
    // Pixel data starts after the 14-byte file header, the 40-byte info header and the palette:
    // offset 54 at 24 bpp, 1078 at 8 bpp.
    const uint32_t off = 14 + 40 + palette;
    // Every byte, palette and pixels included, starts as 0x55, and the header writes below
    // overwrite only the first 54.
    Bytes b(off + stride * static_cast<uint32_t>(h), 0x55);
    b[0] = 'B';
    b[1] = 'M';
    // Total file size; for example Bmp(8, 8) has a 24-byte stride, giving 54 + 8 * 24 = 246.
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 6, 0);
    Put32(b, 10, off);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(w));
    // A positive height marks the rows as stored bottom-up.
    Put32(b, 22, static_cast<uint32_t>(h));
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<uint32_t>(bpp));
    // Compression 0 (BI_RGB) followed by a zero image size, which uncompressed bitmaps allow.
    Put32(b, 30, 0);
    Put32(b, 34, 0);
    Put32(b, 38, 2835);
    Put32(b, 42, 2835);
    Put32(b, 46, 0);
    Put32(b, 50, 0);
    return b;
}

// Standard CRC-32 computed bit by bit with the reflected polynomial 0xEDB88320, starting from all
// ones and inverting at the end, as PNG chunks require.
inline uint32_t Crc(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// Appends one PNG chunk to b; type must point at four readable characters.
inline void Chunk(Bytes& b, const char* type, const Bytes& body) {
    PutBe32(b, static_cast<uint32_t>(body.size()));
    // start is taken after the length field, so the CRC covers the type and body but not the
    // length.
    const size_t start = b.size();
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), body.begin(), body.end());
    PutBe32(b, Crc(b.data() + start, body.size() + 4));
}

// Structurally whole PNG (the image data is not a real deflate stream: nothing here
// inflates it).
inline Bytes Png(int w, int h, uint8_t colour_type = 6) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    PutBe32(ihdr, static_cast<uint32_t>(w));
    PutBe32(ihdr, static_cast<uint32_t>(h));
    // Bit depth 8 and the caller's colour type (6, RGBA, by default), then zero compression,
    // filter and interlace methods.
    ihdr.insert(ihdr.end(), {8, colour_type, 0, 0, 0});
    Chunk(b, "IHDR", ihdr);
    Chunk(b, "IDAT", Bytes{0x78, 0x9C, 0x03, 0x00});
    Chunk(b, "IEND", {});
    return b;
}

inline Bytes Gif(int w, int h) {
    // The logical screen size is two little-endian 16-bit values, and 0x80 announces the global
    // colour table whose six bytes follow.
    Bytes b = {'G',
               'I',
               'F',
               '8',
               '9',
               'a',
               static_cast<uint8_t>(w),
               static_cast<uint8_t>(w >> 8),
               static_cast<uint8_t>(h),
               static_cast<uint8_t>(h >> 8),
               0x80,
               0,
               0};
    b.insert(b.end(), 6, 0);  // two-colour global table
    b.insert(b.end(), {0x2C, 0, 0, 0, 0, static_cast<uint8_t>(w), 0, static_cast<uint8_t>(h), 0, 0});
    b.insert(b.end(), {2, 2, 0x44, 0x01, 0, 0x3B});  // code size, one sub-block, end, trailer
    return b;
}

// A GIF of `frames` images, each covering the whole w x h screen.
inline Bytes GifFrames(int w, int h, int frames) {
    Bytes b = {'G',
               'I',
               'F',
               '8',
               '9',
               'a',
               static_cast<uint8_t>(w),
               static_cast<uint8_t>(w >> 8),
               static_cast<uint8_t>(h),
               static_cast<uint8_t>(h >> 8),
               0x80,
               0,
               0};
    b.insert(b.end(), 6, 0);
    // Each pass adds a graphic control extension, a full-screen image descriptor with 16-bit
    // little-endian size, and the same tiny image data ending in a zero-length sub-block. With
    // frames 0 the file is just the header, the table and the trailer.
    for (int i = 0; i < frames; ++i) {
        b.insert(b.end(), {0x21, 0xF9, 4, 0, 10, 0, 0, 0});  // 100 ms
        b.insert(b.end(), {0x2C, 0, 0, 0, 0, static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                           static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), 0});
        b.insert(b.end(), {2, 2, 0x44, 0x01, 0});
    }
    b.push_back(0x3B);
    return b;
}

// The dimensions go into the segment after the JFIF header with height first and each value
// big-endian, the reverse of Gif's order and byte order.
inline Bytes Jpeg(int w, int h) {
    Bytes b = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    b.insert(b.end(), {0xFF, 0xC0, 0, 11, 8, static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h),
                       static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w), 1, 1, 0x11, 0});
    b.insert(b.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 0x3F, 0, 0x12, 0x34, 0xFF, 0xD9});
    return b;
}

// Wraps a size x size PNG in an icon file: a 6-byte header (type 1, one image), one 16-byte
// directory entry, then the PNG at offset 22 = 6 + 16.
inline Bytes Ico(int size = 16) {
    const Bytes image = Png(size, size);
    Bytes b(6 + 16, 0);
    Put16(b, 2, 1);
    Put16(b, 4, 1);
    // Width and height take one byte each, so a size of 256 is stored as 0.
    b[6] = static_cast<uint8_t>(size);
    b[7] = static_cast<uint8_t>(size);
    Put16(b, 10, 1);
    Put16(b, 12, 32);
    Put32(b, 14, static_cast<uint32_t>(image.size()));
    Put32(b, 18, 22);
    b.insert(b.end(), image.begin(), image.end());
    return b;
}

// An installation held in memory that the checker finds clean.
class Installation : public gs::SkinSource {
public:
    // Element names and values for config.xml. They are fed both to Xml() and directly to
    // ReadConfig.
    std::map<std::string, std::string> keys;
    std::map<std::string, Bytes> files;         // installation folder, shell's paths
    std::map<std::string, Bytes> exe_files;     // executable's folder
    std::map<std::string, gs::FileKind> kinds;  // what a path that does not read is
    // When false, ReadConfig fails as if config.xml could not be parsed.
    bool parses = true;
    // When false, reading config.xml from the installation root fails.
    bool has_config = true;
    std::string config_text;  // config.xml's bytes; generated from `keys` when empty

    Installation() {
        // The login browser control spans x 10 to 390 and y 40 to 290, which sits inside the 400 x
        // 300 login.png added below.
        keys = {
            {"login_bg", "login.png"},
            {"login_url", "http://127.0.0.1/login.htm"},
            {"login_browserctrl_posx", "10"},
            {"login_browserctrl_posy", "40"},
            {"login_browserctrl_width", "380"},
            {"login_browserctrl_height", "250"},
            {"game_bg", "bg.bmp"},
            {"game_title", "Demo"},
            {"game_title_r", "255"},
            {"game_title_g", "200"},
            {"game_title_b", "0"},
            {"game_title_posx", "90"},
            {"game_title_posy", "6"},
            {"game_gamepic_posx", "0"},
            {"game_gamepic_posy", "0"},
            {"game_gamepic_normal", "corner.bmp"},
            {"game_closebtn_callbacktips", "Quit?"},
            {"version", "1.0"},
        };
        // The login background lives in the executable's folder, not the installation folder, so a
        // lookup under the installation root misses it.
        exe_files["data\\login.png"] = Png(400, 300);
        files["data\\bg.bmp"] = Bmp(8, 8);
        files["data\\corner.bmp"] = Bmp(81, 30);
        files["data\\main.ico"] = Ico();
        const struct {
            const char* name;
            int x, y;
        } login[] = {{"mini", 340, 10}, {"close", 365, 10}};
        // Mini spans x 340 to 360 and close spans 365 to 385, both at y 10 to 30. That is above
        // the browser control's top at 40 and inside the 400-pixel-wide background.
        for (const auto& b : login) {
            const std::string p = std::string("login_") + b.name + "btn_";
            keys[p + "posx"] = std::to_string(b.x);
            keys[p + "posy"] = std::to_string(b.y);
            keys[p + "width"] = "20";
            keys[p + "height"] = "20";
            for (const char* face : {"normal", "down", "over"}) {
                const std::string file = std::string("l_") + b.name + "_" + face + ".bmp";
                keys[p + face] = file;
                files["data\\" + file] = Bmp(20, 20);
            }
        }
        // Right-anchored row: x = width - posx, all 20 high at y 5.
        const struct {
            const char* name;
            int posx, w;
        } game[] = {
            {"close", 30, 20},    {"win", 55, 20},      {"mini", 80, 20},   {"tray", 105, 20}, {"cache", 130, 20},
            {"refresh", 155, 20}, {"service", 200, 40}, {"forum", 245, 40}, {"web", 290, 40},  {"pay", 335, 40},
        };
        // Same key layout under a game_ prefix, plus a tips entry and face bitmaps b.w wide. For
        // example, refresh spans width-155 to width-135 and cache spans width-130 to width-110,
        // leaving 5 pixels between neighbours.
        for (const auto& b : game) {
            const std::string p = std::string("game_") + b.name + "btn_";
            keys[p + "posx"] = std::to_string(b.posx);
            keys[p + "posy"] = "5";
            keys[p + "width"] = std::to_string(b.w);
            keys[p + "height"] = "20";
            keys[p + "tips"] = b.name;
            for (const char* face : {"normal", "down", "over"}) {
                const std::string file = std::string("g_") + b.name + "_" + face + ".bmp";
                keys[p + face] = file;
                files["data\\" + file] = Bmp(b.w, 20);
            }
        }
        // Only these four buttons get a url key, and all four point at the same local address.
        for (const char* b : {"pay", "web", "forum", "service"})
            keys[std::string("game_") + b + "btn_url"] = "http://127.0.0.1/";
    }

    // Returns config_text verbatim when it is set. Otherwise it writes one element per key in
    // std::map order, sorted by name, with values inserted unescaped.
    std::string Xml() const {
        if (!config_text.empty()) return config_text;
        std::string s = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<config>\n";
        for (const auto& [k, v] : keys) s += "<" + k + ">" + v + "</" + k + ">\n";
        return s + "</config>\n";
    }

    // config.xml under the installation root is answered from Xml() and never from the tables. Any
    // other path is looked up in exe_files for the executable root and in files for any other
    // root. A miss returns false and leaves bytes untouched.
    bool ReadFile(gs::SkinRoot root, const std::string& path, std::vector<uint8_t>& bytes) override {
        if (root == gs::SkinRoot::Installation && path == "config.xml") {
            if (!has_config) return false;
            const std::string x = Xml();
            bytes.assign(x.begin(), x.end());
            return true;
        }
        const auto& table = root == gs::SkinRoot::Executable ? exe_files : files;
        const auto it = table.find(path);
        if (it == table.end()) return false;
        bytes = it->second;
        return true;
    }

    // Ignores the root: a path listed in kinds reports that kind and anything else reports
    // Missing, whether or not ReadFile would find it.
    gs::FileKind Kind(gs::SkinRoot, const std::string& path) override {
        const auto it = kinds.find(path);
        return it == kinds.end() ? gs::FileKind::Missing : it->second;
    }

    // Copies every key into the store without reading config_text or checking has_config, so
    // edited config bytes need not match what this reports.
    bool ReadConfig(ConfigStore& store) override {
        if (!parses) return false;
        for (const auto& [k, v] : keys) store.Set(k, v);
        return true;
    }
};

}  // namespace skinfixture
