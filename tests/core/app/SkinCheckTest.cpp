#include "core/app/check/CheckCommand.h"
#include "core/app/check/SkinCheck.h"

#include "SkinFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Kind = gs::SkinFinding::Kind;
using skinfixture::Installation;

std::string Describe(const std::vector<gs::SkinFinding>& findings) {
    std::string s;
    for (const auto& f : findings) s += std::string(gs::FindingKindName(f.kind)) + " [" + f.subject + "] " + f.text + "\n";
    return s;
}

TEST(SkinCheck, CleanInstallationHasNoFindings) {
    Installation inst;
    const auto findings = gs::SkinCheck(inst).Run();
    EXPECT_TRUE(findings.empty()) << Describe(findings);
    EXPECT_EQ(gs::CheckCommand::ExitCode(findings), 0);
}

// Each broken installation is the clean one with one fault, and the checker names exactly
// that fault.
TEST(SkinCheck, NamesEachFault) {
    struct Case {
        const char* name;
        std::function<void(Installation&)> breakit;
        Kind kind;
        std::string subject;
        std::string mention;  // part of the sentence
        size_t count = 1;     // findings in all; the named one comes first
    };
    const Case cases[] = {
        {"missing number key", [](Installation& i) { i.keys.erase("game_closebtn_posx"); }, Kind::MissingKey,
         "game_closebtn_posx", "reads it as 0"},
        {"missing text key", [](Installation& i) { i.keys.erase("version"); }, Kind::MissingKey, "version", "empty text"},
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
        {"corrupt bitmap", [](Installation& i) { i.files["data\\g_tray_down.bmp"].resize(60); }, Kind::BadImage,
         "data\\g_tray_down.bmp", "cut short"},
        {"png as a button face", [](Installation& i) { i.files["data\\l_mini_normal.bmp"] = skinfixture::Png(20, 20); },
         Kind::BadImage, "data\\l_mini_normal.bmp", "needs a BMP"},
        {"corrupt login background", [](Installation& i) { i.exe_files["data\\login.png"][30] ^= 0xFF; },
         Kind::BadImage, "data\\login.png", "check sum"},
        {"login background only in the installation",
         [](Installation& i) { i.files["data\\login.png"] = i.exe_files["data\\login.png"]; i.exe_files.clear(); },
         Kind::MissingImage, "data\\login.png", "beside the shell's executable"},
        {"face larger than its button", [](Installation& i) { i.files["data\\g_cache_normal.bmp"] = skinfixture::Bmp(24, 20); },
         Kind::WrongSize, "data\\g_cache_normal.bmp", "24 x 20"},
        {"login face smaller than its button", [](Installation& i) { i.files["data\\l_close_down.bmp"] = skinfixture::Bmp(20, 18); },
         Kind::WrongSize, "data\\l_close_down.bmp", "20 x 18"},
        {"corner image size", [](Installation& i) { i.files["data\\corner.bmp"] = skinfixture::Bmp(80, 31); },
         Kind::WrongSize, "data\\corner.bmp", "81 x 30"},
        {"overlapping buttons", [](Installation& i) { i.keys["game_winbtn_posx"] = "40"; }, Kind::Overlap,
         "close button / window-mode button", "overlap in the game window"},
        {"button below the band", [](Installation& i) { i.keys["game_minibtn_posy"] = "15"; }, Kind::OutsideBand,
         "minimise button", "31-pixel band"},
        {"button past the right edge", [](Installation& i) { i.keys["game_closebtn_posx"] = "10"; }, Kind::OutsideBand,
         "close button", "band"},
        {"button past the left edge only when narrow",
         [](Installation& i) { i.keys["game_forumbtn_posx"] = "1010"; }, Kind::OutsideBand, "forum button",
         "when the window is 1000 pixels wide", 2},  // and it covers the corner image there
        {"button over the title only when narrow",
         [](Installation& i) { i.keys["game_servicebtn_posx"] = "900"; }, Kind::Overlap, "service button / title",
         "when it is 1000 pixels wide"},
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
        {"missing icon", [](Installation& i) { i.files.erase("data\\main.ico"); }, Kind::MissingImage, "data\\main.ico",
         "no icon"},
        {"bitmap as icon", [](Installation& i) { i.files["data\\main.ico"] = skinfixture::Bmp(16, 16); }, Kind::BadImage,
         "data\\main.ico", "icon file"},
        {"bad encoding", [](Installation& i) { i.keys["game_title"] = "\xE4\xB8\xAD\xE6\x96\x87"; }, Kind::Encoding,
         "config.xml", "look like UTF-8"},
    };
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

TEST(SkinCheck, EmptyLoginAddressWithLocalPageIsFine) {
    Installation inst;
    inst.keys["login_url"] = "";
    inst.files["..\\server\\index.htm"] = {'<', 'p', '>'};
    const auto findings = gs::SkinCheck(inst).Run();
    EXPECT_TRUE(findings.empty()) << Describe(findings);
}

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

    // A file the parser rejects because of its encoding shows both causes.
    Installation utf16;
    utf16.parses = false;
    utf16.config_text = "\xFF\xFE";
    for (char c : std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>")) utf16.config_text += std::string{c, '\0'};
    findings = gs::SkinCheck(utf16).Run();
    ASSERT_EQ(findings.size(), 2u) << Describe(findings);
    EXPECT_EQ(findings[0].kind, Kind::Encoding);
    EXPECT_EQ(findings[1].kind, Kind::NoConfig);
}

TEST(SkinCheck, EmptyConfigNamesEveryKeyTheShellReads) {
    Installation inst;
    inst.keys.clear();
    const auto findings = gs::SkinCheck(inst).Run();
    size_t missing = 0;
    for (const auto& f : findings) missing += f.kind == Kind::MissingKey;
    // 20 login keys, 10 other game keys, 85 button keys, the version.
    EXPECT_EQ(missing, 116u) << Describe(findings);
}

TEST(CheckCommand, Arguments) {
    using Action = gs::CheckArguments::Action;
    struct Case { std::vector<std::string> args; Action action; const char* install; const char* exe; } const cases[] = {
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const gs::CheckArguments a = gs::CheckCommand::Parse(c.args);
        EXPECT_EQ(a.action, c.action);
        if (c.action == Action::Check) {
            EXPECT_EQ(a.installation, c.install);
            EXPECT_EQ(a.exe_folder, c.exe);
        }
        if (c.action == Action::UsageError) {
            EXPECT_FALSE(a.error.empty());
        }
    }
}

TEST(CheckCommand, ReportEndsWithACount) {
    EXPECT_EQ(gs::CheckCommand::Report({}, "demo"), "demo: no findings\n");
    const std::vector<gs::SkinFinding> two = {{Kind::MissingKey, "a", "x"}, {Kind::Overlap, "b", "y"}};
    EXPECT_EQ(gs::CheckCommand::Report(two, "demo"), "missing key: x\noverlap: y\ndemo: 2 findings\n");
}

}  // namespace
