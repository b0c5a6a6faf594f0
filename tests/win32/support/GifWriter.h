#pragma once
// Writes small, really decodable GIF files for the picture tests: a 256-entry global colour
// table, frames with their own position, delay, disposal method and transparent index, and
// pixel data LZW-coded without compression (a clear code often enough that codes stay 9 bits).

#include <cstdint>
#include <string>
#include <vector>

namespace gstest {

struct GifFrameSpec {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // colour indices, row by row; one value fills the frame
    int delay = 2;                // hundredths of a second
    int disposal = 0;
    int transparent = -1;  // colour index drawn as transparent, or none
    bool control = true;   // preceded by a graphic control extension
};

class GifWriter {
public:
    using Bytes = std::vector<uint8_t>;

    // palette: 0x00RRGGBB values, at most 256.
    GifWriter(int width, int height, const std::vector<uint32_t>& palette) {
        Text("GIF89a");
        U16(width);
        U16(height);
        m_out.push_back(0xF7);  // global table of 256 entries
        m_out.push_back(0);
        m_out.push_back(0);
        for (int i = 0; i < 256; ++i) {
            const uint32_t c = i < static_cast<int>(palette.size()) ? palette[i] : 0;
            m_out.push_back(static_cast<uint8_t>(c >> 16));
            m_out.push_back(static_cast<uint8_t>(c >> 8));
            m_out.push_back(static_cast<uint8_t>(c));
        }
    }

    GifWriter& Loop() {
        m_out.insert(m_out.end(), {0x21, 0xFF, 0x0B});
        Text("NETSCAPE2.0");
        m_out.insert(m_out.end(), {0x03, 0x01, 0x00, 0x00, 0x00});
        return *this;
    }
    GifWriter& Comment(const std::string& text) {
        m_out.insert(m_out.end(), {0x21, 0xFE, static_cast<uint8_t>(text.size())});
        Text(text);
        m_out.push_back(0);
        return *this;
    }
    GifWriter& Frame(const GifFrameSpec& f) {
        if (f.control) {
            const int transparent_flag = f.transparent >= 0 ? 1 : 0;
            m_out.insert(m_out.end(), {0x21, 0xF9, 0x04, static_cast<uint8_t>((f.disposal << 2) | transparent_flag)});
            U16(f.delay);
            m_out.push_back(static_cast<uint8_t>(f.transparent >= 0 ? f.transparent : 0));
            m_out.push_back(0);
        }
        m_out.push_back(0x2C);
        U16(f.left);
        U16(f.top);
        U16(f.width);
        U16(f.height);
        m_out.push_back(0);
        std::vector<uint8_t> pixels = f.pixels;
        if (pixels.size() == 1) pixels.assign(static_cast<size_t>(f.width) * f.height, f.pixels[0]);
        Lzw(pixels);
        return *this;
    }
    GifWriter& Raw(const Bytes& bytes) {
        m_out.insert(m_out.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Bytes Finish() {
        m_out.push_back(0x3B);
        return m_out;
    }
    size_t Size() const { return m_out.size(); }

private:
    void Text(const std::string& s) { m_out.insert(m_out.end(), s.begin(), s.end()); }
    void U16(int v) {
        m_out.push_back(static_cast<uint8_t>(v & 0xFF));
        m_out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    void Lzw(const std::vector<uint8_t>& pixels) {
        constexpr int kClear = 256, kEnd = 257;
        m_out.push_back(8);  // minimum code size
        Bytes data;
        uint32_t acc = 0;
        int bits = 0;
        auto put = [&](int code) {
            acc |= static_cast<uint32_t>(code) << bits;
            bits += 9;
            while (bits >= 8) {
                data.push_back(static_cast<uint8_t>(acc & 0xFF));
                acc >>= 8;
                bits -= 8;
            }
        };
        for (size_t i = 0; i < pixels.size(); ++i) {
            if (i % 100 == 0) put(kClear);
            put(pixels[i]);
        }
        put(kEnd);
        if (bits > 0) data.push_back(static_cast<uint8_t>(acc & 0xFF));
        for (size_t i = 0; i < data.size(); i += 255) {
            const size_t n = data.size() - i < 255 ? data.size() - i : 255;
            m_out.push_back(static_cast<uint8_t>(n));
            m_out.insert(m_out.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
        }
        m_out.push_back(0);
    }

    Bytes m_out;
};

}  // namespace gstest
