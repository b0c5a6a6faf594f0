/*
 * Tests the config text helpers and ConfigStore. ReadNumber parses leniently and saturates.
 * SkinPath prefixes the data folder. LoginBackgroundPathFor replaces the executable's name with a
 * data-folder path and skips CP936 trail bytes that equal a backslash. ConfigStore creates keys on
 * read and matches them by exact case.
 */
#include "core/app/ConfigText.h"
#include "core/app/ConfigStore.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadNumber, ReadsLikeAtoi) {
    struct Case {
        const char* text;
        int want;
    } const cases[] = {
        {"120", 120},
        {" 120", 120},
        {"\t\n120", 120},
        {"120abc", 120},
        {"abc", 0},
        {"", 0},
        {"-1", -1},
        {"+7", 7},
        {"12px", 12},
        {"px12", 0},
        {"- 5", 0},
        {"300", 300},
        {"99999999999999999999", 2147483647},
        {"-99999999999999999999", -2147483647 - 1},
        {"-2147483648", -2147483647 - 1},
    };
    // Out-of-range text saturates: twenty nines give 2147483647 and their negative gives the int
    // minimum. That minimum is written as -2147483647 - 1 because 2147483648 does not fit an int
    // literal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(gs::ReadNumber(c.text), c.want);
    }
}

TEST(SkinPath, PrefixesDataFolderOnly) {
    EXPECT_EQ(gs::SkinPath("close.bmp"), "data\\close.bmp");
    EXPECT_EQ(gs::SkinPath(""), "data\\");
}

TEST(LoginBackgroundPath, UsesLastRealBackslash) {
    // 0xD5 0x5C is one CP936 character whose trail byte looks like a backslash.
    const std::string tricky =
        "C:\\games\\\xD5\x5C"
        "dir\\gs.exe";
    // The cut falls at the backslash before gs.exe, not at the 0x5C inside the CP936 character, so
    // "data\bg.png" follows "dir\".
    EXPECT_EQ(gs::LoginBackgroundPathFor(tricky, "bg.png"),
              "C:\\games\\\xD5\x5C"
              "dir\\data\\bg.png");
    const std::string only_trail =
        "\xD5\x5C"
        "gs.exe";
    // With no real backslash the result is empty, whether the only 0x5C is a trail byte or there
    // is none.
    EXPECT_EQ(gs::LoginBackgroundPathFor(only_trail, "bg.png"), "");
    EXPECT_EQ(gs::LoginBackgroundPathFor("gs.exe", "bg.png"), "");
    // An empty background name still gives the folder path "C:\data\".
    EXPECT_EQ(gs::LoginBackgroundPathFor("C:\\gs.exe", ""), "C:\\data\\");
}

TEST(ConfigStore, GetInsertsMissingKeysAsEmpty) {
    ConfigStore store;
    store.Set("login_url", "http://a/");
    EXPECT_EQ(store.Get("login_url"), "http://a/");
    // Get on a missing key adds it with an empty value, so the count for "missing" goes from 0 to
    // 1, and the second Get adds nothing.
    EXPECT_EQ(store.Values().count("missing"), 0u);
    EXPECT_EQ(store.Get("missing"), "");
    EXPECT_EQ(store.Values().count("missing"), 1u);
    EXPECT_EQ(store.Get("missing"), "");
    store.Set("game_title_r", " 300px");
    // Number reads the stored text leniently: " 300px" gives 300.
    EXPECT_EQ(store.Number("game_title_r"), 300);
    EXPECT_EQ(store.Get("Login_url"), "");  // keys are case-sensitive
}

}  // namespace
