#include "gtk/app/LibxmlConfigReader.h"

#include "common/ConfigFixtures.h"
#include "common/HostileConfigDocuments.h"
#include "core/app/ConfigStore.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(GS_SOURCE_DIR) + "/tests/fixtures/config";

// A fresh folder made the current directory for the test's life, as the shell finds
// config.xml there.
class ScratchDir {
public:
    ScratchDir() {
        char pattern[] = "/tmp/gs-config-XXXXXX";
        m_path = ::mkdtemp(pattern);
        m_old = fs::current_path();
        fs::current_path(m_path);
    }
    ~ScratchDir() {
        fs::current_path(m_old);
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(m_path / name, std::ios::binary) << bytes;
    }

private:
    fs::path m_path, m_old;
};

ConfigStore::Map ReadHere(bool* ok = nullptr) {
    ConfigStore store;
    const bool read = gsgtk::ReadConfigWithLibxml("config.xml", store);
    if (ok) *ok = read;
    return store.Values();
}

TEST(LibxmlConfigReader, FixtureTableGivesExpectedMaps) {
    const auto cases = gstest::LoadConfigCases(kFixtures);
    ASSERT_GE(cases.size(), 15u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        if (c.input != "-") {
            bool found = false;
            dir.Write("config.xml", gstest::ReadFileBytes(kFixtures + "/" + c.input, &found));
            ASSERT_TRUE(found) << c.input;
        }
        const auto want = gstest::LoadExpectedMap(kFixtures + "/" + c.expected);
        EXPECT_EQ(gstest::MapDifferences(want, ReadHere()), "");
    }
}

TEST(LibxmlConfigReader, FailureLeavesStoreAsItWas) {
    ScratchDir dir;
    dir.Write("config.xml", gstest::ReadFileBytes(kFixtures + "/malformed.xml"));
    ConfigStore store;
    store.Set("kept", "1");
    EXPECT_FALSE(gsgtk::ReadConfigWithLibxml("config.xml", store));
    EXPECT_FALSE(gsgtk::ReadConfigWithLibxml("absent.xml", store));
    EXPECT_EQ(store.Values(), (ConfigStore::Map{{"kept", "1"}}));

    dir.Write("config.xml", "<r><kept>2</kept><new>3</new></r>");
    EXPECT_TRUE(gsgtk::ReadConfigWithLibxml("config.xml", store));
    EXPECT_EQ(store.Values(), (ConfigStore::Map{{"kept", "2"}, {"new", "3"}}));
}

TEST(LibxmlConfigReader, StoreLoadReadsConfigXmlOfCurrentDirectory) {
    ScratchDir dir;
    dir.Write("config.xml", gstest::ReadFileBytes(kFixtures + "/cjk_gb2312.xml"));
    ConfigStore* store = ConfigStore::Instance();
    store->Clear();
    store->Load();
    EXPECT_EQ(store->Get("game_refreshbtn_tips"), "\xCB\xA2\xD0\xC2");  // CP936 for the tip text
    EXPECT_EQ(store->Number("game_title_r"), 255);
    store->Clear();
}

// Encodings past the usual four are read through iconv, so every code page libc knows
// works; CP936 values still come out, '?' where it lacks the character.
TEST(LibxmlConfigReader, OtherDeclaredEncodingsAreHonoured) {
    const struct {
        const char* name;
        std::string bytes;
        std::string want;
    } cases[] = {
        {"GB18030, two- and four-byte", "<?xml version=\"1.0\" encoding=\"GB18030\"?><r><a>\xD6\xD0\x81\x39\xEF\x30</a></r>", "\xD6\xD0?"},
        {"cp936 with the euro sign", "<?xml version=\"1.0\" encoding=\"cp936\"?><r><a>\xD6\xD0\x80</a></r>", "\xD6\xD0\x80"},
        {"Big5", "<?xml version=\"1.0\" encoding=\"big5\"?><r><a>\xA4\xA4</a></r>", "\xD6\xD0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigStore store;
        EXPECT_TRUE(gsgtk::ReadConfigFromBytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), store));
        EXPECT_EQ(store.Values(), (ConfigStore::Map{{"a", c.want}}));
    }
}

// A settings file of 50 MB: 500 keys of 1 KB written over and over, the last round winning.
TEST(LibxmlConfigReaderBadInput, FiftyMegabyteFileIsReadWhole) {
    ScratchDir dir;
    const std::string xml = gstest::FiftyMegabyteConfig();
    ASSERT_GT(xml.size(), 50u << 20);
    dir.Write("config.xml", xml);
    bool ok = false;
    const auto map = ReadHere(&ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(map.size(), 500u);
    EXPECT_EQ(map.at("key0"), gstest::FiftyMegabyteValue(0));
    EXPECT_EQ(map.at("key499"), gstest::FiftyMegabyteValue(499));
}

// One value of 1 MB of double-byte text comes through byte for byte.
TEST(LibxmlConfigReaderBadInput, MegabyteValueIsKeptWhole) {
    ScratchDir dir;
    std::string value;
    for (int i = 0; i < (1 << 19); ++i) value += "\xD6\xD0";  // 1 MB of one CP936 character
    dir.Write("config.xml", "<?xml version=\"1.0\" encoding=\"gb2312\"?><c><big>" + value + "</big><after>x</after></c>");
    const auto map = ReadHere();
    EXPECT_EQ(map.size(), 2u);
    EXPECT_TRUE(map.count("big") && map.at("big") == value);
    EXPECT_EQ(map.count("after") ? map.at("after") : "", "x");
}

// Input a parser must not choke on: an empty store, or nothing from outside the file.
TEST(LibxmlConfigReaderBadInput, HostileDocumentsGiveEmptyOrHarmlessStore) {
    for (const auto& c : gstest::HostileConfigDocuments("/etc/passwd")) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        dir.Write("config.xml", c.bytes);
        EXPECT_EQ(gstest::MapDifferences(c.want, ReadHere()), "");
    }
}

}  // namespace
