/*
 * Tests the XML encoding check on whole documents, and its two byte validators on their own.
 * CheckXmlEncoding weighs the declared encoding, any byte-order mark and the bytes themselves. It
 * returns a report whose matches flag and problem text the table cases check. FirstBadUtf8 and
 * FirstBadCp936 return the offset of the first byte that breaks their encoding, or the input
 * length when every byte passes.
 */
#include "core/app/check/XmlEncodingCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Passes the string's own buffer as unsigned bytes with its full size(), so embedded zero bytes,
// as in the UTF-16 samples, are checked too.
gs::XmlEncodingReport Check(const std::string& s) {
    return gs::CheckXmlEncoding(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// Widens ASCII to UTF-16 little-endian by following each byte with a zero byte, so "<a/>" becomes
// 8 bytes, or 10 with the two-byte mark in front.
std::string Utf16Le(const std::string& ascii, bool bom) {
    std::string s = bom ? std::string("\xFF\xFE", 2) : std::string();
    for (char c : ascii) {
        s.push_back(c);
        s.push_back('\0');
    }
    return s;
}

const std::string kGbk = "\xD6\xD0\xCE\xC4";           // two characters in CP936
const std::string kUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";  // the same two in UTF-8

// Each case pairs a document with the expected verdict and a phrase the problem text must contain.
// An empty phrase is found in any text, so the matching cases check the verdict alone.
TEST(SkinCheckEncoding, DeclarationAgainstBytes) {
    const std::string body = "<config><game_title>";
    const std::string end = "</game_title></config>";
    struct Case {
        const char* name;
        std::string xml;
        bool matches;
        const char* mention;
    } const cases[] = {
        {"ascii without declaration", "<config/>", true, ""},
        {"utf-8 declared, utf-8 bytes", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body + kUtf8 + end, true, ""},
        {"gb2312 declared, gbk bytes", "<?xml version=\"1.0\" encoding=\"gb2312\"?>" + body + kGbk + end, true, ""},
        {"single quotes, GBK name", "<?xml version='1.0' encoding='GBK'?>" + body + kGbk + end, true, ""},
        {"gb2312 declared, ascii only", "<?xml version=\"1.0\" encoding=\"gb2312\"?><a>x</a>", true, ""},
        {"gb18030 four-byte sequence", "<?xml version=\"1.0\" encoding=\"GB18030\"?><a>\x81\x30\x81\x30</a>", true, ""},
        {"gb2312 declared, utf-8 bytes", "<?xml version=\"1.0\" encoding=\"gb2312\"?>" + body + kUtf8 + end, false,
         "UTF-8"},
        {"gb2312 declared, invalid bytes", "<?xml version=\"1.0\" encoding=\"gb2312\"?><a>\x80</a>", false,
         "not valid GBK"},
        {"gbk lead byte at the end", "<?xml version=\"1.0\" encoding=\"gbk\"?><a/>\xD6", false, "not valid GBK"},
        {"utf-8 declared, gbk bytes", "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + body + kGbk + end, false,
         "gb2312"},
        {"no declaration, gbk bytes", "<config>" + kGbk + "</config>", false, "no encoding declaration"},
        {"utf-8 mark, gb2312 declared", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"gb2312\"?><a/>", false,
         "byte-order mark"},
        {"utf-8 mark, utf-8 bytes", "\xEF\xBB\xBF<?xml version=\"1.0\"?>" + body + kUtf8 + end, true, ""},
        {"utf-16 mark, utf-8 declared", Utf16Le("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", true), false,
         "\"UTF-8\""},
        {"utf-16 mark, utf-16 declared", Utf16Le("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", true), true, ""},
        {"utf-16 mark, no declaration", Utf16Le("<a/>", true), true, ""},
        // Both readers take it (the fixture utf16le_nobom).
        {"utf-16 without mark", Utf16Le("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", false), true, ""},
        {"utf-16 without mark, utf-8 declared", Utf16Le("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", false), false,
         "without a byte-order mark"},
        {"utf-16 declared, 8-bit bytes", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", false, "8-bit"},
        {"ascii declared, high byte", "<?xml version=\"1.0\" encoding=\"us-ascii\"?><a>\xE9</a>", false,
         "outside ASCII"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"klingon\"?><a/>", false, "klingon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const gs::XmlEncodingReport r = Check(c.xml);
        // The problem text is printed on failure, so a wrong verdict shows the reason the check
        // gave.
        EXPECT_EQ(r.matches, c.matches) << r.problem;
        EXPECT_NE(r.problem.find(c.mention), std::string::npos) << r.problem;
    }
}

// bad is the offset of the first refused byte, or the input length when all pass: "abc" gives 3
// and the six bytes of kUtf8 give 6. A sequence cut short by the end is refused at its lead byte,
// offset 2 in the cut-short case.
TEST(SkinCheckEncoding, Utf8Validator) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t bad;
    } const cases[] = {
        {"ascii", "abc", 3},
        {"two characters", kUtf8, 6},
        {"overlong slash", "a\xC0\xAF", 1},
        {"surrogate", "\xED\xA0\x80", 0},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"cut short", "ab\xE4\xB8", 2},
        {"lone continuation", "\x80", 0},
        {"four bytes", "\xF0\x9F\x98\x80", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gs::FirstBadUtf8(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.bad);
    }
}

// The flag allows four-byte sequences. The same four bytes are refused at 0 without it and pass
// whole with it, while a three-byte start of one is refused at 0 even when allowed.
TEST(SkinCheckEncoding, Cp936Validator) {
    const auto bad = [](const std::string& s, bool four) {
        return gs::FirstBadCp936(reinterpret_cast<const uint8_t*>(s.data()), s.size(), four);
    };
    EXPECT_EQ(bad(kGbk, false), 4u);
    EXPECT_EQ(bad("a\xD5\x5C", false), 3u);  // a trail byte may look like a backslash
    // 0x7F is not taken as a trail byte, so the pair is refused at its lead, offset 1.
    EXPECT_EQ(bad("a\xD5\x7F", false), 1u);
    EXPECT_EQ(bad("\xFF\x40", false), 0u);
    EXPECT_EQ(bad("\x81\x30\x81\x30", false), 0u);
    EXPECT_EQ(bad("\x81\x30\x81\x30", true), 4u);
    EXPECT_EQ(bad("\x81\x30\x81", true), 0u);
}

}  // namespace
