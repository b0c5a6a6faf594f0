#pragma once
// Skin images read ahead by their configured CP936 paths, so that a window built later takes
// decoded images instead of reading files while the player waits for it. Each image is
// shared by everyone asking for its path. A path not read ahead, or one that did not load
// then, is read on the spot, so a missing or damaged file ends up exactly as without this.

#include "gtk/controls/SkinImage.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace gsgtk {

class SkinImageCache {
public:
    // Reads the file now, unless this path has been read already.
    void Read(const std::string& cp936_path);
    bool Has(std::string_view cp936_path) const { return m_images.count(cp936_path) != 0; }
    // The image read ahead for the path, else the file read now.
    SkinImage Image(std::string_view cp936_path) const;
    void Clear() { m_images.clear(); }

private:
    std::map<std::string, SkinImage, std::less<>> m_images;
};

}  // namespace gsgtk
