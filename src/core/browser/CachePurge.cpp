#include "core/browser/CachePurge.h"

#include <algorithm>
#include <vector>

namespace gs {

PurgeStats PurgeCache(UrlCachePort& port) {
    PurgeStats stats;
    uint32_t wanted = kCacheRecordSize;  // grows when an entry reports a larger need
    bool last_ok = true;
    bool finished = false;
    std::string url;
    while (!finished) {
        ++stats.passes;
        const uint32_t capacity = std::min(std::max(wanted, kCacheRecordSize), kMaxCacheRecordSize);
        std::vector<uint8_t> buffer(capacity);
        // Every call gets the whole buffer's size, never more, whatever the port wrote last.
        const auto find = [&](bool first) {
            uint32_t size = capacity;
            const CacheFind r =
                first ? port.FindFirst(buffer.data(), size, url) : port.FindNext(buffer.data(), size, url);
            if (r == CacheFind::InsufficientBuffer) wanted = std::max(wanted, size);
            return r == CacheFind::Found;
        };
        const auto remove = [&] {
            port.Delete(url);
            ++stats.deleted;
        };

        if (!port.HasHandle()) {
            // A first enumeration that only succeeds in a later pass (the cache was busy, or
            // its first record needed a larger buffer) goes on through the rest of the cache:
            // stopping after that one entry would leave the cache full and report it purged.
            if (find(true) && port.HasHandle()) {
                remove();
                last_ok = true;
            }
        } else {
            last_ok = find(false);
            if (last_ok) remove();
        }
        if (last_ok) {
            while ((last_ok = find(false))) remove();
        } else {
            finished = true;
        }
    }
    port.Close();
    return stats;
}

}  // namespace gs
