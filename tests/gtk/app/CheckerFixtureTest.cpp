// The Linux skin checker against the configuration fixture table: it reads config.xml
// exactly as the shell's reader does, calls a file broken only when the reader rejects it,
// and prints the reader's settings.
#include "LinuxSkinSource.h"

#include "common/ConfigFixtures.h"
#include "core/app/check/CheckCommand.h"
#include "core/app/check/SkinCheck.h"
#include "gtk/app/LibxmlConfigReader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(GS_SOURCE_DIR) + "/tests/fixtures/config";

class Folder {
public:
    Folder() {
        char pattern[] = "/tmp/gs-check-XXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    std::string Path() const { return m_path.string(); }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(m_path / name, std::ios::binary) << bytes;
    }

private:
    fs::path m_path;
};

std::string Utf8(const std::string& cp936) { return gscheck::Convert(cp936, "UTF-8", "CP936"); }

bool Reports(const std::vector<gs::SkinFinding>& findings, gs::SkinFinding::Kind kind) {
    for (const auto& f : findings)
        if (f.kind == kind) return true;
    return false;
}

TEST(CheckerFixtures, AgreesWithTheShellsReader) {
    const auto cases = gstest::LoadConfigCases(kFixtures);
    ASSERT_GE(cases.size(), 15u);
    int rejected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder dir;
        if (c.input != "-") dir.Write("config.xml", gstest::ReadFileBytes(kFixtures + "/" + c.input));
        ConfigStore by_reader;
        const bool accepted = gsgtk::ReadConfigWithLibxml((dir.Path() + "/config.xml").c_str(), by_reader);
        rejected += !accepted;

        gscheck::LinuxSkinSource source(dir.Path(), dir.Path());
        const auto findings = gs::SkinCheck(source).Run();
        EXPECT_EQ(Reports(findings, gs::SkinFinding::Kind::NoConfig), !accepted);
        // A file both readers take is not an encoding problem either.
        if (accepted) {
            EXPECT_FALSE(Reports(findings, gs::SkinFinding::Kind::Encoding));
        }

        // --print-settings gives the fixture's map.
        ConfigStore by_checker;
        EXPECT_EQ(source.ReadConfig(by_checker), accepted);
        const auto want = gstest::LoadExpectedMap(kFixtures + "/" + c.expected);
        EXPECT_EQ(gstest::MapDifferences(want, by_checker.Values()), "");
        EXPECT_EQ(gs::CheckCommand::SettingsListing(by_checker.Values(), Utf8),
                  gs::CheckCommand::SettingsListing(want, Utf8));
    }
    EXPECT_GE(rejected, 5);  // the table has both kinds
}

// The gb2312-declared file with GBK-only characters, as the listing shows it.
TEST(CheckerFixtures, PrintsSettingsAsUtf8) {
    Folder dir;
    dir.Write("config.xml", gstest::ReadFileBytes(kFixtures + "/cjk_gb2312.xml"));
    gscheck::LinuxSkinSource source(dir.Path(), dir.Path());
    ConfigStore store;
    ASSERT_TRUE(source.ReadConfig(store));
    const std::string listing = gs::CheckCommand::SettingsListing(store.Values(), Utf8);
    EXPECT_NE(listing.find("game_title=游戏大厅·乗俓\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("login_bg=背景\\\\喆堃.png\n"), std::string::npos) << listing;
}

}  // namespace
