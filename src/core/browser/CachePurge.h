#pragma once
// Empties the browser's URL cache through an enumerate/delete interface the shell provides
// (WinINet on Windows, the web engine's data manager elsewhere).

#include <cstddef>
#include <cstdint>
#include <string>

namespace gs {

// One enumeration answer.
enum class CacheFind {
    Found,               // an entry was written; source_url is set
    NoMore,              // failure: nothing (more) to enumerate, or any other error
    InsufficientBuffer,  // the entry needs more than `size` bytes; `size` now holds the need
};

class UrlCachePort {
public:
    virtual ~UrlCachePort() = default;

    // buffer/size: a record buffer of `size` bytes; on InsufficientBuffer the port writes the
    // needed size into `size`. The purge never hands a size larger than the buffer.
    // FindFirst answers Found only together with a handle (kept by the port).
    virtual CacheFind FindFirst(uint8_t* buffer, uint32_t& size, std::string& source_url) = 0;
    virtual CacheFind FindNext(uint8_t* buffer, uint32_t& size, std::string& source_url) = 0;
    virtual bool HasHandle() const = 0;
    // Failures (an entry in use) are ignored.
    virtual void Delete(const std::string& source_url) = 0;
    // Called once at the end, whether or not a handle was ever obtained.
    virtual void Close() = 0;
};

constexpr uint32_t kCacheRecordSize = 4096;
// An entry that reports a larger need is retried once per pass with a buffer of that size,
// up to this bound; beyond it the buffer stays at the bound and the entry fails again.
constexpr uint32_t kMaxCacheRecordSize = 1u << 20;

struct PurgeStats {
    size_t passes = 0;
    size_t deleted = 0;
};

PurgeStats PurgeCache(UrlCachePort& port);

}  // namespace gs
