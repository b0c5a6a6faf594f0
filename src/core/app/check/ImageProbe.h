#pragma once
// Reads just enough of an image file's bytes to tell whether the shell's loaders can take
// it and how large it is: BMP (what LoadImage reads as a bitmap file), PNG, GIF, JPEG and
// icon files. Structure only; no pixel is decoded.

#include <cstddef>
#include <cstdint>
#include <string>

namespace gs {

enum class ImageFormat { Unknown, Bmp, Png, Gif, Jpeg, Ico };

struct ImageProbe {
    ImageFormat format = ImageFormat::Unknown;
    bool ok = false;  // the structure holds together
    int width = 0;    // pixels, when known
    int height = 0;
    bool has_alpha = false;
    std::string problem;  // plain words, set when !ok
};

ImageProbe ProbeImage(const uint8_t* data, size_t size);

const char* ImageFormatName(ImageFormat format);

}  // namespace gs
