#include "win32/app/MsxmlConfigReader.h"

#include "../../common/ConfigFixtures.h"
#include "../../common/HostileConfigDocuments.h"
#include "core/app/ConfigStore.h"
#include "win32/Win32.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Resolved once, before any test moves the current directory (tests run from tests\win32).
const std::string& FixtureDir() {
    static const std::string s_dir = [] {
        char full[MAX_PATH] = {};
        const DWORD n = ::GetFullPathNameA("..\\fixtures\\config", MAX_PATH, full, nullptr);
        return std::string(full, n < MAX_PATH ? n : 0);
    }();
    return s_dir;
}

// A fresh folder made the current directory for the test's life, as the shell finds
// config.xml there. Creating the store first starts COM, as the shell's start-up does.
class ScratchDir {
public:
    ScratchDir() {
        ConfigStore::Instance();
        FixtureDir();
        char old[MAX_PATH] = {}, temp[MAX_PATH] = {}, name[MAX_PATH] = {};
        ::GetCurrentDirectoryA(MAX_PATH, old);
        m_old = old;
        ::GetTempPathA(MAX_PATH, temp);
        ::GetTempFileNameA(temp, "gsc", 0, name);
        ::DeleteFileA(name);
        ::CreateDirectoryA(name, nullptr);
        m_path = name;
        ::SetCurrentDirectoryA(m_path.c_str());
    }
    ~ScratchDir() {
        ::SetCurrentDirectoryA(m_old.c_str());
        ::DeleteFileA((m_path + "\\config.xml").c_str());
        ::RemoveDirectoryA(m_path.c_str());
    }
    void Write(const std::string& bytes) const {
        std::ofstream(m_path + "\\config.xml", std::ios::binary) << bytes;
    }

private:
    std::string m_path, m_old;
};

ConfigStore::Map ReadHere(bool* ok = nullptr) {
    ConfigStore store;
    const bool read = ReadConfigWithMsxml(L"config.xml", store);
    if (ok) *ok = read;
    return store.Values();
}

TEST(MsxmlConfigReader, FixtureTableGivesExpectedMaps) {
    const auto cases = gstest::LoadConfigCases(FixtureDir());
    ASSERT_GE(cases.size(), 15u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        if (c.input != "-") {
            bool found = false;
            dir.Write(gstest::ReadFileBytes(FixtureDir() + "\\" + c.input, &found));
            ASSERT_TRUE(found) << c.input;
        }
        const auto want = gstest::LoadExpectedMap(FixtureDir() + "\\" + c.expected);
        EXPECT_EQ(gstest::MapDifferences(want, ReadHere()), "");
    }
}

TEST(MsxmlConfigReader, FailureLeavesStoreAsItWas) {
    ScratchDir dir;
    dir.Write(gstest::ReadFileBytes(FixtureDir() + "\\malformed.xml"));
    ConfigStore store;
    store.Set("kept", "1");
    EXPECT_FALSE(ReadConfigWithMsxml(L"config.xml", store));
    EXPECT_FALSE(ReadConfigWithMsxml(L"absent.xml", store));
    EXPECT_EQ(store.Values(), (ConfigStore::Map{{"kept", "1"}}));

    dir.Write("<r><kept>2</kept><new>3</new></r>");
    EXPECT_TRUE(ReadConfigWithMsxml(L"config.xml", store));
    EXPECT_EQ(store.Values(), (ConfigStore::Map{{"kept", "2"}, {"new", "3"}}));
}

TEST(MsxmlConfigReader, StoreLoadReadsConfigXmlOfCurrentDirectory) {
    ScratchDir dir;
    dir.Write(gstest::ReadFileBytes(FixtureDir() + "\\cjk_gb2312.xml"));
    ConfigStore* store = ConfigStore::Instance();
    store->Clear();
    store->Load();
    EXPECT_EQ(store->Get("game_refreshbtn_tips"), "\xCB\xA2\xD0\xC2");  // CP936 for the tip text
    EXPECT_EQ(store->Number("game_title_r"), 255);
    store->Clear();
}

// A settings file of 50 MB: 500 keys of 1 KB written over and over, the last round winning.
TEST(MsxmlConfigReaderBadInput, FiftyMegabyteFileIsReadWhole) {
    ScratchDir dir;
    const std::string xml = gstest::FiftyMegabyteConfig();
    ASSERT_GT(xml.size(), 50u << 20);
    dir.Write(xml);
    bool ok = false;
    const auto map = ReadHere(&ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(map.size(), 500u);
    EXPECT_EQ(map.count("key0") ? map.at("key0") : "", gstest::FiftyMegabyteValue(0));
    EXPECT_EQ(map.count("key499") ? map.at("key499") : "", gstest::FiftyMegabyteValue(499));
}

// One value of 1 MB of double-byte text comes through byte for byte.
TEST(MsxmlConfigReaderBadInput, MegabyteValueIsKeptWhole) {
    ScratchDir dir;
    std::string value;
    for (int i = 0; i < (1 << 19); ++i) value += "\xD6\xD0";  // 1 MB of one CP936 character
    dir.Write("<?xml version=\"1.0\" encoding=\"gb2312\"?><c><big>" + value + "</big><after>x</after></c>");
    const auto map = ReadHere();
    EXPECT_EQ(map.size(), 2u);
    EXPECT_TRUE(map.count("big") && map.at("big") == value);
    EXPECT_EQ(map.count("after") ? map.at("after") : "", "x");
}

// Input a parser must not choke on: an empty store, or nothing from outside the file.
TEST(MsxmlConfigReaderBadInput, HostileDocumentsGiveEmptyOrHarmlessStore) {
    for (const auto& c : gstest::HostileConfigDocuments("C:\\windows\\win.ini")) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        dir.Write(c.bytes);
        EXPECT_EQ(gstest::MapDifferences(c.want, ReadHere()), "");
    }
}

}  // namespace
