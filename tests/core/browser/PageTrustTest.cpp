/*
 * Tests the page trust rules: which frames may call the bridge, which addresses a page may open as
 * the game, how origins are written as text, and the gate on new windows. Frame and show-game rows
 * come from fixture tables; the other cases are written inline.
 */
#include "core/browser/PageTrust.h"

#include "../../common/PageTrustCases.h"

#include <gtest/gtest.h>

#include <string>

using namespace gs;

namespace {

// Fixtures are located from GS_SOURCE_DIR, so the test does not depend on the working directory.
std::string Fixture(const char* name) { return std::string(GS_SOURCE_DIR) + "/tests/fixtures/trust/" + name; }

}  // namespace

TEST(PageTrust, FrameTable) {
    const auto cases = gstest::LoadFrameCases(Fixture("frames.txt"));
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BridgeCallAllowed({c.caller_is_top, c.caller}, c.top_document, ParseFrameOrigins(c.frame_origins)),
                  c.allowed);
    }
}

TEST(PageTrust, ShowGameTable) {
    const auto cases = gstest::LoadShowGameCases(Fixture("show-game.txt"));
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShowGameAddress(c.address, c.calling_page), c.opens);
    }
}

TEST(PageTrust, OriginsAsText) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://Game.Example:80/a/b.htm?x#y", "http://game.example"},
        {"HTTPS://h:443", "https://h"},
        {"https://h:8443/", "https://h:8443"},
        {"http://h:0080/", "http://h"},
        {"http:\\\\h\\x.htm", "http://h"},
        {"http://user:pw@h:81/", "http://h:81"},
        {"http://[::1]:8080/x", "http://[::1]:8080"},
        {"http://[::1/x", "null"},
        {"http://[::1]x/", "null"},
        {"http://h:65536/", "null"},
        {"http://h:123456/", "null"},
        {"http://h:8a/", "null"},
        {"http://:80/", "null"},
        {"http:///", "null"},
        {"file:///C:/game/index.htm", "file://"},
        {"file:C:\\game\\index.htm", "file://"},
        {"file://LocalHost/x", "file://"},
        {"file://", "file://"},
        {"file://server/share/x", "null"},
        {"file:////server/share/x", "null"},
        {"about:blank", "null"},
        {"null", "null"},
        {"", "null"},
        {"C:\\game\\index.htm", "null"},
        {"game.example/x", "null"},
        {" \thttp://h/\n", "http://h"},
    };
    for (const auto& [address, text] : cases) {
        SCOPED_TRACE(address);
        EXPECT_EQ(OriginOf(address).Text(), text);
    }
    // An opaque origin equals nothing, not even another opaque origin built from the same text.
    EXPECT_NE(OriginOf("about:blank"), OriginOf("about:blank"));  // opaque equals nothing
    // Entries are split on white space; javascript:1 and null are dropped, leaving the http and
    // https origins.
    EXPECT_EQ(ParseFrameOrigins("  http://a:1\thttps://b/x\n\njavascript:1 null  ").size(), 2u);
    EXPECT_TRUE(ParseFrameOrigins("").empty());
}

// Tabs and line ends (which the table cannot hold) never hide a scheme: engines drop them
// before they read an address, and so does the rule.
TEST(PageTrust, HiddenSchemes) {
    const std::string file_page = "file:///opt/gameshell/server/index.htm";
    const std::string web_page = "http://127.0.0.1:8000/login.htm";
    // Tabs and line ends are removed anywhere before the scheme is read, so java\tscript is
    // refused and ht\ntp is accepted. Leading and trailing control bytes are trimmed before the
    // check.
    EXPECT_EQ(ShowGameAddress("java\tscript:alert(1)", file_page), std::nullopt);
    EXPECT_EQ(ShowGameAddress("fi\nle:///etc/passwd", web_page), std::nullopt);
    EXPECT_EQ(ShowGameAddress("\r\n\tfile:///etc/passwd", web_page), std::nullopt);
    EXPECT_EQ(ShowGameAddress("\x01\\\\evil.example\\share", file_page), std::nullopt);
    EXPECT_EQ(ShowGameAddress("\thttp://h/\x1f", web_page), "http://h/");
    EXPECT_EQ(ShowGameAddress("ht\ntp://h/g.htm", web_page), "http://h/g.htm");
    EXPECT_EQ(WebAddress("\x7fhttps://h/"), std::nullopt);  // DEL is no white space to engines
}

// New windows: web addresses only, one per gesture; a refused request leaves the gesture.
TEST(PageTrust, NewWindowsOnePerGesture) {
    // A request opens only with a gesture greater than the one last used, and only for an http or
    // https address, trimmed with its case kept. A refused request leaves its gesture unused.
    NewWindowGate gate;
    struct Step {
        const char* address;
        std::optional<uint64_t> gesture;
        std::optional<std::string> opens;
    };
    const Step steps[] = {
        {"http://ads.example/", std::nullopt, std::nullopt},  // no gesture behind it
        {"http://ads.example/1", 1, "http://ads.example/1"},
        {"http://ads.example/2", 1, std::nullopt},  // the same click again
        {"javascript:alert(1)", 2, std::nullopt},
        {"file:///etc/passwd", 2, std::nullopt},
        {"about:blank", 2, std::nullopt},
        {"\\\\evil.example\\share", 2, std::nullopt},
        {"  HTTPS://pay.example/x ", 2, "HTTPS://pay.example/x"},  // the refused ones left it
        {"https://pay.example/y", 2, std::nullopt},
        {"http://ads.example/3", 3, "http://ads.example/3"},
        {"http://ads.example/4", 1, std::nullopt},  // an earlier gesture
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.address);
        EXPECT_EQ(gate.Decide(s.address, s.gesture), s.opens);
    }
}
