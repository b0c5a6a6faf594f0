// The splitter over arbitrary bytes: every frame file is a fresh allocation that starts with
// the source's header and global table and ends with a trailer, its run is a slice of the
// source, and extraction never yields more frames than the count.
#include "core/controls/GifSplitter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gs::GifSplitter reader;
    if (!reader.Open(data, size)) {
        if (gs::SplitGif(data, size).is_gif) abort();
        return 0;
    }
    const size_t head = reader.FirstBlockPosition();
    if (head > size) abort();

    size_t count = 0;
    size_t last = reader.Position();
    while (reader.AdvanceFrame()) {
        ++count;
        if (reader.Position() <= last || reader.Position() > size) abort();
        last = reader.Position();
    }
    if (count != gs::CountGifFrames(data, size)) abort();

    reader.Rewind();
    size_t extracted = 0;
    size_t position = reader.Position();
    while (auto frame = reader.ExtractNextFrame()) {
        ++extracted;
        const auto& bytes = frame->bytes;
        const size_t run_end = reader.Position();
        if (run_end <= position || run_end > size) abort();
        // head + run + trailer; the run is exactly what the walk stepped over, after any
        // leading application or comment blocks.
        if (bytes.size() < head + 2 || bytes.size() - head - 1 > run_end - position) abort();
        if (std::memcmp(bytes.data(), data, head) != 0) abort();
        const size_t run = bytes.size() - head - 1;
        if (std::memcmp(bytes.data() + head, data + run_end - run, run) != 0) abort();
        if (bytes.back() != 0x3B) abort();
        if (frame->disposal < 0 || frame->disposal > 7) abort();
        if (frame->delay != gs::GifFrameFile::kNoDelay && frame->delay > 0xFFFF) abort();
        position = run_end;
    }
    if (extracted != count) abort();

    const gs::GifSplit split = gs::SplitGif(data, size);
    if (!split.is_gif || split.frame_count != count) abort();
    if (split.frames.size() > split.frame_count) abort();
    if (count > 1 && !split.capped && split.frames.size() != count) abort();
    return 0;
}
