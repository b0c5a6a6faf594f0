/*
 * Runs the skin checker over a fixture installation that starts clean and is broken one fault at a
 * time. It then tests the command-line side: argument parsing, the key, method, placement,
 * settings and layout listings, and the final report. SkinCheck is built from an Installation, and
 * Run returns findings whose kind, subject and text the cases match; ExitCode is expected to give
 * 0 for none and 1 for each broken case. The key table from SettingKeys is the reference for both
 * the empty-config case and the keys listing. Parse produces the CheckArguments that
 * ProgramListing answers, and the check, settings, layout and help actions get no text back.
 */
#include "core/app/SettingKeys.h"
#include "core/app/check/CheckCommand.h"
#include "core/app/check/SkinCheck.h"

#include "SkinFixture.h"

#include <gtest/gtest.h>

#include <sstream>

#include <functional>
#include <map>
#include <set>

namespace {

using Kind = gs::SkinFinding::Kind;
using skinfixture::Installation;

// Puts each finding on its own line as kind name, bracketed subject and text, so a failing
// expectation prints the whole list.
std::string Describe(const std::vector<gs::SkinFinding>& findings) {
    std::string s;
    for (const auto& f : findings)
        s += std::string(gs::FindingKindName(f.kind)) + " [" + f.subject + "] " + f.text + "\n";
    return s;
}

// The default Installation is the clean reference that each fault case below starts from, so it
// must give no finding and exit code 0.
TEST(SkinCheck, CleanInstallationHasNoFindings) {
    Installation inst;
    const auto findings = gs::SkinCheck(inst).Run();
    EXPECT_TRUE(findings.empty()) << Describe(findings);
    EXPECT_EQ(gs::CheckCommand::ExitCode(findings), 0);
}

// Each broken installation is the clean one with one fault, and the checker names exactly
// that fault.
TEST(SkinCheck, NamesEachFault) {
    // Each case breaks one thing with breakit, and mention must occur in the first finding's text.
    // Since an empty mention is found in any text, the hidden button's tip case checks only kind
    // and subject.
    struct Case {
        const char* name;
        std::function<void(Installation&)> breakit;
        Kind kind;
        std::string subject;
        std::string mention;  // part of the sentence
        size_t count = 1;     // findings in all; the named one comes first
    };
    // The expected texts name the value the shell would use, such as 6 for "6px" and 0 for "wide"
    // or a missing number key. Image sizes come from headers alone. 9000 x 9000 is 81,000,000
    // pixels, and 17 frames of 2048 x 2048 come to 71,303,168. Both are above 64 Mi (67,108,864),
    // although one such frame is only 4,194,304.
    const Case cases[] = {
        {"missing number key", [](Installation& i) { i.keys.erase("game_closebtn_posx"); }, Kind::MissingKey,
         "game_closebtn_posx", "reads it as 0"},
        {"missing text key", [](Installation& i) { i.keys.erase("version"); }, Kind::MissingKey, "version",
         "empty text"},
        {"missing tip of a hidden button", [](Installation& i) { i.keys.erase("game_paybtn_tips"); }, Kind::MissingKey,
         "game_paybtn_tips", ""},
        {"letters for a number", [](Installation& i) { i.keys["login_browserctrl_width"] = "wide"; }, Kind::NotANumber,
         "login_browserctrl_width", "reads it as 0"},
        {"unit after a number", [](Installation& i) { i.keys["game_title_posy"] = "6px"; }, Kind::NotANumber,
         "game_title_posy", "reads it as 6"},
        {"number too large", [](Installation& i) { i.keys["game_title_posx"] = "99999999999"; }, Kind::NotANumber,
         "game_title_posx", "99999999999"},
        {"colour out of range", [](Installation& i) { i.keys["game_title_r"] = "300"; }, Kind::OutOfRange,
         "game_title_r", "44"},
        {"missing image file", [](Installation& i) { i.files.erase("data\\g_close_over.bmp"); }, Kind::MissingImage,
         "data\\g_close_over.bmp", "does not exist"},
        {"empty image key", [](Installation& i) { i.keys["game_bg"] = ""; }, Kind::MissingImage, "game_bg", "empty"},
        {"a FIFO in place of a face",
         [](Installation& i) {
             // The face's bytes are dropped and its kind set, so the checker meets a name that
             // exists but is not a regular file; the folder case below does the same with
             // Directory.
             i.files.erase("data\\g_close_over.bmp");
             i.kinds["data\\g_close_over.bmp"] = gs::FileKind::Special;
         },
         Kind::MissingImage, "data\\g_close_over.bmp", "not a regular file"},
        {"a folder in place of a face",
         [](Installation& i) {
             i.files.erase("data\\g_close_over.bmp");
             i.kinds["data\\g_close_over.bmp"] = gs::FileKind::Directory;
         },
         Kind::MissingImage, "data\\g_close_over.bmp", "is a folder"},
        {"a face whose header announces 9000 x 9000 pixels",
         [](Installation& i) { i.files["data\\l_mini_normal.bmp"] = skinfixture::Png(9000, 9000); }, Kind::BadImage,
         "data\\l_mini_normal.bmp", "9000 x 9000 pixels, over the 64 Mi pixels"},
        {"a login background of 17 frames of 2048 x 2048",
         [](Installation& i) { i.exe_files["data\\login.png"] = skinfixture::GifFrames(2048, 2048, 17); },
         Kind::BadImage, "data\\login.png", "2048 x 2048 pixels in 17 frames"},
        {"corrupt bitmap", [](Installation& i) { i.files["data\\g_tray_down.bmp"].resize(60); }, Kind::BadImage,
         "data\\g_tray_down.bmp", "cut short"},
        {"png as a button face", [](Installation& i) { i.files["data\\l_mini_normal.bmp"] = skinfixture::Png(20, 20); },
         Kind::BadImage, "data\\l_mini_normal.bmp", "needs a BMP"},
        {"corrupt login background", [](Installation& i) { i.exe_files["data\\login.png"][30] ^= 0xFF; },
         Kind::BadImage, "data\\login.png", "check sum"},
        {"login background only in the installation",
         [](Installation& i) {
             // The login background is looked for among exe_files. The same bytes under files
             // alone, with exe_files emptied, must still be reported missing from beside the
             // shell's executable.
             i.files["data\\login.png"] = i.exe_files["data\\login.png"];
             i.exe_files.clear();
         },
         Kind::MissingImage, "data\\login.png", "beside the shell's executable"},
        {"face larger than its button",
         [](Installation& i) { i.files["data\\g_cache_normal.bmp"] = skinfixture::Bmp(24, 20); }, Kind::WrongSize,
         "data\\g_cache_normal.bmp", "24 x 20"},
        {"login face smaller than its button",
         [](Installation& i) { i.files["data\\l_close_down.bmp"] = skinfixture::Bmp(20, 18); }, Kind::WrongSize,
         "data\\l_close_down.bmp", "20 x 18"},
        {"corner image size", [](Installation& i) { i.files["data\\corner.bmp"] = skinfixture::Bmp(80, 31); },
         Kind::WrongSize, "data\\corner.bmp", "81 x 30"},
        {"overlapping buttons", [](Installation& i) { i.keys["game_winbtn_posx"] = "40"; }, Kind::Overlap,
         "close button / window-mode button", "overlap in the game window"},
        {"button below the band", [](Installation& i) { i.keys["game_minibtn_posy"] = "15"; }, Kind::OutsideBand,
         "minimise button", "31-pixel band"},
        {"button past the right edge", [](Installation& i) { i.keys["game_closebtn_posx"] = "10"; }, Kind::OutsideBand,
         "close button", "band"},
        {"button past the left edge only when narrow", [](Installation& i) { i.keys["game_forumbtn_posx"] = "1010"; },
         Kind::OutsideBand, "forum button", "when the window is 1000 pixels wide",
         2},  // and it covers the corner image there
        {"button over the title only when narrow", [](Installation& i) { i.keys["game_servicebtn_posx"] = "900"; },
         Kind::Overlap, "service button / title", "when it is 1000 pixels wide"},
        {"title below the band", [](Installation& i) { i.keys["game_title_posy"] = "20"; }, Kind::OutsideBand, "title",
         "band"},
        {"visible button with no size", [](Installation& i) { i.keys["game_traybtn_width"] = "0"; }, Kind::ZeroSize,
         "game_traybtn_width", "does not show"},
        {"login button outside the background", [](Installation& i) { i.keys["login_closebtn_posx"] = "390"; },
         Kind::OutsideWindow, "login close button", "400 x 300"},
        {"login buttons overlap", [](Installation& i) { i.keys["login_minibtn_posx"] = "360"; }, Kind::Overlap,
         "login minimise button / login close button", "login window"},
        {"empty login address, no local page", [](Installation& i) { i.keys["login_url"] = ""; }, Kind::MissingPage,
         "..\\server\\index.htm", "does not exist"},
        {"frame origin that is no origin",
         [](Installation& i) {
             // Spaces and a tab separate the entries. With one finding expected, only javascript:x
             // is refused, while the https origin and the http one with a port pass.
             i.keys["page_frame_origins"] = "https://ads.example  javascript:x \t http://w.example:81";
         },
         Kind::NotAnOrigin, "page_frame_origins", "\"javascript:x\" is not an origin"},
        {"missing icon", [](Installation& i) { i.files.erase("data\\main.ico"); }, Kind::MissingImage, "data\\main.ico",
         "no icon"},
        {"bitmap as icon", [](Installation& i) { i.files["data\\main.ico"] = skinfixture::Bmp(16, 16); },
         Kind::BadImage, "data\\main.ico", "icon file"},
        {"bad encoding", [](Installation& i) { i.keys["game_title"] = "\xE4\xB8\xAD\xE6\x96\x87"; }, Kind::Encoding,
         "config.xml", "look like UTF-8"},
    };
    // Each case starts from a fresh clean Installation. The count is asserted before findings[0]
    // is read, so a short list stops the case instead of indexing past its end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Installation inst;
        c.breakit(inst);
        const auto findings = gs::SkinCheck(inst).Run();
        ASSERT_EQ(findings.size(), c.count) << Describe(findings);
        EXPECT_EQ(findings[0].kind, c.kind) << Describe(findings);
        EXPECT_EQ(findings[0].subject, c.subject);
        EXPECT_NE(findings[0].text.find(c.mention), std::string::npos) << findings[0].text;
        EXPECT_EQ(gs::CheckCommand::ExitCode(findings), 1);
    }
}

// An empty login address counts as a fault only while ..\server\index.htm is absent; here that
// file holds three bytes, and no finding is left.
TEST(SkinCheck, EmptyLoginAddressWithLocalPageIsFine) {
    Installation inst;
    inst.keys["login_url"] = "";
    inst.files["..\\server\\index.htm"] = {'<', 'p', '>'};
    const auto findings = gs::SkinCheck(inst).Run();
    EXPECT_TRUE(findings.empty()) << Describe(findings);
}

// Without a readable config the check stops after one finding, whereas an empty but readable
// config yields one finding per required key.
TEST(SkinCheck, NoUsableConfigStopsAtOneFinding) {
    Installation missing;
    missing.has_config = false;
    auto findings = gs::SkinCheck(missing).Run();
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].kind, Kind::NoConfig);

    Installation broken;
    broken.parses = false;
    findings = gs::SkinCheck(broken).Run();
    ASSERT_EQ(findings.size(), 1u) << Describe(findings);
    EXPECT_NE(findings[0].text.find("not well-formed"), std::string::npos);

    // config.xml is a FIFO: never read, and said so.
    Installation fifo;
    // has_config false alone means no file; the Special kind on config.xml changes the finding to
    // say the name is not a regular file.
    fifo.has_config = false;
    fifo.kinds["config.xml"] = gs::FileKind::Special;
    findings = gs::SkinCheck(fifo).Run();
    ASSERT_EQ(findings.size(), 1u) << Describe(findings);
    EXPECT_NE(findings[0].text.find("config.xml is not a regular file"), std::string::npos) << findings[0].text;

    // A document the readers refuse for its entities is told apart from a malformed one.
    Installation bomb;
    bomb.parses = false;
    // One 100000-byte entity used 50 times would expand to 5,000,000 bytes, over 4 MiB
    // (4,194,304), though the document itself is about 100 kB. The one finding must give that
    // cause instead of calling the file malformed.
    bomb.config_text = "<!DOCTYPE c [<!ENTITY e \"" + std::string(100000, 'x') + "\">]><c>";
    for (int i = 0; i < 50; ++i) bomb.config_text += "<k>&e;</k>";
    bomb.config_text += "</c>";
    findings = gs::SkinCheck(bomb).Run();
    ASSERT_EQ(findings.size(), 1u) << Describe(findings);
    EXPECT_NE(findings[0].text.find("entities would add more than 4 MiB"), std::string::npos) << findings[0].text;

    // A file the parser rejects because of its encoding shows both causes.
    Installation utf16;
    utf16.parses = false;
    // Two bytes of byte-order mark come first, then each character of a UTF-8 declaration followed
    // by a zero byte. The encoding finding must come first and the NoConfig finding for the failed
    // parse second.
    utf16.config_text = "\xFF\xFE";
    for (char c : std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"))
        utf16.config_text += std::string{c, '\0'};
    findings = gs::SkinCheck(utf16).Run();
    ASSERT_EQ(findings.size(), 2u) << Describe(findings);
    EXPECT_EQ(findings[0].kind, Kind::Encoding);
    EXPECT_EQ(findings[1].kind, Kind::NoConfig);
}

TEST(SkinCheck, EmptyConfigNamesEveryKeyTheShellReads) {
    Installation inst;
    inst.keys.clear();
    const auto findings = gs::SkinCheck(inst).Run();
    // A multiset keeps repeats, so a key reported twice is counted twice and then caught by the
    // comparison below.
    std::multiset<std::string> missing;
    for (const auto& f : findings)
        if (f.kind == Kind::MissingKey) missing.insert(f.subject);
    // 20 login keys, 10 other game keys, 85 button keys, the version.
    EXPECT_EQ(missing.size(), 116u) << Describe(findings);
    // Exactly the core's key table.
    std::multiset<std::string> table;
    // Optional keys are left out of the expected set, because an empty config must not report
    // them.
    for (const auto& key : gs::SettingKeys())
        if (!key.optional) table.insert(key.name);
    std::string differ;
    // differ lists keys that are reported but absent from the table or reported more than once,
    // then table keys that are never reported. It is empty only when both sides match exactly.
    for (const auto& k : missing)
        if (!table.count(k) || missing.count(k) > 1) differ += " reported:" + k;
    for (const auto& k : table)
        if (!missing.count(k)) differ += " not reported:" + k;
    EXPECT_EQ(differ, "");
}

// The key table itself, against names and kinds written here.
TEST(SettingKeys, EveryKeyOnceWithItsKind) {
    std::map<std::string, gs::SettingKind> kinds;
    // emplace returns false for a name already in the map, so a repeated key fails with its name
    // printed.
    for (const auto& key : gs::SettingKeys()) EXPECT_TRUE(kinds.emplace(key.name, key.kind).second) << key.name;
    // 117 names here against the 116 required keys reported by the empty-config test leaves one
    // optional key.
    EXPECT_EQ(kinds.size(), 117u);
    using K = gs::SettingKind;
    const std::pair<const char*, K> some[] = {
        {"login_bg", K::Image},
        {"login_url", K::Address},
        {"login_closebtn_over", K::Image},
        {"login_minibtn_height", K::Number},
        {"game_title", K::Text},
        {"game_title_b", K::Number},
        {"game_gamepic_normal", K::Image},
        {"game_traybtn_tips", K::Text},
        {"game_paybtn_url", K::Address},
        {"game_servicebtn_url", K::Address},
        {"game_refreshbtn_posx", K::Number},
        {"version", K::Text},
        {"game_closebtn_callbacktips", K::Text},
        {"page_frame_origins", K::Text},
    };
    for (const auto& [name, kind] : some) {
        SCOPED_TRACE(name);
        ASSERT_EQ(kinds.count(name), 1u);
        EXPECT_EQ(kinds[name], kind);
    }
    // No close-button address key exists, although paybtn and servicebtn have url keys of kind
    // Address.
    EXPECT_EQ(kinds.count("game_closebtn_url"), 0u);
}

// A huge value is shown by its start and its length, never half of a double-byte
// character, so one bad setting cannot flood the report.
TEST(SkinCheck, ShowsOnlyTheStartOfAHugeValue) {
    Installation inst;
    // The value is 1 + 63 + 1048576 = 1048640 bytes, and its first 64 bytes fill the shown start
    // exactly, so no character is cut.
    inst.keys["game_title_posx"] = "9" + std::string(63, 'x') + std::string(1 << 20, 'y');
    // 63 single bytes, then a double-byte character across the 64-byte mark.
    inst.keys["game_bg"] = std::string(58, 'a') + "\xB1\xB3" + std::string(1 << 20, 'b');
    const auto findings = gs::SkinCheck(inst).Run();
    bool number = false, image = false;
    for (const auto& f : findings) {
        // No finding text may reach 300 bytes, whichever key it is about.
        EXPECT_LT(f.text.size(), 300u) << f.text.substr(0, 300);
        if (f.kind == Kind::NotANumber && f.subject == "game_title_posx") {
            number = true;
            EXPECT_NE(f.text.find("\"9" + std::string(63, 'x') + "... (1048640 bytes)\""), std::string::npos) << f.text;
        }
        if (f.kind == Kind::MissingImage && f.text.find("(game_bg)") != std::string::npos) {
            image = true;
            // "data\\" and 58 bytes leave one byte: the character does not fit and is left out.
            EXPECT_NE(f.text.find("data\\" + std::string(58, 'a') + "... (1048641 bytes)"), std::string::npos)
                << f.text;
        }
    }
    EXPECT_TRUE(number) << Describe(findings);
    EXPECT_TRUE(image) << Describe(findings);
}

TEST(CheckCommand, Arguments) {
    using Action = gs::CheckArguments::Action;
    // Parse takes one installation folder, with the exe folder defaulting to it and --exe-dir
    // allowed before or after; --help or -h asks for help even after a folder. The print actions
    // take only their own operands. --print-settings and --print-layout fall back to ".", and
    // --print-keys and --print-methods take nothing. --print-placement takes two x,y,width,height
    // rectangles of plain integers that fit, where a negative origin is fine but a width of 0 or
    // below is not. Anything extra, missing, unknown or empty is a usage error.
    struct Case {
        std::vector<std::string> args;
        Action action;
        const char* install;
        const char* exe;
    } const cases[] = {
        {{"inst"}, Action::Check, "inst", "inst"},
        {{"--exe-dir", "bin", "inst"}, Action::Check, "inst", "bin"},
        {{"inst", "--exe-dir", "bin"}, Action::Check, "inst", "bin"},
        {{"--help"}, Action::Help, "", ""},
        {{"inst", "-h"}, Action::Help, "", ""},
        {{}, Action::UsageError, "", ""},
        {{"a", "b"}, Action::UsageError, "", ""},
        {{"--exe-dir"}, Action::UsageError, "", ""},
        {{"--verbose", "inst"}, Action::UsageError, "", ""},
        {{""}, Action::UsageError, "", ""},
        {{"--print-settings"}, Action::PrintSettings, ".", "."},
        {{"--print-settings", "inst"}, Action::PrintSettings, "inst", "inst"},
        {{"inst", "--print-layout", "1280"}, Action::PrintLayout, "inst", "inst"},
        {{"--print-layout", "1280x720"}, Action::PrintLayout, ".", "."},
        {{"--print-layout"}, Action::UsageError, "", ""},
        {{"--print-layout", "wide"}, Action::UsageError, "", ""},
        {{"--print-layout", "0"}, Action::UsageError, "", ""},
        {{"--print-layout", "-5"}, Action::UsageError, "", ""},
        {{"--print-layout", "99999999999"}, Action::UsageError, "", ""},
        {{"--print-layout", "1280x"}, Action::UsageError, "", ""},
        {{"--print-settings", "--print-layout", "800"}, Action::UsageError, "", ""},
        {{"--print-settings", "a", "b"}, Action::UsageError, "", ""},
        {{"--print-settings", "--bogus"}, Action::UsageError, "", ""},
        {{"--print-keys"}, Action::PrintKeys, "", ""},
        {{"--print-methods"}, Action::PrintMethods, "", ""},
        {{"--print-keys", "inst"}, Action::UsageError, "", ""},
        {{"--print-methods", "--exe-dir", "bin"}, Action::UsageError, "", ""},
        {{"--print-keys", "--print-methods"}, Action::UsageError, "", ""},
        {{"--print-methods", "--print-settings"}, Action::UsageError, "", ""},
        {{"--print-placement", "0,24,1280,776", "0,0,1280,800"}, Action::PrintPlacement, "", ""},
        {{"--print-placement", "-1920,0,1920,1040", "-1920,0,1920,1080"}, Action::PrintPlacement, "", ""},
        {{"--print-placement", "0,0,1280,800"}, Action::UsageError, "", ""},
        {{"--print-placement", "0,0,1280,800", "0,0,1280"}, Action::UsageError, "", ""},
        {{"--print-placement", "0,0,1280,800", "0,0,1280,800,5"}, Action::UsageError, "", ""},
        {{"--print-placement", "0,0,0,800", "0,0,1280,800"}, Action::UsageError, "", ""},
        {{"--print-placement", "0,0,-1280,800", "0,0,1280,800"}, Action::UsageError, "", ""},
        {{"--print-placement", "0,0,1280,800", "0,,1280,800"}, Action::UsageError, "", ""},
        {{"--print-placement", "0,0,1280,800", "99999999999,0,1280,800"}, Action::UsageError, "", ""},
        {{"--print-placement", "0,0,1280,800", "0, 0,1280,800"}, Action::UsageError, "", ""},
        {{"--print-placement", "0,0,1280,800", "0,0,1280,800", "inst"}, Action::UsageError, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const gs::CheckArguments a = gs::CheckCommand::Parse(c.args);
        EXPECT_EQ(a.action, c.action);
        // Folders are compared only for actions that carry them, and every usage error must come
        // with an error text.
        if (c.action != Action::UsageError && c.action != Action::Help) {
            EXPECT_EQ(a.installation, c.install);
            EXPECT_EQ(a.exe_folder, c.exe);
        }
        if (c.action == Action::UsageError) {
            EXPECT_FALSE(a.error.empty());
        }
    }
}

// The names the documentation is checked against come from these listings, so each line
// must carry a real key or method with its kind or argument count and window.
TEST(CheckCommand, ProgramListingsNameTheKeysAndMethods) {
    using Action = gs::CheckArguments::Action;
    // A default CheckArguments with only the action set is enough for the keys and methods
    // listings.
    gs::CheckArguments args;
    args.action = Action::PrintKeys;
    const std::string keys = gs::CheckCommand::ProgramListing(args).value_or("");
    for (const char* line : {"login_bg image\n", "login_url address\n", "login_closebtn_over image\n",
                             "game_title_r number\n", "game_closebtn_callbacktips text\n", "game_traybtn_tips text\n",
                             "game_forumbtn_url address\n", "version text\n", "page_frame_origins text optional\n"})
        EXPECT_NE(keys.find(line), std::string::npos) << line;
    EXPECT_EQ(keys.find("game_closebtn_url"), std::string::npos);
    std::istringstream key_lines(keys);
    for (std::string line; std::getline(key_lines, line);) {
        // Each line must be a name, one space and one of the four kinds, with " optional" as the
        // only allowed suffix.
        const size_t space = line.find(' ');
        ASSERT_NE(space, std::string::npos) << line;
        std::string kind = line.substr(space + 1);
        const size_t flag = kind.find(' ');
        if (flag != std::string::npos) {
            EXPECT_EQ(kind.substr(flag), " optional") << line;
            kind.resize(flag);
        }
        EXPECT_TRUE(kind == "number" || kind == "text" || kind == "image" || kind == "address") << line;
    }

    args.action = Action::PrintMethods;
    // The methods listing is compared whole: name, argument count and the window the method
    // belongs to, which is game, login or either.
    EXPECT_EQ(gs::CheckCommand::ProgramListing(args).value_or(""),
              "home 0 either\n"
              "set_name 1 game\n"
              "show_game 1 login\n"
              "close_login 0 login\n"
              "show_login 0 login\n"
              "clear_cache 0 either\n"
              "full_screen 0 game\n"
              "set_window 0 game\n"
              "get_mini_ver 0 either\n");

    // These actions get no value from ProgramListing at all, not even an empty string.
    for (Action other : {Action::Check, Action::PrintSettings, Action::PrintLayout, Action::Help}) {
        args.action = other;
        EXPECT_FALSE(gs::CheckCommand::ProgramListing(args).has_value());
    }
}

// The harness places nothing itself: it asks this listing where the game window goes. The
// 1000 x 800 window is centred on a span as large as the work area counted from the monitor's
// own corner, so a panel on the top or left does not shift it, and it may hang over the edges.
TEST(CheckCommand, PlacementListingAnswersForTheMonitorGiven) {
    struct Case {
        const char* work_area;
        const char* bounds;
        const char* listing;
    } const cases[] = {
        {"0,0,1280,800", "0,0,1280,800", "window 140 0 1000 800\nwork_area 0 0 1280 800\nfull_screen 0 0 1280 800\n"},
        {"0,24,1280,776", "0,0,1280,800",
         "window 140 -12 1000 800\nwork_area 0 24 1280 776\nfull_screen 0 0 1280 800\n"},
        {"64,0,1216,800", "0,0,1280,800", "window 108 0 1000 800\nwork_area 64 0 1216 800\nfull_screen 0 0 1280 800\n"},
        {"1280,0,1920,1040", "1280,0,1920,1080",
         "window 1740 120 1000 800\nwork_area 1280 0 1920 1040\nfull_screen 1280 0 1920 1080\n"},
        {"-1024,0,1024,738", "-1024,0,1024,768",
         "window -1012 -31 1000 800\nwork_area -1024 0 1024 738\nfull_screen -1024 0 1024 768\n"},
    };
    // Rectangles are x,y,width,height. In case two the span starts at the monitor's corner (0,0)
    // with the work area's size 1280 x 776. So x = (1280 - 1000) / 2 = 140 and y = (776 - 800) / 2
    // = -12, above the top edge. On the left-hand monitor, x = -1024 + (1024 - 1000) / 2 = -1012
    // and y = (738 - 800) / 2 = -31.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.work_area) + " on " + c.bounds);
        const gs::CheckArguments a = gs::CheckCommand::Parse({"--print-placement", c.work_area, c.bounds});
        ASSERT_EQ(a.action, gs::CheckArguments::Action::PrintPlacement) << a.error;
        EXPECT_EQ(gs::CheckCommand::ProgramListing(a).value_or(""), c.listing);
    }
}

// A bare width leaves layout_height at -1; WIDTHxHEIGHT sets both, and an installation folder may
// follow.
TEST(CheckCommand, LayoutSizes) {
    const gs::CheckArguments one = gs::CheckCommand::Parse({"--print-layout", "1280"});
    EXPECT_EQ(one.layout_width, 1280);
    EXPECT_EQ(one.layout_height, -1);
    const gs::CheckArguments two = gs::CheckCommand::Parse({"--print-layout", "1280x720", "inst"});
    EXPECT_EQ(two.layout_width, 1280);
    EXPECT_EQ(two.layout_height, 720);
}

TEST(CheckCommand, SettingsListingKeepsEveryValueOnOneLine) {
    // Lines come out as key=value in key order, though the map is written b, a, c, and the
    // converter is applied to keys and values alike. A backslash is doubled and a newline becomes
    // backslash n. So e's literal backslash-n turns into two backslashes and N, and stays distinct
    // from b's real newline. An equals sign inside a value is kept as it is.
    const ConfigStore::Map values = {{"b", "two\nlines"}, {"a", "C:\\dir\\"}, {"c", ""}, {"d", "x=y"}, {"e", "\\n"}};
    auto upper = [](const std::string& s) {  // stands in for the CP936 to UTF-8 conversion
        std::string u = s;
        for (char& c : u)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        return u;
    };
    EXPECT_EQ(gs::CheckCommand::SettingsListing(values, upper),
              "A=C:\\\\DIR\\\\\n"
              "B=TWO\\nLINES\n"
              "C=\n"
              "D=X=Y\n"
              "E=\\\\N\n");
    // An empty map gives an empty listing, with no stray newline.
    EXPECT_EQ(gs::CheckCommand::SettingsListing({}, upper), "");
}

TEST(CheckCommand, LayoutListingNamesWhatTheWindowsPlace) {
    ConfigStore config;
    const char* const buttons[][3] = {{"close", "30", "2"}, {"win", "56", "2"}, {"pay", "300", "4"}};
    for (const auto& b : buttons) {
        const std::string p = std::string("game_") + b[0] + "btn_";
        config.Set(p + "posx", b[1]);
        config.Set(p + "posy", b[2]);
        config.Set(p + "width", "22");
        config.Set(p + "height", "20");
    }
    config.Set("game_title_posx", "90");
    config.Set("game_title_posy", "7");
    config.Set("login_closebtn_posx", "530");
    config.Set("login_closebtn_width", "22");
    // Game-window x positions count from the right edge. Close at posx 30 lands at 1270 - 30 =
    // 1240, win at 56 lands at 1214, and pay at 300 lands at 970. Buttons with no keys come out at
    // 1270 with no size. The title's 90 and the login close button's 530 are kept as given. The
    // browser box fills the height below the 31-pixel band: 700 - 31 = 669.
    const std::string listing = gs::CheckCommand::LayoutListing(gs::CheckCommand::Layout(config, 1270, 700));
    EXPECT_EQ(listing,
              "closebtn 1240 2 22 20\n"
              "winbtn 1214 2 22 20\n"
              "minibtn 1270 0 0 0\n"
              "traybtn 1270 0 0 0\n"
              "cachebtn 1270 0 0 0\n"
              "refreshbtn 1270 0 0 0\n"
              "servicebtn 1270 0 0 0\n"
              "forumbtn 1270 0 0 0\n"
              "webbtn 1270 0 0 0 hidden\n"
              "paybtn 970 4 22 20 hidden\n"
              "title 90 7 70 18\n"
              "gamepic 0 0 80 31\n"
              "corner 0 0 81 30\n"
              "browser 0 31 1270 669\n"
              "login_browserctrl 0 0 0 0\n"
              "login_minibtn 0 0 0 0\n"
              "login_closebtn 530 0 22 0\n");
    // Without a height the page's box is left out.
    EXPECT_EQ(gs::CheckCommand::LayoutListing(gs::CheckCommand::Layout(config, 1270, -1)).find("browser "),
              std::string::npos);
}

TEST(CheckCommand, ReportEndsWithACount) {
    EXPECT_EQ(gs::CheckCommand::Report({}, "demo"), "demo: no findings\n");
    // Each finding becomes its kind name and text, leaving the subject out, and a last line gives
    // the count with the name passed in; with no findings it says so instead.
    const std::vector<gs::SkinFinding> two = {{Kind::MissingKey, "a", "x"}, {Kind::Overlap, "b", "y"}};
    EXPECT_EQ(gs::CheckCommand::Report(two, "demo"), "missing key: x\noverlap: y\ndemo: 2 findings\n");
}

}  // namespace
