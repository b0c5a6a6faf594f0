// Page and file-system text crossing into the shell's CP936: the bytes both shells must give
// for the same text (the Windows converter puts one '?' per UTF-16 unit it cannot map).
#include "gtk/app/TextCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextCodec, Cp936FromUtf8GivesTheWindowsBytes) {
    const struct {
        const char* name;
        std::string utf8;
        std::string cp936;
    } cases[] = {
        {"ASCII", "abc", "abc"},
        {"Chinese", "\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4"},
        {"emoji: two UTF-16 units",
         "a\xF0\x9F\x98\x80"
         "b",
         "a??b"},
        {"Hangul syllable: one unit",
         "\xED\x95\x9C"
         "c",
         "?c"},
        {"stray continuation byte, text after it kept",
         "a\x80"
         "bc",
         "a?bc"},
        {"lead byte before ASCII keeps the ASCII", "a\xC3(b", "a?(b"},
        {"cut-off sequence at the end", "ab\xE4\xB8", "ab??"},
        {"over-long encoding of '/'",
         "\xC0\xAF"
         "x",
         "??x"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gsgtk::TextCodec::Cp936FromUtf8(c.utf8), c.cp936);
    }
}

TEST(TextCodec, OneEncoderServesManyTextsAlike) {
    gsgtk::Cp936Encoder encoder;
    ASSERT_TRUE(encoder.Ok());
    // A cut-off text must not leave state behind for the next one.
    EXPECT_EQ(encoder.Encode("x\xE4\xB8"), "x??");
    EXPECT_EQ(encoder.Encode("\xE4\xB8\xAD"), "\xD6\xD0");
    EXPECT_EQ(encoder.Encode("\xF0\x9F\x98\x80"), "??");
}

}  // namespace
