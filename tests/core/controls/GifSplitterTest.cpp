/*
 * Tests gs::GifSplitter, CountGifFrames and SplitGif on streams built by GifBuilder. Positions and
 * frame files are compared against offsets taken from the builder's Size() between calls. A frame
 * file is expected to be the source's first 13 bytes and global table, then the frame's own run of
 * blocks, then a trailer byte, and the helpers below rebuild that form on their own. Several tests
 * copy their input into exact-size heap buffers so that any read past the end is caught by
 * AddressSanitizer.
 */
#include "core/controls/GifSplitter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GifBuilder.h"

using gs::GifBlockKind;
using gs::GifFrameFile;
using gs::GifSplitter;
using gstest::GifBuilder;

namespace {

// The bytes every frame file must start with: header, screen and global table.
std::vector<uint8_t> Head(const std::vector<uint8_t>& gif, size_t table) {
    // 13 is the 6-byte header plus the 7-byte screen descriptor; table is the global table's byte
    // count, such as 12 for exponent 1.
    return {gif.begin(), gif.begin() + 13 + table};
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, size_t from, size_t to) {
    // Half-open range [from, to), so slices taken at consecutive Size() marks join without
    // overlap.
    return {v.begin() + from, v.begin() + to};
}

std::vector<uint8_t> FrameFile(const std::vector<uint8_t>& head, const std::vector<uint8_t>& run) {
    std::vector<uint8_t> out = head;
    out.insert(out.end(), run.begin(), run.end());
    // 0x3B is the GIF trailer, and every expected frame file ends with it.
    out.push_back(0x3B);
    return out;
}

}  // namespace

TEST(GifSplitter, OpenReadsHeaderAndRefusesWhatIsNotAGif) {
    // Exponent 2 gives 3 * 8 = 24 table bytes, and the height 0x1234 has distinct bytes so a
    // swapped 16-bit read would show.
    const auto gif = GifBuilder(2, "90a", 320, 0x1234).Image(0, 0, 1, 1, 3).Trailer().Get();
    GifSplitter reader;
    ASSERT_TRUE(reader.Open(gif.data(), gif.size()));  // unknown version bytes are accepted
    EXPECT_EQ(reader.ScreenWidth(), 320u);
    EXPECT_EQ(reader.ScreenHeight(), 0x1234u);
    EXPECT_EQ(reader.GlobalTableSize(), 24u);
    // After Open, the position sits on the first block, just past the header, screen descriptor
    // and table.
    EXPECT_EQ(reader.Position(), 13u + 24u);

    const auto no_table = GifBuilder(-1).Get();
    ASSERT_TRUE(reader.Open(no_table.data(), no_table.size()));
    EXPECT_EQ(reader.GlobalTableSize(), 0u);
    EXPECT_EQ(reader.Position(), 13u);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    auto bad_sig = gif;
    // Index 2 turns the signature into "GIG".
    bad_sig[2] = 'G';
    auto short_table = GifBuilder(7).Get();  // announces 768 table bytes
    // One byte short of the 13 + 768 that exponent 7 announces.
    short_table.resize(13 + 767);
    const Case cases[] = {
        {"signature", bad_sig},
        {"shorter than the header", Slice(gif, 0, 12)},
        {"global table cut short", short_table},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reader is still open from the previous successful Open, so these checks also confirm
        // that a failed Open closes it.
        EXPECT_FALSE(reader.Open(c.bytes.data(), c.bytes.size()));
        EXPECT_FALSE(reader.IsOpen());
        EXPECT_FALSE(reader.AdvanceBlock());
        EXPECT_FALSE(reader.AdvanceFrame());
        EXPECT_FALSE(reader.ExtractNextFrame().has_value());
    }
    // A null pointer is refused even when a nonzero size is given.
    EXPECT_FALSE(reader.Open(nullptr, 100));
}

TEST(GifSplitter, BlockKindsAndLengths) {
    // Blocks laid one after another; each row is the block at the walk's position.
    const auto gif = GifBuilder(0)
                         .Application()
                         .Comment(300)
                         .Control(10, 2)
                         .PlainText(5)
                         .Image(1, 2, 3, 4, 600, 1)
                         .Raw({0x21, 0x02})
                         .Get();
    struct Row {
        GifBlockKind kind;
        long long length;
    };
    // Application is 14 bytes of header and identifier plus 5. Comment carries 300 bytes as 255 +
    // 45. PlainText is a 15-byte header plus a chain of 6 and a terminator. Image has 11
    // descriptor and code-size bytes, 12 bytes of local table for exponent 1, and 600 data bytes
    // as 256 + 256 + 91 including counts, plus a terminator.
    const Row rows[] = {
        {GifBlockKind::Application, 14 + 5},
        {GifBlockKind::Comment, 2 + (1 + 255) + (1 + 45) + 1},
        {GifBlockKind::GraphicControl, 8},
        {GifBlockKind::PlainText, 15 + 6 + 1},
        {GifBlockKind::Image, 11 + 12 + (256 + 256 + 91) + 1},
    };
    GifSplitter reader;
    ASSERT_TRUE(reader.Open(gif.data(), gif.size()));
    // Exponent 0 gives a two-entry global table of 6 bytes after the 13 header bytes.
    size_t expected_position = 13 + 6;
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        EXPECT_EQ(reader.Position(), expected_position);
        EXPECT_EQ(reader.BlockKindAt(), row.kind);
        EXPECT_EQ(reader.BlockLengthAt(), row.length);
        ASSERT_TRUE(reader.AdvanceBlock());
        // Each successful advance moves by exactly the reported length; lengths are signed only so
        // that -1 can mark a block whose size is unknown.
        expected_position += static_cast<size_t>(row.length);
    }
    // An extension with an unknown label is unrecognised, and the walk stops on it.
    EXPECT_EQ(reader.BlockKindAt(), GifBlockKind::Unrecognised);
    EXPECT_EQ(reader.BlockLengthAt(), -1);
    // The failed advance must leave the position on the unknown block.
    EXPECT_FALSE(reader.AdvanceBlock());
    EXPECT_EQ(reader.Position(), expected_position);
}

TEST(GifSplitter, SubBlockChainNeverReadsPastTheData) {
    // A chain is [n, n bytes]... 0; these exact-size buffers end at every awkward point.
    struct Case {
        const char* name;
        std::vector<uint8_t> tail;
        // nullopt marks a chain that runs off the end of the buffer.
        std::optional<size_t> length;
    };
    const Case cases[] = {
        {"terminator only", {0}, 1},
        {"two blocks", {2, 9, 9, 1, 9, 0}, 6},
        {"ends before the terminator", {2, 9, 9}, std::nullopt},
        {"block longer than the data", {5, 9, 9}, std::nullopt},
        {"nothing at all", {}, std::nullopt},
        {"count byte of 255 at the end", {255}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = GifBuilder(-1).Get();
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        // Copy into an exact-size allocation so ASan catches any read past it.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
        std::memcpy(exact.get(), bytes.data(), bytes.size());
        GifSplitter reader;
        ASSERT_TRUE(reader.Open(exact.get(), bytes.size()));
        // No global table is present, so the chain starts at offset 13; "two blocks" counts both
        // count bytes, three data bytes and the terminator, giving 6.
        EXPECT_EQ(reader.SubBlockChainLength(13), c.length);
        // A start at the very end of the buffer has no count byte to read.
        EXPECT_EQ(reader.SubBlockChainLength(bytes.size()), std::nullopt);
    }
}

TEST(GifSplitter, ThreeFramesWithLoopingBlock) {
    GifBuilder b(1);
    b.Application();
    // f1 is taken after the looping block, so that block falls in no frame's range.
    const size_t f1 = b.Size();
    b.Control(0, 1).Image(0, 0, 40, 30, 20);
    const size_t f2 = b.Size();
    // This image has a 6-byte local table (exponent 0), and its 260 data bytes span two
    // sub-blocks.
    b.Control(7, 2).Comment(3).Image(5, 6, 7, 8, 260, 0);
    const size_t f3 = b.Size();
    // The maximum 16-bit delay, and geometry values whose two bytes differ, check how each field
    // is decoded.
    b.Control(65535, 3).Image(0x102, 0x304, 0x506, 0x708, 1);
    const size_t end = b.Size();
    b.Trailer();
    const auto gif = b.Get();
    // Counting walks the stream without building frame files, and must agree with SplitGif.
    EXPECT_EQ(gs::CountGifFrames(gif.data(), gif.size()), 3u);

    const auto split = gs::SplitGif(gif.data(), gif.size());
    ASSERT_TRUE(split.is_gif);
    EXPECT_EQ(split.screen_width, 40u);
    EXPECT_EQ(split.frame_count, 3u);
    ASSERT_EQ(split.frames.size(), 3u);
    // Builder exponent 1 means a 12-byte global table goes into every frame file.
    const auto head = Head(gif, 12);
    struct Want {
        size_t from, to;
        uint32_t delay;
        int disposal, left, top, width, height;
    };
    const Want want[] = {
        {f1, f2, 0, 1, 0, 0, 40, 30},
        {f2, f3, 7, 2, 5, 6, 7, 8},
        {f3, end, 65535, 3, 0x102, 0x304, 0x506, 0x708},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const GifFrameFile& f = split.frames[i];
        // The frame file is exactly: head, the frame's own blocks (the looping block belongs
        // to no frame), the trailer.
        EXPECT_EQ(f.bytes, FrameFile(head, Slice(gif, want[i].from, want[i].to)));
        EXPECT_EQ(f.delay, want[i].delay);
        EXPECT_EQ(f.disposal, want[i].disposal);
        EXPECT_EQ(f.left, want[i].left);
        EXPECT_EQ(f.top, want[i].top);
        EXPECT_EQ(f.width, want[i].width);
        EXPECT_EQ(f.height, want[i].height);
    }
    // The comment between the second control block and its image is in that frame:
    // 13 + table + 8 + comment (2 + 4 + 1) + image (11 + 6 + 256 + 6 + 1) + 1.
    EXPECT_EQ(split.frames[1].bytes.size(), 13u + 12u + 8u + 7u + 280u + 1u);
}

TEST(GifSplitter, FrameWithoutControlBlockAndWithoutGlobalTable) {
    GifBuilder b(-1);
    const size_t f1 = b.Size();
    b.Image(3, 4, 5, 6, 10);
    const size_t f2 = b.Size();
    b.Control(0, 0).PlainText(4);
    const size_t end = b.Size();
    b.Trailer();
    const auto gif = b.Get();

    GifSplitter reader;
    ASSERT_TRUE(reader.Open(gif.data(), gif.size()));
    auto first = reader.ExtractNextFrame();
    ASSERT_TRUE(first);
    // With no control block the frame reports kNoDelay rather than 0, and disposal 0.
    EXPECT_EQ(first->delay, GifFrameFile::kNoDelay);
    EXPECT_EQ(first->disposal, 0);
    EXPECT_EQ(first->width, 5);
    EXPECT_EQ(first->bytes, FrameFile(Head(gif, 0), Slice(gif, f1, f2)));

    auto second = reader.ExtractNextFrame();  // a plain text frame leaves the geometry at 0
    ASSERT_TRUE(second);
    EXPECT_EQ(second->delay, 0u);
    EXPECT_EQ(second->left, 0);
    EXPECT_EQ(second->width, 0);
    // The second frame ends at the plain-text extension, so its run is the control block plus that
    // extension.
    EXPECT_EQ(second->bytes, FrameFile(Head(gif, 0), Slice(gif, f2, end)));

    EXPECT_FALSE(reader.ExtractNextFrame());  // the trailer ends it
    // end is the trailer's own offset: the walk stops on the trailer without consuming it.
    EXPECT_EQ(reader.Position(), end);
}

TEST(GifSplitter, WalksStopAtBrokenOrUnknownBlocks) {
    // Returns a fresh builder each call, so every case extends its own copy of the same two good
    // frames.
    const auto good = [] {
        GifBuilder b(1);
        b.Control(5, 0).Image(0, 0, 1, 1, 4).Control(5, 0).Image(0, 0, 1, 1, 4);
        return b;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t count;
    };
    auto cut_last = good().Control(1, 0).Image(0, 0, 1, 1, 40).Get();
    // Removing the last byte drops the third frame, while the two complete frames before it are
    // still counted.
    cut_last.pop_back();  // the last image's chain loses its terminator
    auto cut_descriptor = good().Get();
    // Only 5 of the ten descriptor bytes are present.
    cut_descriptor.insert(cut_descriptor.end(), {0x2C, 0, 0, 0, 0});
    auto control_at_end = good().Get();
    // A control block header with its delay, index and terminator missing.
    control_at_end.insert(control_at_end.end(), {0x21, 0xF9, 4, 0});
    const Case cases[] = {
        {"single image", GifBuilder(1).Image(0, 0, 2, 2, 9).Trailer().Get(), 1},
        {"last image cut short", cut_last, 2},
        {"image descriptor cut short", cut_descriptor, 2},
        {"control block cut short", control_at_end, 2},
        {"unknown label before the first image",
         GifBuilder(1).Raw({0x21, 0x02, 0x00}).Image(0, 0, 1, 1, 1).Trailer().Get(), 0},
        {"unknown byte after the first frame", good().Raw({0x00}).Get(), 2},
        {"control block then trailer", GifBuilder(1).Control(1, 0).Trailer().Get(), 0},
        {"control block then unknown", GifBuilder(1).Control(1, 0).Raw({0x99}).Get(), 0},
        {"lone 0x21 at the end", GifBuilder(1).Raw({0x21}).Get(), 0},
        {"no blocks", GifBuilder(1).Get(), 0},
        {"two control blocks then image", GifBuilder(1).Control(1, 0).Control(2, 1).Image(0, 0, 1, 1, 1).Get(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<uint8_t[]> exact(new uint8_t[c.bytes.size()]);
        std::memcpy(exact.get(), c.bytes.data(), c.bytes.size());
        // Counting and extraction must give the same number for every case, including streams that
        // end abruptly.
        EXPECT_EQ(gs::CountGifFrames(exact.get(), c.bytes.size()), c.count);
        GifSplitter reader;
        ASSERT_TRUE(reader.Open(exact.get(), c.bytes.size()));
        size_t extracted = 0;
        while (auto f = reader.ExtractNextFrame()) {
            // Even the smallest frame file has the 25-byte head (13 + 12 table bytes) and a
            // trailer.
            ASSERT_GE(f->bytes.size(), 13u + 12u + 1u);
            EXPECT_EQ(f->bytes.back(), 0x3B);
            ++extracted;
        }
        EXPECT_EQ(extracted, c.count);
    }
}

TEST(GifSplitter, FirstOfTwoControlBlocksGivesDelayAndBothStayInTheRun) {
    // Two control blocks before one image: the first sets delay and disposal, the second is
    // carried in the frame as it stands.
    GifBuilder b(0);
    const size_t start = b.Size();
    // The second control block does not start a new frame; it stays inside the run up to the
    // image.
    b.Control(11, 1).Control(22, 2).Image(0, 0, 1, 1, 1);
    const size_t end = b.Size();
    const auto gif = b.Get();
    GifSplitter reader;
    ASSERT_TRUE(reader.Open(gif.data(), gif.size()));
    auto f = reader.ExtractNextFrame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->delay, 11u);
    EXPECT_EQ(f->disposal, 1);
    // The run starts at the first control block and ends after the image, with the 6-byte global
    // table in front.
    EXPECT_EQ(f->bytes, FrameFile(Head(gif, 6), Slice(gif, start, end)));
}

TEST(GifSplitter, SplitSkipsExtractionForOneFrameAndRewindsForMore) {
    const auto one = GifBuilder(1).Image(0, 0, 1, 1, 1).Trailer().Get();
    const auto split_one = gs::SplitGif(one.data(), one.size());
    EXPECT_TRUE(split_one.is_gif);
    EXPECT_EQ(split_one.frame_count, 1u);
    // A single frame is counted but no frame files are produced.
    EXPECT_TRUE(split_one.frames.empty());

    const std::string text = "not a gif at all";
    const auto none = gs::SplitGif(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    EXPECT_FALSE(none.is_gif);
    EXPECT_EQ(none.frame_count, 0u);

    GifSplitter reader;
    // No trailer is present: the walk finds two frames and then reaches the end of the data.
    const auto two = GifBuilder(1).Image(0, 0, 1, 1, 1).Image(0, 0, 2, 2, 1).Get();
    ASSERT_TRUE(reader.Open(two.data(), two.size()));
    ASSERT_TRUE(reader.AdvanceFrame());
    ASSERT_TRUE(reader.AdvanceFrame());
    EXPECT_FALSE(reader.AdvanceFrame());
    // Rewind returns to the first block, so extraction starts again from the first frame, whose
    // width is 1.
    reader.Rewind();
    EXPECT_EQ(reader.ExtractNextFrame()->width, 1);
    reader.Close();
    // After Close, no frame can be extracted.
    EXPECT_FALSE(reader.ExtractNextFrame());
}
