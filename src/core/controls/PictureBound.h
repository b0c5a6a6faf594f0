#pragma once
// How large a picture the shells decode. A skin image is a few hundred pixels across; a
// tampered one can announce 65535 x 65535 in a header of a few bytes, or a GIF can hold
// thousands of frames of a large screen, and the decoders would try to allocate all of it.
// A picture over the bound is treated as a missing image.

#include <cstddef>
#include <cstdint>

namespace gs {

struct GifSplit;

// Decoded pixels of one picture, all of its frames together: 64 Mi pixels (256 MB at four
// bytes a pixel), far above any skin and any screen.
constexpr uint64_t kMaxPicturePixels = uint64_t{64} << 20;

// Largest picture file read at all; a skin image is kilobytes.
constexpr uint64_t kMaxPictureFileBytes = uint64_t{64} << 20;

// A decoded picture of width x height, or `frames` of them.
bool PictureSizeWithinBound(uint64_t width, uint64_t height, uint64_t frames = 1);

struct PictureHeaderSize {
    bool known = false;  // the format is one read here and its header holds a size
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t frames = 1;  // a GIF's frames, each decoded at the logical screen's size
};

// The size a file's header announces, before anything is decoded: BMP, PNG, GIF (its
// logical screen and frame count) and JPEG. Unknown for other formats and for headers cut
// short; the decoder's result is then checked instead.
PictureHeaderSize ReadPictureHeaderSize(const uint8_t* data, size_t size);

// False when the header announces a picture over the bound; true when it does not, or when
// it announces nothing.
bool PictureHeaderWithinBound(const uint8_t* data, size_t size);

// A GIF split into frames: its screen times its frames, and every frame's own size.
bool GifWithinBound(const GifSplit& split);

}  // namespace gs
