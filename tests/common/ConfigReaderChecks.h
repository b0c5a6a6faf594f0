#pragma once
// What both shells' config.xml readers must do, run by each shell's tests against its own
// reader. The shell's part comes as Reader:
//   Reader::ScratchDir          a fresh folder that is the current directory for its life;
//                               Write(bytes) writes config.xml there
//   Reader::Read(name, store)   the shell's reader on a file of the current directory
//   Reader::Join(folder, name)  the path of a file in a folder
//   Reader::FileUrl(path)       the file: address of a local path
//   Reader::Listener            a loopback port that records (and drops) every connection:
//                               Url() "http://127.0.0.1:PORT", Contacted()

#include "ConfigFixtures.h"
#include "HostileConfigDocuments.h"
#include "core/app/ConfigStore.h"

#include <gtest/gtest.h>

#include <string>

namespace gstest {

template <class Reader>
ConfigStore::Map ReadHere(bool* ok = nullptr) {
    ConfigStore store;
    const bool read = Reader::Read("config.xml", store);
    if (ok) *ok = read;
    return store.Values();
}

template <class Reader>
void ReaderGivesTheFixtureMaps(const std::string& fixtures) {
    const auto cases = LoadConfigCases(fixtures);
    ASSERT_GE(cases.size(), 15u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        typename Reader::ScratchDir dir;
        if (c.input != "-") {
            bool found = false;
            dir.Write(ReadFileBytes(Reader::Join(fixtures, c.input), &found));
            ASSERT_TRUE(found) << c.input;
        }
        const auto want = LoadExpectedMap(Reader::Join(fixtures, c.expected));
        EXPECT_EQ(MapDifferences(want, ReadHere<Reader>()), "");
    }
}

template <class Reader>
void ReaderFailureLeavesTheStore(const std::string& fixtures) {
    typename Reader::ScratchDir dir;
    dir.Write(ReadFileBytes(Reader::Join(fixtures, "malformed.xml")));
    ConfigStore store;
    store.Set("kept", "1");
    EXPECT_FALSE(Reader::Read("config.xml", store));
    EXPECT_FALSE(Reader::Read("absent.xml", store));
    EXPECT_EQ(store.Values(), (ConfigStore::Map{{"kept", "1"}}));

    dir.Write("<r><kept>2</kept><new>3</new></r>");
    EXPECT_TRUE(Reader::Read("config.xml", store));
    EXPECT_EQ(store.Values(), (ConfigStore::Map{{"kept", "2"}, {"new", "3"}}));
}

template <class Reader>
void StoreLoadReadsTheCurrentFolder(const std::string& fixtures) {
    typename Reader::ScratchDir dir;
    dir.Write(ReadFileBytes(Reader::Join(fixtures, "cjk_gb2312.xml")));
    ConfigStore* store = ConfigStore::Instance();
    store->Clear();
    store->Load();
    EXPECT_EQ(store->Get("game_refreshbtn_tips"), "\xCB\xA2\xD0\xC2");  // CP936 for the tip text
    EXPECT_EQ(store->Number("game_title_r"), 255);
    store->Clear();
}

// A settings file of 50 MB: 500 keys of 1 KB written over and over, the last round winning.
template <class Reader>
void ReaderTakesAFiftyMegabyteFile() {
    typename Reader::ScratchDir dir;
    const std::string xml = FiftyMegabyteConfig();
    ASSERT_GT(xml.size(), 50u << 20);
    dir.Write(xml);
    bool ok = false;
    const auto map = ReadHere<Reader>(&ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(map.size(), 500u);
    EXPECT_EQ(map.count("key0") ? map.at("key0") : "", FiftyMegabyteValue(0));
    EXPECT_EQ(map.count("key499") ? map.at("key499") : "", FiftyMegabyteValue(499));
}

// One value of 1 MB of double-byte text comes through byte for byte.
template <class Reader>
void ReaderKeepsAMegabyteValue() {
    typename Reader::ScratchDir dir;
    std::string value;
    for (int i = 0; i < (1 << 19); ++i) value += "\xD6\xD0";  // 1 MB of one CP936 character
    dir.Write("<?xml version=\"1.0\" encoding=\"gb2312\"?><c><big>" + value + "</big><after>x</after></c>");
    const auto map = ReadHere<Reader>();
    EXPECT_EQ(map.size(), 2u);
    EXPECT_TRUE(map.count("big") && map.at("big") == value);
    EXPECT_EQ(map.count("after") ? map.at("after") : "", "x");
}

// Input a parser must not choke on: an empty store, or one with nothing from outside the
// file; no document contacts the network.
template <class Reader>
void ReaderSurvivesHostileDocuments() {
    typename Reader::ScratchDir secret_dir;
    const std::string secret = Reader::Join(secret_dir.Path(), "secret.txt");
    secret_dir.WriteFile("secret.txt", HostileSecretText());
    typename Reader::Listener listener;
    for (const auto& c : HostileConfigDocuments(secret, Reader::FileUrl(secret), listener.Url())) {
        SCOPED_TRACE(c.name);
        typename Reader::ScratchDir dir;
        dir.Write(c.bytes);
        const auto got = ReadHere<Reader>();
        EXPECT_EQ(MapDifferences(c.want, got), "");
        for (const auto& entry : got) EXPECT_EQ(entry.second.find("gs-secret"), std::string::npos) << entry.first;
        EXPECT_FALSE(listener.Contacted());
    }
}

}  // namespace gstest
