/*
 * Tests gs::FindDeclaredEncoding, which finds the encoding name in a leading XML declaration and
 * reports its offset and size. It also tests gs::DeclareGb2312AsGbk, which returns the text with a
 * GB2312 name rewritten as GBK.
 */
#include "core/app/XmlDeclaration.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Views a string's characters as the byte pointer both functions take; the string must outlive the
// pointer.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Only a declaration at the very start counts. A BOM before it, an xml-stylesheet instruction, or
// an encoding attribute or element in the body all give no match, and an empty or cut-off name
// counts as none.
TEST(XmlDeclaration, FindsTheDeclaredName) {
    struct Case {
        const char* name;
        std::string text;
        std::string want;
    } const cases[] = {
        {"double quotes", "<?xml version=\"1.0\" encoding=\"gb2312\"?><r/>", "gb2312"},
        {"single quotes, spaces", "<?xml version='1.0'\n  encoding = 'GBK' ?><r/>", "GBK"},
        {"standalone after", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", "UTF-8"},
        {"no encoding", "<?xml version=\"1.0\"?><r encoding=\"x\"/>", ""},
        {"no declaration", "<r><encoding>gb2312</encoding></r>", ""},
        {"processing instruction", "<?xml-stylesheet encoding=\"gb2312\"?><r/>", ""},
        {"BOM first", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"gb2312\"?>", ""},
        {"unterminated name", "<?xml version=\"1.0\" encoding=\"gb2312", ""},
        {"empty name", "<?xml version=\"1.0\" encoding=\"\"?>", ""},
        {"cut after the keyword", "<?xml encoding", ""},
        {"too short", "<?xml", ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An exact-size copy, so a read past the end shows under ASan.
        const std::string exact = c.text;
        const auto found = gs::FindDeclaredEncoding(Bytes(exact), exact.size());
        // found's offset and size index into exact, and a miss compares as an empty string.
        EXPECT_EQ(found ? exact.substr(found->offset, found->size) : "", c.want);
    }
}

// Matching ignores case but keeps the declaration's quote style and every byte after it. A longer
// name such as gb23120, another encoding, or text with no declaration returns an empty result.
TEST(XmlDeclaration, RenamesOnlyGb2312) {
    const std::string gb = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<r>\xD6\xD0</r>";
    EXPECT_EQ(gs::DeclareGb2312AsGbk(Bytes(gb), gb.size()),
              "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<r>\xD6\xD0</r>");
    const std::string lower = "<?xml version='1.0' encoding='gb2312'?><r/>";
    EXPECT_EQ(gs::DeclareGb2312AsGbk(Bytes(lower), lower.size()), "<?xml version='1.0' encoding='GBK'?><r/>");
    for (const std::string other : {"<?xml version=\"1.0\" encoding=\"gb23120\"?><r/>",
                                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", "<r>gb2312</r>"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(gs::DeclareGb2312AsGbk(Bytes(other), other.size()));
    }
}

}  // namespace
