/*
 * Walks the WinINet URL cache for the core's purge. FindFirst opens an enumeration and keeps its
 * handle, FindNext reads on from that handle, and Close or the destructor releases it. Each call
 * lays an INTERNET_CACHE_ENTRY_INFOA record into the caller's buffer and, on success, copies the
 * entry's source address out. When the buffer is too small, the call reports the size WinINet
 * wants so the caller can grow the buffer and retry.
 */
#include "win32/browser/WinInetCachePort.h"

#include <cstring>

namespace {

// WinINet reads dwStructSize from the buffer it is given, so the record's header is stamped with
// the buffer's full size before each call.
INTERNET_CACHE_ENTRY_INFOA* Record(uint8_t* buffer, uint32_t size) {
    auto* info = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer);
    info->dwStructSize = size;
    return info;
}

// The entry's source address; it lives in the record's own buffer, after the structure.
gs::CacheFind Found(const uint8_t* buffer, uint32_t size, std::string& source_url) {
    const auto* info = reinterpret_cast<const INTERNET_CACHE_ENTRY_INFOA*>(buffer);
    source_url.clear();
    const char* url = info->lpszSourceUrlName;
    const auto* begin = reinterpret_cast<const char*>(buffer);
    // The address is taken only when its pointer falls inside the buffer, and strnlen stops at the
    // buffer's end, so an unterminated string is never read past it.
    if (url && url >= begin && url < begin + size) {
        const size_t room = static_cast<size_t>(begin + size - url);
        source_url.assign(url, ::strnlen(url, room));
    }
    return gs::CacheFind::Found;
}

gs::CacheFind Failure(uint32_t& size, DWORD reported) {
    // Any error other than a short buffer ends the walk, including the end of the cache.
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return gs::CacheFind::NoMore;
    // For example, with a 512-byte buffer and an entry needing 800 bytes, size becomes 800 and the
    // caller retries with that.
    size = reported;
    return gs::CacheFind::InsufficientBuffer;
}

}  // namespace

WinInetCachePort::~WinInetCachePort() {
    if (m_find) ::FindCloseUrlCache(m_find);
}

gs::CacheFind WinInetCachePort::FindFirst(uint8_t* buffer, uint32_t& size, std::string& source_url) {
    if (size < sizeof(INTERNET_CACHE_ENTRY_INFOA)) return gs::CacheFind::NoMore;
    DWORD got = size;
    HANDLE find = ::FindFirstUrlCacheEntryA(nullptr, Record(buffer, size), &got);
    if (!find) return Failure(size, got);
    // A new enumeration replaces an earlier one, and the old handle is closed only once the new
    // one is open.
    if (m_find) ::FindCloseUrlCache(m_find);
    m_find = find;
    return Found(buffer, size, source_url);
}

gs::CacheFind WinInetCachePort::FindNext(uint8_t* buffer, uint32_t& size, std::string& source_url) {
    // Without an open enumeration there is nothing to read on from.
    if (!m_find || size < sizeof(INTERNET_CACHE_ENTRY_INFOA)) return gs::CacheFind::NoMore;
    DWORD got = size;
    if (!::FindNextUrlCacheEntryA(m_find, Record(buffer, size), &got)) return Failure(size, got);
    return Found(buffer, size, source_url);
}

void WinInetCachePort::Delete(const std::string& source_url) {
    if (!source_url.empty()) ::DeleteUrlCacheEntryA(source_url.c_str());
}

void WinInetCachePort::Close() {
    ::FindCloseUrlCache(m_find);
    m_find = nullptr;
}
