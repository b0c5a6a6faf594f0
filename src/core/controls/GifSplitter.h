#pragma once
// Walks the block structure of a GIF held in memory and cuts each frame out as a complete
// one-frame GIF file (same header, screen and global colour table, the frame's blocks, a
// trailer), which the platform picture decoder then reads. Pixel data is never decoded.
//
// Every read is bounded by the data size: a block or sub-block chain that runs past the end
// stops the walk there, and the frames before it stay usable.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace gs {

enum class GifBlockKind : int {
    Unrecognised = 0,
    Application = 1,     // 0x21 0xFF
    Comment = 2,         // 0x21 0xFE
    GraphicControl = 3,  // 0x21 0xF9
    PlainText = 4,       // 0x21 0x01
    Image = 5,           // 0x2C
    Trailer = 6,         // 0x3B
};

// One frame cut out of the source. delay is in hundredths of a second, or kNoDelay when the
// frame has no graphic control extension. A plain text frame leaves the four geometry
// fields at 0.
struct GifFrameFile {
    static constexpr uint32_t kNoDelay = 0xFFFFFFFFu;

    std::vector<uint8_t> bytes;
    uint32_t delay = kNoDelay;
    int disposal = 0;
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
};

class GifSplitter {
public:
    static constexpr size_t kHeaderSize = 13;
    // Larger inputs are refused outright, so every frame file (never larger than the input
    // plus the header and table) stays a sane allocation.
    static constexpr size_t kMaxDataSize = size_t{256} << 20;

    // Starts a load over data the caller keeps alive until Close. False (and nothing held)
    // when the data is null, larger than kMaxDataSize, does not start with "GIF", or is too
    // short for the header and the global colour table it announces. On success the position
    // is at the first block.
    bool Open(const uint8_t* data, size_t size);
    void Close();
    bool IsOpen() const { return m_data != nullptr; }

    uint32_t ScreenWidth() const { return m_screen_width; }
    uint32_t ScreenHeight() const { return m_screen_height; }
    uint32_t GlobalTableSize() const { return m_global_table_size; }
    size_t FirstBlockPosition() const { return kHeaderSize + m_global_table_size; }

    size_t Position() const { return m_position; }
    // Back to the first block, for the second pass of a load.
    void Rewind() { m_position = FirstBlockPosition(); }

    GifBlockKind BlockKindAt() const;
    // Length of the sub-block chain starting at p, including its zero terminator; nullopt when
    // the chain is not terminated inside the data.
    std::optional<size_t> SubBlockChainLength(size_t p) const;
    // Total length of the block at the position; -1 when it is unrecognised, or when its fixed
    // part or its chain does not end inside the data.
    long long BlockLengthAt() const;

    // Each returns false (position unchanged by the failing step) when nothing is open, the
    // block is unrecognised or it would end past the data.
    bool AdvanceBlock();
    // Moves past the next frame; false when there is no further complete frame.
    bool AdvanceFrame();
    // Moves past the next frame and returns its one-frame file; nullopt when there is none.
    std::optional<GifFrameFile> ExtractNextFrame();

private:
    bool SkipLeadingExtensions();

    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_position = 0;
    uint32_t m_global_table_size = 0;
    uint32_t m_screen_width = 0;
    uint32_t m_screen_height = 0;
};

// A whole load: count the frames, then, when there is more than one, cut them all out.
struct GifSplit {
    // Caps on the extraction pass; a file beyond them keeps the frames before the cap.
    static constexpr size_t kMaxFrames = 65535;
    static constexpr size_t kMaxTotalBytes = size_t{512} << 20;

    bool is_gif = false;
    uint32_t screen_width = 0;
    uint32_t screen_height = 0;
    size_t frame_count = 0;            // result of the counting pass
    std::vector<GifFrameFile> frames;  // empty unless frame_count > 1
    bool capped = false;               // extraction stopped at kMaxFrames or kMaxTotalBytes
};

size_t CountGifFrames(const uint8_t* data, size_t size);
GifSplit SplitGif(const uint8_t* data, size_t size);

}  // namespace gs
