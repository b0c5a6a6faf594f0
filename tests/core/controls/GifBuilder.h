/*
 * Assembles a GIF byte stream in memory for the tests. The constructor writes the header, the
 * logical screen descriptor and an optional global colour table. Each chained method then appends
 * one block and returns the builder, so calls read in stream order. All writes go to one vector,
 * so Size() read between calls marks where each block starts, and the tests use these offsets as
 * frame boundaries. Block order is never checked, so malformed streams can be built on purpose
 * with Raw or by trimming the returned bytes.
 */
#pragma once
// Builds small GIF byte streams block by block for the splitter tests and the benchmark.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace gstest {

class GifBuilder {
public:
    using Bytes = std::vector<uint8_t>;

    // Header "GIF" + version, screen descriptor and, when table_exp >= 0, a global colour
    // table of 3 * 2^(table_exp + 1) bytes filled with a recognisable pattern.
    explicit GifBuilder(int table_exp = 1, const char* version = "89a", uint16_t w = 40, uint16_t h = 30) {
        Append({'G', 'I', 'F'});
        for (int i = 0; i < 3; ++i) m_bytes.push_back(static_cast<uint8_t>(version[i]));
        U16(w);
        U16(h);
        // Packed screen field: the top bit says a global table follows and the low bits hold its
        // size exponent, so table_exp 1 gives 0x81. A negative exponent writes 0, meaning no
        // table.
        m_bytes.push_back(table_exp >= 0 ? static_cast<uint8_t>(0x80 | table_exp) : 0);
        // Background colour index and pixel aspect ratio, both left at zero.
        Append({0, 0});
        if (table_exp >= 0) {
            // The table has 2 << e entries of three bytes each: exponent 1 gives 4 entries and 12
            // bytes, and exponent 7 gives 256 entries and 768 bytes.
            const int n = 3 * (2 << table_exp);
            for (int i = 0; i < n; ++i) m_bytes.push_back(static_cast<uint8_t>(i * 7 + 1));
        }
    }

    GifBuilder& Application() {
        // Extension introducer, application label, then 11 as the size of the identifier block
        // that follows.
        Append({0x21, 0xFF, 0x0B});
        for (char c : {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'})
            m_bytes.push_back(static_cast<uint8_t>(c));
        // One three-byte sub-block (sub-id 1 and a 16-bit loop count of 0) and its terminator, so
        // the whole block is 14 + 5 = 19 bytes.
        Append({0x03, 0x01, 0x00, 0x00, 0x00});
        return *this;
    }
    GifBuilder& Comment(size_t length) {
        Append({0x21, 0xFE});
        Chain(length, 'c');
        return *this;
    }
    GifBuilder& Control(uint16_t delay, int disposal) {
        // Graphic control block with a four-byte body, where disposal occupies bits 2 to 4 of the
        // packed byte. The full block is 8 bytes: the three header bytes, the packed byte, the
        // delay, the transparent index and the terminator.
        Append({0x21, 0xF9, 0x04, static_cast<uint8_t>(disposal << 2)});
        U16(delay);
        Append({0x00, 0x00});
        return *this;
    }
    // Ten-byte descriptor, optional local table, code-size byte, then the data chain. The total is
    // 11 + table + chain bytes.
    GifBuilder& Image(uint16_t left, uint16_t top, uint16_t w, uint16_t h, size_t data_length, int local_exp = -1) {
        m_bytes.push_back(0x2C);
        U16(left);
        U16(top);
        U16(w);
        U16(h);
        m_bytes.push_back(local_exp >= 0 ? static_cast<uint8_t>(0x80 | local_exp) : 0);
        if (local_exp >= 0) m_bytes.insert(m_bytes.end(), 3 * (2 << local_exp), 0x55);
        m_bytes.push_back(0x02);  // LZW minimum code size
        Chain(data_length, 'p');
        return *this;
    }
    GifBuilder& PlainText(size_t length) {
        // Plain-text extension whose 12-byte header block is filled with 0x11, so the block is 15
        // bytes plus its chain.
        Append({0x21, 0x01, 0x0C});
        m_bytes.insert(m_bytes.end(), 12, 0x11);
        Chain(length, 't');
        return *this;
    }
    GifBuilder& Trailer() {
        m_bytes.push_back(0x3B);
        return *this;
    }
    GifBuilder& Raw(std::initializer_list<uint8_t> bytes) {
        Append(bytes);
        return *this;
    }

    size_t Size() const { return m_bytes.size(); }
    const Bytes& Get() const { return m_bytes; }

private:
    void Append(std::initializer_list<uint8_t> bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
    // Writes the value little-endian, low byte first, as GIF stores every 16-bit field.
    void U16(uint16_t v) {
        m_bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        m_bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    // Data sub-blocks carrying `length` bytes (at most 255 per block), then the terminator.
    void Chain(size_t length, uint8_t fill) {
        while (length > 0) {
            // Splits the data into sub-blocks of at most 255 bytes. For example, 600 bytes become
            // blocks of 255, 255 and 90, taking 603 bytes, plus the terminator.
            const size_t n = length < 255 ? length : 255;
            m_bytes.push_back(static_cast<uint8_t>(n));
            for (size_t i = 0; i < n; ++i) m_bytes.push_back(static_cast<uint8_t>(fill + i));
            length -= n;
        }
        // A length of 0 still writes the terminator, giving an empty chain of one byte.
        m_bytes.push_back(0x00);
    }

    Bytes m_bytes;
};

}  // namespace gstest
