/*
 * Slots 1..31 become base plus "copy-n", with a '/' added only when base lacks one; other slots
 * return base unchanged.
 */
#include "core/browser/CacheSlots.h"

namespace gs {

std::string CacheSlotFolder(std::string_view base, int slot) {
    std::string folder(base);
    if (slot <= 0 || slot >= kCacheSlots) return folder;
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + "copy-" + std::to_string(slot);
}

}  // namespace gs
