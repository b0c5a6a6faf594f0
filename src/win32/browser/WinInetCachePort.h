#pragma once
// The URL cache walk's port on WinINet: enumerate with FindFirst/FindNextUrlCacheEntryA,
// delete by source address, close the enumeration handle once at the end.

#include "core/browser/CachePurge.h"
#include "win32/Win32.h"

#include <wininet.h>

class WinInetCachePort final : public gs::UrlCachePort {
public:
    WinInetCachePort() = default;
    WinInetCachePort(const WinInetCachePort&) = delete;
    WinInetCachePort& operator=(const WinInetCachePort&) = delete;
    ~WinInetCachePort() override;

    gs::CacheFind FindFirst(uint8_t* buffer, uint32_t& size, std::string& source_url) override;
    gs::CacheFind FindNext(uint8_t* buffer, uint32_t& size, std::string& source_url) override;
    bool HasHandle() const override { return m_find != nullptr; }
    void Delete(const std::string& source_url) override;
    void Close() override;

private:
    HANDLE m_find = nullptr;
};
