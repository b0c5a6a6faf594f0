/*
 * Tests gs::EntityExpansion and gs::EntityExpansionWithinBound. EntityExpansion returns how many
 * characters entity references add to a document, and UINT64_MAX for one it refuses to count.
 * EntityExpansionWithinBound says whether that count is small enough. Utf16, WideUse and Laughs
 * build inputs whose totals follow from their arguments, so each expected number can be worked out
 * by hand. The cases cover references in bodies, attributes and attribute defaults, contexts that
 * hold no reference, refused documents, where the bound lies, and every cut-off prefix of one
 * document.
 */
#include "core/app/EntityExpansion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Passes the string's bytes and exact length, so a NUL inside the string is part of the input.
uint64_t Expansion(const std::string& xml) {
    return gs::EntityExpansion(reinterpret_cast<const uint8_t*>(xml.data()), xml.size());
}

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// UTF-16 of ASCII text, with or without a byte order mark.
std::string Utf16(const std::string& ascii, bool big, bool bom) {
    std::string out;
    if (bom) out += big ? "\xFE\xFF" : "\xFF\xFE";
    // Each ASCII byte gets a zero high byte: 'A' becomes 00 41 big-endian and 41 00 little-endian.
    // The mark is FE FF or FF FE.
    for (char c : ascii) {
        if (big) out += '\0';
        out += c;
        if (!big) out += '\0';
    }
    return out;
}

// One entity of 1 000 characters, used `refs` times in each of `keys` keys.
std::string WideUse(int refs, int keys) {
    // The added count is refs × keys × 1000. WideUse(100, 100) adds 10 000 000. WideUse(4194, 1)
    // adds 4 194 000, just under 4 MiB (4 194 304).
    return "<!DOCTYPE c [<!ENTITY big \"" + std::string(1000, 'x') + "\">]><c>" +
           Repeat("<k>" + Repeat("&big;", refs) + "</k>", keys) + "</c>";
}

std::string Laughs(int levels) {
    std::string xml = "<!DOCTYPE r [<!ENTITY l0 \"0123456789\">";
    // Level i holds ten references to level i-1, and l0 is 10 characters, so l_n expands to
    // 10^(n+1). Laughs(10) gives 10^11 and Laughs(7) gives 10^8.
    for (int i = 1; i <= levels; ++i)
        xml += "<!ENTITY l" + std::to_string(i) + " \"" + Repeat("&l" + std::to_string(i - 1) + ";", 10) + "\">";
    return xml + "]><r><v>&l" + std::to_string(levels) + ";</v></r>";
}

TEST(EntityExpansion, CountsWhatReferencesAdd) {
    const struct {
        const char* name;
        std::string xml;
        uint64_t want;
    } cases[] = {
        {"no document type: nothing to expand", "<r><a>&amp;&lt;x</a></r>", 0},
        {"declared and never used", "<!DOCTYPE r [<!ENTITY e \"abc\">]><r><a>x</a></r>", 0},
        {"used twice", "<!DOCTYPE r [<!ENTITY e \"abc\">]><r><a>&e;</a><b>&e;</b></r>", 6},
        {"nested: the outer counts its own text and the inner",
         "<!DOCTYPE r [<!ENTITY i \"ab\"><!ENTITY o \"x&i;&i;y\">]><r><a>&o;</a></r>", 6},
        {"inside an attribute value", "<!DOCTYPE r [<!ENTITY e \"abc\">]><r><a t=\"&e;\">1</a></r>", 3},
        {"in a comment, a CDATA section or a processing instruction: not a reference",
         "<!DOCTYPE r [<!ENTITY e \"abc\">]><r><!-- &e; --><a><![CDATA[&e;]]></a><?p &e;?></r>", 0},
        {"the first of two declarations binds; the larger one counts",
         "<!DOCTYPE r [<!ENTITY e \"a\"><!ENTITY e \"abcde\">]><r><a>&e;</a></r>", 5},
        {"an external entity is never loaded",
         "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r><a>&e;</a></r>", 0},
        {"a '%' in a system literal is only a character",
         "<!DOCTYPE r SYSTEM \"a%20b.dtd\" [<!ENTITY e \"ab\">]><r><a>&e;</a></r>", 2},
        {"an attribute default is added to every element",
         "<!DOCTYPE r [<!ENTITY e \"abc\"><!ATTLIST a t CDATA \"&e;\">]><r><a/><a/></r>", 9},
        {"declaration and comments before the document type",
         "<?xml version=\"1.0\"?><!-- c --><!DOCTYPE r [<!-- &e; --><!ENTITY e \"abc\">]><r>&e;</r>", 3},
        {"UTF-16 little-endian with a byte order mark",
         Utf16("<!DOCTYPE r [<!ENTITY e \"abc\">]><r>&e;&e;</r>", false, true), 6},
        {"UTF-16 big-endian without one", Utf16("<!DOCTYPE r [<!ENTITY e \"abc\">]><r>&e;</r>", true, false), 3},
        {"one large entity across many keys", WideUse(100, 100), 10000000},
        {"ten levels of ten", Laughs(10), 100000000000ull},
    };
    // Worked totals: o expands to "x" + "ab" + "ab" + "y", which is 6. The attribute default adds
    // 3 for each of the two <a/> elements, which is 9. Of two declarations of e, the 5-character
    // one is the one counted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Expansion(c.xml), c.want);
    }
}

TEST(EntityExpansion, RefusesWhatItCannotCount) {
    const struct {
        const char* name;
        std::string xml;
    } cases[] = {
        {"a loop", "<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><r>&a;</r>"},
        {"a parameter entity used among the declarations",
         "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY e 'abc'>\"> %p;]><r>&e;</r>"},
        {"an external parameter entity", "<!DOCTYPE r [<!ENTITY % p SYSTEM \"http://127.0.0.1:1/p.dtd\"> %p;]><r/>"},
        {"a parameter entity inside a value", "<!DOCTYPE r [<!ENTITY % p \"x\"><!ENTITY e \"%p;\">]><r>&e;</r>"},
        {"nesting past any parser's limit",
         [] {
             // Each e_i is a single reference to e_{i-1}, so &e99; adds only one character. This
             // document is refused for its 100-level depth, not its size.
             std::string xml = "<!DOCTYPE r [<!ENTITY e0 \"x\">";
             for (int i = 1; i < 100; ++i)
                 xml += "<!ENTITY e" + std::to_string(i) + " \"&e" + std::to_string(i - 1) + ";\">";
             return xml + "]><r>&e99;</r>";
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Expansion(c.xml), UINT64_MAX);
    }
}

// The bound lets real use through and stops amplification, whichever way it is built.
TEST(EntityExpansion, BoundSeparatesUseFromAmplification) {
    const struct {
        const char* name;
        std::string xml;
        bool within;
    } cases[] = {
        {"a shared address used in ten keys", WideUse(1, 10), true},
        {"just under 4 MiB", WideUse(4194, 1), true},
        {"one large entity across many keys", WideUse(100, 100), false},
        {"ten levels of ten", Laughs(10), false},
        {"seven levels of ten (100 MB)", Laughs(7), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases place the bound between 4 194 000 and 10 000 000 added characters:
        // WideUse(4194, 1) passes and WideUse(100, 100) does not.
        EXPECT_EQ(gs::EntityExpansionWithinBound(reinterpret_cast<const uint8_t*>(c.xml.data()), c.xml.size()),
                  c.within);
    }
}

// Cut-off documents and stray markup end the reading without overrunning the buffer.
TEST(EntityExpansion, TruncatedDocumentsAreReadSafely) {
    // Holds each construct the counter steps through: the XML declaration, the document type with
    // an entity and an attribute default, an attribute in single quotes, a CDATA section and a
    // comment.
    const std::string full =
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"abc\"><!ATTLIST a t CDATA \"&e;\">]>"
        "<r><a t='&e;'>&e;<![CDATA[x]]><!--c--></a></r>";
    // Every prefix from empty to whole is fed, cutting inside declarations, references and
    // sections. The result is ignored, because only the reading's staying inside the buffer is
    // checked.
    for (size_t n = 0; n <= full.size(); ++n) {
        // Its own allocation of exactly n bytes, so a read past it shows under the sanitizers.
        const std::vector<uint8_t> part(full.begin(), full.begin() + static_cast<long>(n));
        gs::EntityExpansion(part.data(), part.size());
    }
    // Two elements take the default, and two references stand in the body.
    EXPECT_EQ(Expansion(full), 12u);
}

}  // namespace
