#include "core/browser/CachePurge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

using namespace gs;

namespace {

// A URL cache that answers from a script. Entries are enumerated in order; an entry whose
// record needs more than the size handed is refused with its need and stays next in line.
// Each call fills the whole buffer it was told about, so a size larger than the buffer shows
// up under AddressSanitizer.
class FakeCache : public UrlCachePort {
public:
    struct Entry {
        std::string url;
        uint32_t need = 200;
    };

    CacheFind FindFirst(uint8_t* buffer, uint32_t& size, std::string& url) override {
        log.push_back("First");
        Touch(buffer, size);
        if (first_failures > 0) {
            --first_failures;
            return CacheFind::NoMore;
        }
        if (entries.empty()) return CacheFind::NoMore;
        const CacheFind r = Take(size, url);
        if (r == CacheFind::Found) m_handle = true;
        return r;
    }
    CacheFind FindNext(uint8_t* buffer, uint32_t& size, std::string& url) override {
        log.push_back("Next");
        Touch(buffer, size);
        if (!m_handle || entries.empty()) return CacheFind::NoMore;
        return Take(size, url);
    }
    bool HasHandle() const override { return m_handle; }
    void Delete(const std::string& url) override { log.push_back("Delete " + url); }
    void Close() override { log.push_back(m_handle ? "Close" : "Close without handle"); }

    std::deque<Entry> entries;
    int first_failures = 0;
    std::vector<std::string> log;
    std::vector<uint32_t> sizes;

private:
    void Touch(uint8_t* buffer, uint32_t size) {
        sizes.push_back(size);
        std::memset(buffer, 0xA5, size);
    }
    CacheFind Take(uint32_t& size, std::string& url) {
        if (entries.front().need > size) {
            size = entries.front().need;
            return CacheFind::InsufficientBuffer;
        }
        url = entries.front().url;
        entries.pop_front();
        return CacheFind::Found;
    }

    bool m_handle = false;
};

using Log = std::vector<std::string>;

}  // namespace

TEST(CachePurge, EmptyCache) {
    FakeCache cache;
    const PurgeStats stats = PurgeCache(cache);
    EXPECT_EQ(cache.log, (Log{"First", "Next", "First", "Close without handle"}));
    EXPECT_EQ(stats.passes, 2u);
    EXPECT_EQ(stats.deleted, 0u);
}

TEST(CachePurge, SmallEntriesGoInTheFirstPass) {
    FakeCache cache;
    cache.entries = {{"a"}, {"b"}, {"c"}};
    const PurgeStats stats = PurgeCache(cache);
    EXPECT_EQ(cache.log, (Log{"First", "Delete a", "Next", "Delete b", "Next", "Delete c", "Next", "Next", "Close"}));
    EXPECT_EQ(stats.deleted, 3u);
    for (uint32_t s : cache.sizes) EXPECT_EQ(s, kCacheRecordSize);
}

TEST(CachePurge, FirstFindFailsThenSecondSucceeds) {
    FakeCache cache;
    cache.first_failures = 1;
    cache.entries = {{"a"}, {"b"}};
    PurgeCache(cache);
    // The repeated first call's success carries on through the rest of the cache.
    EXPECT_EQ(cache.log, (Log{"First", "Next", "First", "Delete a", "Next", "Delete b", "Next", "Next", "Close"}));
}

TEST(CachePurge, LargeEntryIsRetriedWithABufferOfItsSize) {
    FakeCache cache;
    cache.entries = {{"a"}, {"big", 9000}, {"c"}};
    const PurgeStats stats = PurgeCache(cache);
    EXPECT_EQ(cache.log,
              (Log{"First", "Delete a", "Next", "Next", "Delete big", "Next", "Delete c", "Next", "Next", "Close"}));
    EXPECT_EQ(stats.deleted, 3u);
    EXPECT_EQ(stats.passes, 3u);
    EXPECT_EQ(cache.sizes, (std::vector<uint32_t>{4096, 4096, 9000, 9000, 9000, 9000}));
}

TEST(CachePurge, OversizedEntryEndsThePurgeWithinTheBound) {
    FakeCache cache;
    cache.entries = {{"a"}, {"huge", kMaxCacheRecordSize + 1}, {"c"}};
    const PurgeStats stats = PurgeCache(cache);
    EXPECT_EQ(cache.log, (Log{"First", "Delete a", "Next", "Next", "Close"}));
    EXPECT_EQ(stats.deleted, 1u);
    EXPECT_EQ(cache.sizes.back(), kMaxCacheRecordSize);
}

TEST(CachePurge, LargeFirstEntry) {
    FakeCache cache;
    cache.entries = {{"big", 5000}, {"b"}};
    PurgeCache(cache);
    // The first call reports the need and gives no handle; the second pass's first call gets
    // the entry with a large enough buffer and goes on to the small one behind it.
    EXPECT_EQ(cache.log, (Log{"First", "Next", "First", "Delete big", "Next", "Delete b", "Next", "Next", "Close"}));
    EXPECT_EQ(cache.sizes.front(), 4096u);
    EXPECT_EQ(cache.sizes[2], 5000u);
}
