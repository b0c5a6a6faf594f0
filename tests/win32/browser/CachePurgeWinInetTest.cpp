// The purge on the real WinINet URL cache of the test prefix: entries committed the way the
// browser stores pages, then purged, then looked up again.
#include "win32/browser/PurgeBrowserCache.h"

#include "../support/BrowserTestSupport.h"
#include "../support/ChildProcess.h"
#include "win32/browser/CDocHostUIHandler.h"

#include <gtest/gtest.h>
#include <wininet.h>

#include <cstdio>
#include <set>

namespace {

bool Seed(const std::string& url, const std::string& body, const std::string& headers = "") {
    char file[MAX_PATH] = {};
    if (!::CreateUrlCacheEntryA(url.c_str(), static_cast<DWORD>(body.size()), "htm", file, 0)) return false;
    FILE* f = std::fopen(file, "wb");
    if (!f) return false;
    std::fwrite(body.data(), 1, body.size(), f);
    std::fclose(f);
    FILETIME never{};
    return ::CommitUrlCacheEntryA(
               url.c_str(), file, never, never, NORMAL_CACHE_ENTRY,
               headers.empty() ? nullptr : reinterpret_cast<BYTE*>(const_cast<char*>(headers.data())),
               static_cast<DWORD>(headers.size()), "htm", nullptr) != FALSE;
}

bool InCache(const std::string& url) {
    DWORD size = 0;
    if (::GetUrlCacheEntryInfoA(url.c_str(), nullptr, &size)) return true;
    return ::GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

// Every source address the enumeration yields, with a buffer large enough for any record.
std::set<std::string> Listed() {
    std::set<std::string> urls;
    std::vector<uint8_t> buffer(1 << 20);
    auto* info = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data());
    DWORD size = static_cast<DWORD>(buffer.size());
    HANDLE find = ::FindFirstUrlCacheEntryA(nullptr, info, &size);
    if (!find) return urls;
    do {
        urls.insert(info->lpszSourceUrlName);
        size = static_cast<DWORD>(buffer.size());
    } while (::FindNextUrlCacheEntryA(find, info, &size));
    ::FindCloseUrlCache(find);
    return urls;
}

const std::vector<std::string> kPages = {"http://127.0.0.1:9/login/index.htm", "http://127.0.0.1:9/login/style.css",
                                         "http://127.0.0.1:9/game/main.htm", "http://127.0.0.1:9/game/img/band.gif",
                                         "http://127.0.0.1:9/game/%D3%CE%CF%B7.htm"};

}  // namespace

TEST(CachePurgeWinInet, EveryEntryGoes) {
    PurgeBrowserCache();
    for (const auto& url : kPages) ASSERT_TRUE(Seed(url, "<html>" + url + "</html>")) << url;
    for (const auto& url : kPages) ASSERT_TRUE(InCache(url)) << url;
    ASSERT_EQ(Listed(), std::set<std::string>(kPages.begin(), kPages.end()));

    const gs::PurgeStats stats = PurgeBrowserCache();

    for (const auto& url : kPages) EXPECT_FALSE(InCache(url)) << url;
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(stats.deleted, kPages.size());
    EXPECT_EQ(stats.passes, 2u);
}

TEST(CachePurgeWinInet, ARecordLargerThanTheBufferIsFetchedWithItsSize) {
    // Records of about 9 KB: the enumeration refuses them a 4096-byte buffer. Where such a
    // record comes in the walk follows the cache's own order; with these two names Wine puts
    // one first and the other later, and each case checks the branch its order takes.
    for (const std::string big : {"http://127.0.0.1:9/game/big-headers.htm", "http://127.0.0.1:9/game/late.htm"}) {
        SCOPED_TRACE(big);
        PurgeBrowserCache();
        for (const auto& url : kPages) ASSERT_TRUE(Seed(url, "x"));
        ASSERT_TRUE(Seed(big, "<html></html>", "HTTP/1.1 200 OK\r\nX-Filler: " + std::string(9000, 'x') + "\r\n\r\n"));
        ASSERT_TRUE(InCache(big));
        std::vector<std::string> order;
        {
            std::vector<uint8_t> buffer(1 << 20);
            auto* info = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data());
            DWORD size = static_cast<DWORD>(buffer.size());
            HANDLE find = ::FindFirstUrlCacheEntryA(nullptr, info, &size);
            ASSERT_NE(find, nullptr);
            do {
                order.push_back(info->lpszSourceUrlName);
                size = static_cast<DWORD>(buffer.size());
            } while (::FindNextUrlCacheEntryA(find, info, &size));
            ::FindCloseUrlCache(find);
        }

        const gs::PurgeStats stats = PurgeBrowserCache();

        EXPECT_FALSE(InCache(big));
        // Wherever the large record comes in the walk, it is fetched with its reported size
        // and the walk goes on: first in the cache, the second pass's first call gets it.
        EXPECT_EQ(stats.deleted, kPages.size() + 1) << (order.front() == big ? "first" : "met later");
        for (const auto& url : kPages) EXPECT_FALSE(InCache(url)) << url;
        EXPECT_TRUE(Listed().empty());
    }
}

TEST(CachePurgeWinInet, AnEmptyCacheEndsAfterTheSecondPass) {
    PurgeBrowserCache();
    ASSERT_TRUE(Listed().empty());
    const gs::PurgeStats stats = PurgeBrowserCache();
    EXPECT_EQ(stats.deleted, 0u);
    EXPECT_EQ(stats.passes, 2u);
    // And the cache still takes new entries afterwards.
    ASSERT_TRUE(Seed(kPages[0], "again"));
    EXPECT_TRUE(InCache(kPages[0]));
    PurgeBrowserCache();
    EXPECT_FALSE(InCache(kPages[0]));
}

TEST(CachePurgeWinInet, APageCallClearsTheCacheWithoutAnyWindow) {
    browsertest::InitOle();
    CDialog plain(IDD_GAME);  // a window that takes no page calls
    ASSERT_TRUE(plain.Create(IDD_GAME));
    SimpleBrowser browser;
    ASSERT_TRUE(browser.CreateFromControl(&plain, IDC_GAME_BROWSER, "http://127.0.0.1:9/"));
    browser.RegisterExternalMethods();
    for (const auto& url : kPages) ASSERT_TRUE(Seed(url, "x"));

    IDispatch* external = nullptr;
    browser.UIHandler()->GetExternal(&external);
    OLECHAR name[] = L"clear_cache";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    ASSERT_EQ(external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    DISPPARAMS none{};
    VARIANT result;
    ::VariantInit(&result);
    EXPECT_EQ(external->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(V_VT(&result), VT_EMPTY);
    for (const auto& url : kPages) EXPECT_FALSE(InCache(url)) << url;
    plain.DestroyWindow();
}

// Several copies of the shell share the user's one URL cache. A clear in one copy must leave
// another copy's open game working: its session cookie is no cache entry the purge walks, and
// a page file that copy has in use stays readable.
TEST(CachePurgeWinInet, AnotherCopysSessionAndTheFileItHasInUseSurviveAClear) {
    PurgeBrowserCache();
    const std::string game = "http://127.0.0.1:9/other-copy/game.htm";
    const std::string body = "<html>the other copy's game</html>";
    ASSERT_TRUE(Seed(game, body));
    ASSERT_TRUE(
        ::InternetSetCookieA("http://127.0.0.1:9/", "session", "other-copy; expires=Sat, 01-Jan-2050 00:00:00 GMT"));
    // The other copy's engine holds the page's file, as it does while the page reads it.
    std::vector<uint8_t> buffer(1 << 16);
    auto* info = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data());
    DWORD size = static_cast<DWORD>(buffer.size());
    ASSERT_TRUE(::RetrieveUrlCacheEntryFileA(game.c_str(), info, &size, 0));
    const std::string file = info->lpszLocalFileName;

    PurgeBrowserCache();

    char cookie[256] = {};
    DWORD cookie_size = sizeof cookie;
    EXPECT_TRUE(::InternetGetCookieA("http://127.0.0.1:9/", "session", cookie, &cookie_size));
    EXPECT_NE(std::string(cookie).find("other-copy"), std::string::npos) << cookie;
    FILE* f = std::fopen(file.c_str(), "rb");
    const bool opened = f != nullptr;
    std::string read(body.size(), '\0');
    if (f) {
        read.resize(std::fread(&read[0], 1, read.size(), f));
        std::fclose(f);
    }
    // Let go before any check: a lock left behind outlives this program in the prefix's cache.
    ::UnlockUrlCacheEntryFileA(game.c_str(), 0);
    EXPECT_TRUE(opened) << "the file in use went: " << file;
    EXPECT_EQ(read, body);
    PurgeBrowserCache();
    EXPECT_FALSE(InCache(game)) << "once let go, the next clear takes it";
    ::InternetSetCookieA("http://127.0.0.1:9/", "session", "gone; expires=Thu, 01-Jan-1970 00:00:00 GMT");
}

// The same across processes, as two copies of the shell run: a page file another process has in
// use is still there for it, whole, after a clear in this one.
TEST(CachePurgeWinInet, AFileAnotherProcessHasInUseSurvivesAClear) {
    PurgeBrowserCache();
    const std::string game = "http://127.0.0.1:9/other-process/game.htm";
    const std::string body = "<html>the-other-copy's-page</html>";
    ASSERT_TRUE(Seed(game, body));
    const std::string tag = std::to_string(::GetCurrentProcessId());
    const std::string ready_name = "gs-cache-holder-ready-" + tag, go_name = "gs-cache-holder-go-" + tag;
    HANDLE ready = ::CreateEventA(nullptr, TRUE, FALSE, ready_name.c_str());
    HANDLE go = ::CreateEventA(nullptr, TRUE, FALSE, go_name.c_str());
    ASSERT_TRUE(ready && go);
    uitest::ChildProcess holder;
    ASSERT_TRUE(holder.Start(uitest::ModuleFolder() + "\\cache_holder.exe", uitest::ModuleFolder(),
                             "\"" + game + "\" " + ready_name + " " + go_name + " \"" + body + "\""));
    const DWORD took = ::WaitForSingleObject(ready, 30000);
    if (took == WAIT_OBJECT_0) PurgeBrowserCache();
    // The word goes in every case, so that the other process lets its entry go before it ends.
    ::SetEvent(go);
    const int read = holder.WaitExit();
    ASSERT_EQ(took, WAIT_OBJECT_0) << "the other process took no file";
    EXPECT_EQ(read, 0) << "0: read whole; 3: the file went; 4: it changed";
    PurgeBrowserCache();
    EXPECT_FALSE(InCache(game)) << "once let go, the next clear takes it";
    ::CloseHandle(ready);
    ::CloseHandle(go);
}
