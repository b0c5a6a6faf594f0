#include "core/browser/NavigationRule.h"

#include "../../common/HandOverCases.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

using namespace gs;

namespace {

// The expected client path is this folder followed by kClientSuffix, as the folder-length test
// checks.
const char kFolder[] = "C:\\Program Files";
const char kClient[] = "C:\\Program Files\\velko\\webgame\\jvkwebgame.exe";

// The table is UTF-8; the rule reads narrow text. A character with no CP936 form becomes '?',
// as the shells narrow (never a best-fit look-alike).
std::string Cp936(const std::string& utf8) {
    // Each UTF-8 character is converted on its own, so one unmappable character costs only its own
    // '?' and the rest of the string is still converted.
    iconv_t cd = iconv_open("CP936", "UTF-8");
    // iconv_open gives (iconv_t)-1 when the pair is unsupported; throwing fails the test instead
    // of comparing text that was never converted.
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP936 converter");
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The sequence length comes from the lead byte: below 0x80 is one byte, below 0xE0 two,
        // below 0xF0 three, else four. For example, lead 0xE4 gives 3.
        const size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::string ch = utf8.substr(i, len);
        // One CP936 character narrows to at most two bytes, so eight is ample.
        char buf[8];
        char* in = ch.data();
        char* o = buf;
        size_t in_left = ch.size(), out_left = sizeof buf;
        // iconv returns (size_t)-1 when the character has no CP936 form; otherwise buf up to o
        // holds the narrow bytes.
        if (iconv(cd, &in, &in_left, &o, &out_left) == static_cast<size_t>(-1))
            out += len == 4 ? "??" : "?";  // one per UTF-16 unit
        else out.append(buf, o);
        i += len;
    }
    iconv_close(cd);
    return out;
}

}  // namespace

TEST(NavigationRule, ArmsOnceThenLaunches) {
    NavigationState state;
    // Before the rule is armed an address with "http://" and '#' navigates normally.
    EXPECT_FALSE(DecideNavigation("http://game.example/play#id=1", kFolder, state));
    EXPECT_FALSE(state.web_main_seen);
    // A forward slash between web and main does not arm it.
    EXPECT_FALSE(DecideNavigation("http://x/web/main#a", kFolder, state));
    EXPECT_FALSE(state.web_main_seen);

    EXPECT_FALSE(DecideNavigation("file:///C:/srv/web\\main.htm", kFolder, state));
    EXPECT_TRUE(state.web_main_seen);

    const auto launch = DecideNavigation("http://game.example/a/b/play.htm#user=5&k=9", kFolder, state);
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->client_path, kClient);
    EXPECT_EQ(launch->parameters, "user=5&k=9|http://game.example/a/b/");
    EXPECT_TRUE(state.web_main_seen);  // never reset
}

// The shared table: the core's rule gives the Windows column for every address.
TEST(NavigationRule, HandOverTable) {
    // Asking for ten or more rows makes an unreadable or cut-short fixture fail here rather than
    // pass with few checks.
    const auto cases = gstest::LoadHandOverCases(std::string(GS_SOURCE_DIR) + "/tests/fixtures/handover/cases.txt");
    ASSERT_GE(cases.size(), 10u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row sets its own starting armed flag, so rows do not depend on one another.
        NavigationState state{c.armed};
        const auto launch = DecideNavigation(Cp936(c.address), kFolder, state);
        ASSERT_EQ(launch.has_value(), c.launches);
        if (launch) {
            EXPECT_EQ(launch->parameters, Cp936(c.launch_text));
            EXPECT_EQ(launch->client_path, kClient);
        }
    }
}

TEST(NavigationRule, ArmedAddressForms) {
    struct Case {
        const char* name;
        std::string url;
        std::optional<std::string> params;
    };
    const Case cases[] = {
        {"arms and launches in the same call", "http://h/web\\main/x#p", "p|http://h/web\\main/"},
        {"ends in '#'", "http://h/x#", "|http://h/"},
        {"last '/' inside the fragment", "http://h/x#a/b", "a/b|http://h/x#a/"},
        {"only the scheme's slashes", "http://host#f", "f|http://"},
        {"http:// later in the address", "https://h/?u=http://q/#f", "f|https://h/?u=http://q/"},
        {"first '#' is the mark", "http://h/#a#b", "a#b|http://h/"},
        {"https only never launches", "https://h/p#f", std::nullopt},
        {"scheme in another case", "HTTP://h/p#f", std::nullopt},
        {"no '#'", "http://h/p", std::nullopt},
        {"'#' as a trail byte is no mark", "http://h/\x81#x", std::nullopt},
        {"'#' after a double-byte character", "http://h/\xD6\xD0#x", "x|http://h/"},
        {"'/' as a trail byte is no base end", "http://h/a\x81/#f", "f|http://h/"},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NavigationState state{true};
        const auto launch = DecideNavigation(c.url, kFolder, state);
        ASSERT_EQ(launch.has_value(), c.params.has_value());
        if (launch) {
            EXPECT_EQ(launch->parameters, *c.params);
        }
    }
}

TEST(NavigationRule, MultibyteAwareArming) {
    NavigationState state;
    // 'w' as the trail byte of a double-byte character does not start "web\main".
    EXPECT_FALSE(DecideNavigation("http://h/\x81web\\main#f", kFolder, state));
    EXPECT_FALSE(state.web_main_seen);
    EXPECT_TRUE(DecideNavigation("http://h/\xD6\xD0web\\main#f", kFolder, state));
    EXPECT_TRUE(state.web_main_seen);
    // "http://" whose 'h' is a trail byte is not found.
    NavigationState armed{true};
    EXPECT_FALSE(DecideNavigation("x\x81http://h/#f", kFolder, armed));

    EXPECT_EQ(FindText("abc", ""), 0u);
    EXPECT_EQ(FindText("", "a"), std::string_view::npos);
    EXPECT_EQ(FindText("\x81\x5C\\", "\\"), 2u);
    EXPECT_EQ(FindText("ab", "abc"), std::string_view::npos);
}

TEST(NavigationRule, ProgramFilesFolderMissingOrTooLong) {
    const std::string url = "http://h/p#f";
    // This folder length makes folder plus suffix exactly 259 bytes, the longest path that still
    // launches; one byte more is refused.
    const std::string fits(260 - 1 - std::string(kClientSuffix).size(), 'p');
    struct Case {
        const char* name;
        std::optional<std::string> folder;
        bool launches;
    };
    const Case cases[] = {
        {"folder unknown", std::nullopt, false},
        {"folder empty", std::string(), false},
        {"client path exactly 259 bytes", fits, true},
        {"client path 260 bytes", fits + "p", false},
        {"folder alone overlong", std::string(400, 'p'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NavigationState state{true};
        // The view points into c.folder, which outlives the call.
        const std::optional<std::string_view> folder =
            c.folder ? std::optional<std::string_view>(*c.folder) : std::nullopt;
        const auto launch = DecideNavigation(url, folder, state);
        ASSERT_EQ(launch.has_value(), c.launches);
        if (launch) {
            EXPECT_EQ(launch->client_path, *c.folder + std::string(kClientSuffix));
            EXPECT_LT(launch->client_path.size(), kMaxPath);
        }
    }
}

TEST(NavigationRule, LocalPagePath) {
    // The local page is the directory followed by \..\server\index.htm. A directory of 259 bytes
    // is accepted and one of 260 is refused.
    EXPECT_EQ(LocalPagePath(std::string_view("C:\\Games\\shell")),
              std::optional<std::string>("C:\\Games\\shell\\..\\server\\index.htm"));
    const std::string longest(259, 'd');
    EXPECT_EQ(LocalPagePath(std::string_view(longest)), longest + "\\..\\server\\index.htm");
    // A directory that did not fit the buffer, or none at all, gives no local page rather
    // than a truncated path that names somewhere else.
    EXPECT_EQ(LocalPagePath(std::string_view(std::string(260, 'd'))), std::nullopt);
    EXPECT_EQ(LocalPagePath(std::string_view()), std::nullopt);
    EXPECT_EQ(LocalPagePath(std::nullopt), std::nullopt);
}

// Only a real navigation of the top document reaches the rule: a frame's, or a change within
// the document (pushState, replaceState, a fragment), neither arms nor launches.
TEST(NavigationRule, OnlyTopLevelDocumentLoads) {
    // kArm has no '#', so even a real load only arms the rule; checking fresh afterwards shows
    // whether arming took place.
    const char kArm[] = "http://h/web\\main/x.htm";
    const char kGo[] = "http://h/a/start.htm#sid=3";
    const struct {
        const char* name;
        NavigationSource source;
        bool launches;
    } cases[] = {
        {"top-level load", {true, false}, true},
        {"frame", {false, false}, false},
        {"same document", {true, true}, false},
        {"frame, same document", {false, true}, false},
    };
    // NavigationSource reads {top level, same document}: only {true, false} reaches the rule.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NavigationState armed{true};
        EXPECT_EQ(DecideNavigation(c.source, kGo, kFolder, armed).has_value(), c.launches);
        NavigationState fresh;
        EXPECT_EQ(DecideNavigation(c.source, kArm, kFolder, fresh).has_value(), false);
        EXPECT_EQ(fresh.web_main_seen, c.launches);  // only a real load arms the rule
    }
}

TEST(NavigationRule, LaunchTextEncodesOnlyControls) {
    // Lengths are given explicitly because a NUL byte would otherwise end the string at
    // construction. Only bytes below 0x20 and 0x7F become %XX, with upper-case hex.
    const std::pair<std::string, std::string> cases[] = {
        {std::string("a\x01"
                     "b\x1f"
                     "c\x7f"
                     "d",
                     7),
         "a%01b%1Fc%7Fd"},
        {std::string("\0\t\r\n", 4), "%00%09%0D%0A"},
        {" \"--x\" %0A %% \\ ' ", " \"--x\" %0A %% \\ ' "},
        {"\xD6\xD0\x81\x40\xFE\xFE", "\xD6\xD0\x81\x40\xFE\xFE"},  // double-byte text kept whole
        {"\x80\xFF", "\x80\xFF"},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(out);
        EXPECT_EQ(LaunchText(in), out);
    }
    NavigationState armed{true};
    // The fragment's newline and escape byte show up as %0A and %1B in the launch parameters.
    const auto launch = DecideNavigation("http://h/a/s.htm#x\ny\x1b", kFolder, armed);
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->parameters, "x%0Ay%1B|http://h/a/");
}
