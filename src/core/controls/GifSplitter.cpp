/*
 * Reads a GIF held in memory block by block, without decoding pixels. Open checks the signature
 * and the global colour table and moves to the first block. BlockKindAt and BlockLengthAt classify
 * and measure the block at the position, and AdvanceBlock moves past it only when it ends inside
 * the data. AdvanceFrame and ExtractNextFrame both step over leading application and comment
 * blocks, an optional graphic control block with any extensions after it, and then one image or
 * plain text block. ExtractNextFrame also copies that run behind the file's head. SplitGif walks
 * twice: once to count, then after Rewind to cut the frames out under frame and byte caps.
 */
#include "core/controls/GifSplitter.h"

#include <new>

namespace gs {
namespace {

// Little-endian 16-bit read, the byte order of every GIF field read here.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool IsFrameBlock(GifBlockKind kind) { return kind == GifBlockKind::Image || kind == GifBlockKind::PlainText; }

bool IsSkippableExtension(GifBlockKind kind) {
    return kind == GifBlockKind::Application || kind == GifBlockKind::Comment;
}

}  // namespace

bool GifSplitter::Open(const uint8_t* data, size_t size) {
    // Drops any earlier load first, so a failed Open leaves nothing held.
    Close();
    if (data == nullptr || size < kHeaderSize || size > kMaxDataSize) return false;
    if (data[0] != 'G' || data[1] != 'I' || data[2] != 'F') return false;
    const uint8_t flags = data[10];
    // Bit 7 of the packed screen byte announces a global table, and its low three bits k give
    // 2^(k+1) entries of 3 bytes each: k = 7 gives 3 * 256 = 768 bytes, and k = 0 gives 6.
    const uint32_t table = (flags & 0x80) ? 3u * (2u << (flags & 7)) : 0u;
    // Written as a subtraction so it cannot wrap, since size is already at least kHeaderSize here.
    if (size - kHeaderSize < table) return false;
    m_data = data;
    m_size = size;
    m_global_table_size = table;
    m_screen_width = ReadU16(data + 6);
    m_screen_height = ReadU16(data + 8);
    m_position = FirstBlockPosition();
    return true;
}

void GifSplitter::Close() {
    m_data = nullptr;
    m_size = 0;
    m_position = 0;
    m_global_table_size = 0;
    m_screen_width = 0;
    m_screen_height = 0;
}

GifBlockKind GifSplitter::BlockKindAt() const {
    if (m_data == nullptr || m_position >= m_size) return GifBlockKind::Unrecognised;
    switch (m_data[m_position]) {
    case 0x2C: return GifBlockKind::Image;
    case 0x3B: return GifBlockKind::Trailer;
    case 0x21: break;
    default: return GifBlockKind::Unrecognised;
    }
    // An extension needs its label byte, so a lone 0x21 as the last byte is unrecognised.
    if (m_size - m_position < 2) return GifBlockKind::Unrecognised;
    switch (m_data[m_position + 1]) {
    case 0xFF: return GifBlockKind::Application;
    case 0xFE: return GifBlockKind::Comment;
    case 0xF9: return GifBlockKind::GraphicControl;
    case 0x01: return GifBlockKind::PlainText;
    default: return GifBlockKind::Unrecognised;
    }
}

std::optional<size_t> GifSplitter::SubBlockChainLength(size_t p) const {
    if (m_data == nullptr) return std::nullopt;
    const size_t start = p;
    // p <= m_size holds at the top of each round, so m_size - p never wraps.
    while (p < m_size) {
        // Each sub-block is a length byte followed by that many bytes. For 03 x y z 00 the first
        // round moves p by 4 and the second finds the terminator, giving 5.
        const size_t n = m_data[p];
        if (n == 0) return p - start + 1;
        if (m_size - p < n + 1) return std::nullopt;
        p += n + 1;
    }
    return std::nullopt;
}

long long GifSplitter::BlockLengthAt() const {
    const auto with_chain = [this](size_t fixed) -> long long {
        // The fixed part must fit before the chain is read. BlockKindAt has already proved that
        // m_position < m_size.
        if (m_size - m_position < fixed) return -1;
        const auto chain = SubBlockChainLength(m_position + fixed);
        if (!chain) return -1;
        return static_cast<long long>(fixed + *chain);
    };
    switch (BlockKindAt()) {
    // The fixed sizes are the bytes ahead of each block's sub-block chain. A graphic control block
    // is a fixed 8 bytes with no chain, and only AdvanceBlock checks it against the data.
    case GifBlockKind::Application: return with_chain(14);
    case GifBlockKind::Comment: return with_chain(2);
    case GifBlockKind::GraphicControl: return 8;
    case GifBlockKind::PlainText: return with_chain(15);
    case GifBlockKind::Image: {
        // The packed byte is the descriptor's tenth byte, and a local table uses the same size
        // rule as the global one. The 11 fixed bytes are the 10-byte descriptor plus one byte
        // before the data chain.
        if (m_size - m_position < 10) return -1;
        const uint8_t packed = m_data[m_position + 9];
        const size_t local = (packed & 0x80) ? 3u * (2u << (packed & 7)) : 0u;
        return with_chain(11 + local);
    }
    case GifBlockKind::Trailer: return 1;
    case GifBlockKind::Unrecognised: break;
    }
    return -1;
}

bool GifSplitter::AdvanceBlock() {
    if (m_data == nullptr) return false;
    const long long n = BlockLengthAt();
    // Rejects -1 and any length that ends past the data, which the unchecked 8-byte graphic
    // control block can do, and leaves the position where it was.
    if (n <= 0 || static_cast<unsigned long long>(n) > m_size - m_position) return false;
    m_position += static_cast<size_t>(n);
    return true;
}

bool GifSplitter::SkipLeadingExtensions() {
    while (IsSkippableExtension(BlockKindAt())) {
        if (!AdvanceBlock()) return false;
    }
    return true;
}

bool GifSplitter::AdvanceFrame() {
    if (m_data == nullptr || !SkipLeadingExtensions()) return false;
    GifBlockKind kind = BlockKindAt();
    if (kind == GifBlockKind::GraphicControl) {
        if (!AdvanceBlock()) return false;
        kind = BlockKindAt();
        // Further extensions after a graphic control block, more graphic control blocks included,
        // belong to the same frame.
        while (IsSkippableExtension(kind) || kind == GifBlockKind::GraphicControl) {
            if (!AdvanceBlock()) return false;
            kind = BlockKindAt();
        }
    }
    if (!IsFrameBlock(kind)) return false;
    return AdvanceBlock();
}

std::optional<GifFrameFile> GifSplitter::ExtractNextFrame() {
    if (m_data == nullptr) return std::nullopt;
    GifFrameFile frame;
    frame.disposal = 0;
    if (!SkipLeadingExtensions()) return std::nullopt;
    // start is taken after the leading application and comment blocks, so those stay out of the
    // frame file, while a graphic control block and everything after it are kept.
    const size_t start = m_position;
    GifBlockKind kind = BlockKindAt();
    if (kind == GifBlockKind::GraphicControl) {
        if (!AdvanceBlock()) return std::nullopt;  // afterwards start + 8 <= m_size
        frame.delay = ReadU16(m_data + start + 4);
        // The delay is the 16-bit field at offset 4 of the graphic control block. The disposal is
        // bits 2 to 4 of its packed byte at offset 3, a value from 0 to 7, and only the first such
        // block's values are read.
        frame.disposal = (m_data[start + 3] >> 2) & 7;
        kind = BlockKindAt();
        while (IsSkippableExtension(kind) || kind == GifBlockKind::GraphicControl) {
            if (!AdvanceBlock()) return std::nullopt;
            kind = BlockKindAt();
        }
    } else {
        frame.delay = GifFrameFile::kNoDelay;
    }
    if (!IsFrameBlock(kind)) return std::nullopt;
    const size_t own = m_position;
    if (!AdvanceBlock()) return std::nullopt;
    if (kind == GifBlockKind::Image) {  // the advance proved the 10-byte descriptor is there
        frame.left = ReadU16(m_data + own + 1);
        frame.top = ReadU16(m_data + own + 3);
        frame.width = ReadU16(m_data + own + 5);
        frame.height = ReadU16(m_data + own + 7);
    }
    // The frame file is the header and global table, then the run from start to the new position,
    // then one trailer byte. Reserving that exact total first means only the reserve can throw,
    // and the three copies below fill that storage without growing it.
    const size_t head = FirstBlockPosition();
    const size_t run = m_position - start;
    try {
        frame.bytes.reserve(head + run + 1);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    frame.bytes.assign(m_data, m_data + head);
    frame.bytes.insert(frame.bytes.end(), m_data + start, m_data + m_position);
    frame.bytes.push_back(0x3B);
    return frame;
}

size_t CountGifFrames(const uint8_t* data, size_t size) {
    GifSplitter reader;
    // Data that fails Open counts as zero frames. Otherwise the count stops at the first block
    // that is unrecognised or runs past the data.
    if (!reader.Open(data, size)) return 0;
    size_t count = 0;
    while (reader.AdvanceFrame()) ++count;
    return count;
}

GifSplit SplitGif(const uint8_t* data, size_t size) {
    GifSplit split;
    GifSplitter reader;
    if (!reader.Open(data, size)) return split;
    split.is_gif = true;
    split.screen_width = reader.ScreenWidth();
    split.screen_height = reader.ScreenHeight();
    while (reader.AdvanceFrame()) ++split.frame_count;
    // With zero or one frame, frames stays empty and the caller uses the source as it is.
    if (split.frame_count <= 1) return split;
    reader.Rewind();
    size_t total = 0;
    try {
        // The reserve is capped at kMaxFrames, the most frames the loop keeps.
        split.frames.reserve(split.frame_count < GifSplit::kMaxFrames ? split.frame_count : GifSplit::kMaxFrames);
        while (split.frames.size() < split.frame_count) {
            if (split.frames.size() == GifSplit::kMaxFrames) {
                split.capped = true;
                break;
            }
            auto frame = reader.ExtractNextFrame();
            if (!frame) break;
            // The frame whose size carries the total past kMaxTotalBytes is counted and then
            // dropped, so the kept frames never total more than kMaxTotalBytes.
            total += frame->bytes.size();
            if (total > GifSplit::kMaxTotalBytes) {
                split.capped = true;
                break;
            }
            split.frames.push_back(std::move(*frame));
        }
    } catch (const std::bad_alloc&) {
        // Keep the frames cut so far, as for any other stop of the walk.
    }
    return split;
}

}  // namespace gs
