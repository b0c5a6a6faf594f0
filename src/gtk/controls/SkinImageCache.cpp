/*
 * Caches decoded skin images by path; Image hands out another reference to a decoded pixbuf, or
 * reads the file again.
 */
#include "gtk/controls/SkinImageCache.h"

namespace gsgtk {

void SkinImageCache::Read(const std::string& cp936_path) {
    // A path that failed to load stays as an empty entry, so later Read calls do not retry it.
    if (Has(cp936_path)) return;
    m_images.emplace(cp936_path, SkinImage(cp936_path));
}

SkinImage SkinImageCache::Image(std::string_view cp936_path) const {
    const auto found = m_images.find(cp936_path);
    // An empty cached entry falls through to a fresh read.
    if (found != m_images.end() && !found->second.Empty()) return SkinImage::Shared(found->second.Pixbuf());
    return SkinImage(cp936_path);
}

}  // namespace gsgtk
