// The Linux skin checker against the configuration fixture table, beside libxml2 as the shell
// reads config.xml.
#include "LinuxSkinSource.h"

#include "common/CheckerFixtureWalk.h"
#include "gtk/app/LibxmlConfigReader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// GS_SOURCE_DIR comes from the build, so the fixtures are found from any working directory.
const std::string kFixtures = std::string(GS_SOURCE_DIR) + "/tests/fixtures/config";

std::string Utf8(const std::string& cp936) { return gscheck::Convert(cp936, "UTF-8", "CP936"); }

// Policy type for the shared checker walk: it supplies a scratch folder, the skin source, path
// joining, a read through the shell's libxml2 reader and CP936-to-UTF-8 conversion, so the common
// comparison runs against the Linux shell.
struct LinuxShell {
    class Folder {
    public:
        Folder() {
            // mkdtemp rewrites the XXXXXX in place, which is why the pattern is a writable array.
            char pattern[] = "/tmp/gs-check-XXXXXX";
            m_path = ::mkdtemp(pattern);
        }
        ~Folder() {
            // The error_code overload keeps a failed cleanup from throwing out of a destructor.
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
    using Source = gscheck::LinuxSkinSource;

    static std::string Join(const std::string& folder, const std::string& name) { return folder + "/" + name; }
    static bool ReadWithShell(const std::string& path, ConfigStore& store) {
        return gsgtk::ReadConfigWithLibxml(path.c_str(), store);
    }
    static std::string Utf8(const std::string& cp936) { return ::Utf8(cp936); }
};

TEST(CheckerFixtures, AgreesWithTheShellsReader) { gstest::CheckerAgreesWithTheShellsReader<LinuxShell>(kFixtures); }

// The gb2312-declared file with GBK-only characters, as the listing shows it.
TEST(CheckerFixtures, PrintsSettingsAsUtf8) {
    LinuxShell::Folder dir;
    dir.Write("config.xml", gstest::ReadFileBytes(kFixtures + "/cjk_gb2312.xml"));
    // Both folders are the same scratch folder holding only the copied config.xml.
    gscheck::LinuxSkinSource source(dir.Path(), dir.Path());
    ConfigStore store;
    ASSERT_TRUE(source.ReadConfig(store));
    const std::string listing = gs::CheckCommand::SettingsListing(store.Values(), Utf8);
    EXPECT_NE(listing.find("game_title=游戏大厅·乗俓\n"), std::string::npos) << listing;
    // The doubled backslash is how the listing prints the one backslash in the value.
    EXPECT_NE(listing.find("login_bg=背景\\\\喆堃.png\n"), std::string::npos) << listing;
}

}  // namespace
