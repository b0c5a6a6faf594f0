/*
 * Checks the label text routines of gs. These are line breaking driven by a caller-supplied
 * measure, format flags chosen from a LabelStyle, vertical placement of lines, layout of only the
 * visible lines, and the filter for dropped files. The fake measures charge 10 pixels per byte, so
 * every width in the tables is a byte count times ten and each expected break can be worked out by
 * hand. Every BreakLines result is also checked to account for all input bytes in order, either
 * inside a line or as dropped bytes.
 */
#include "core/controls/LabelText.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using gs::BreakLines;
using gs::kTextCentre;
using gs::kTextEndEllipsis;
using gs::kTextExpandTabs;
using gs::kTextLeft;
using gs::kTextNoPrefix;
using gs::kTextPathEllipsis;
using gs::kTextRight;
using gs::kTextWordEllipsis;
using gs::LabelEllipsis;
using gs::LabelLine;
using gs::LabelStyle;
using gs::TextFormatFor;

namespace {

// Every byte is 10 pixels wide, so a width of 10 * k fits exactly k bytes.
int TenPerByte(std::string_view s) { return static_cast<int>(s.size()) * 10; }

std::vector<std::string> Texts(std::string_view text, const std::vector<LabelLine>& lines) {
    std::vector<std::string> out;
    // Lines are held as offsets into the input, so each one is turned back into text against the
    // same string.
    for (const auto& l : lines) out.emplace_back(l.In(text));
    return out;
}

// Lines plus their dropped bytes must give back the input, in order.
void ExpectCoversInput(std::string_view text, const std::vector<LabelLine>& lines) {
    size_t pos = 0;
    for (const auto& l : lines) {
        // Each line must begin where the previous line and its dropped bytes ended. For example,
        // "ab cd" at width 40 gives "ab" with 1 dropped byte, then "cd" at offset 3.
        ASSERT_EQ(l.begin, pos);
        pos += l.length + l.dropped;
    }
    EXPECT_EQ(pos, text.size());
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(LabelText, BreakLines) {
    struct Case {
        const char* name;
        std::string text;
        int width;
        Lines want;
    };
    // Width 40 fits four bytes. In "abc defg" the overflow falls on 'd' just after the space, so
    // the space stays with "abc ". In "ab cd" at width 20 the overflow falls on the space itself,
    // which yields an empty line.
    const Case cases[] = {
        {"empty text gives no lines", "", 100, {}},
        {"fits on one line", "hello", 50, {"hello"}},
        {"two words split at the space, space dropped", "ab cd", 40, {"ab", "cd"}},
        {"long word cut at the last byte that fits", "abcdefgh", 30, {"abc", "def", "gh"}},
        {"overflow right after a space keeps it", "abc defg", 40, {"abc ", "defg"}},
        {"break at the last space of the fitting part", "a b cdef", 50, {"a b", "cdef"}},
        {"CR LF breaks although both words fit", "ab\r\ncd", 1000, {"ab", "cd"}},
        {"LF CR breaks the same way", "ab\n\rcd", 1000, {"ab", "cd"}},
        {"lone LF stays in the line", "ab\ncd", 1000, {"ab\ncd"}},
        {"lone CR stays in the line", "ab\rcd", 1000, {"ab\rcd"}},
        {"blank line between two pairs", "a\r\n\r\nb", 1000, {"a", "", "b"}},
        {"pair at the very end", "ab\r\n", 1000, {"ab"}},
        {"LF CR LF: first pair breaks, LF stays", "a\n\r\nb", 1000, {"a", "\nb"}},
        {"space at the overflow opens the next line", "ab cd", 20, {"ab", "", "cd"}},
        {"leading space before the fitting word", " abcd", 30, {"", "abc", "d"}},
        {"narrower than one byte: one byte per line", "abc", 5, {"a", "b", "c"}},
        {"negative width behaves the same", "ab", -3, {"a", "b"}},
        {"narrow label keeps CR LF a break", "a\r\nb\n\rc", 5, {"a", "b", "c"}},
        {"narrow label, text starting with a pair", "\r\n\r\nab", 5, {"", "", "a", "b"}},
        {"narrow label, lone CR is a character", "a\rb", 5, {"a", "\r", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows below width 10 still take one byte per line, so the walk always makes progress.
        const auto lines = BreakLines(c.text, c.width, TenPerByte);
        EXPECT_EQ(Texts(c.text, lines), c.want);
        ExpectCoversInput(c.text, lines);
    }
}

TEST(LabelText, HardCutsKeepDoubleByteCharactersWhole) {
    // "\xD6\xD0\xCE\xC4" is two CP936 characters of two bytes each.
    const std::string cjk = "a\xD6\xD0\xCE\xC4";
    struct Case {
        const char* name;
        std::string text;
        int width;
        Lines want;
    };
    // Width 20 fits "a\xD6", but cutting there would split a two-byte character, so the first line
    // ends after 'a' and the pair moves whole to the next line.
    const Case cases[] = {
        {"cut would fall inside the first character", cjk, 20, {"a", "\xD6\xD0", "\xCE\xC4"}},
        {"cut on a boundary", cjk, 30, {"a\xD6\xD0", "\xCE\xC4"}},
        {"label narrower than one character", "\xD6\xD0\xCE\xC4", 10, {"\xD6\xD0", "\xCE\xC4"}},
        {"trail byte that looks like a space-free ASCII letter", "\x81\x41\x81\x41", 30, {"\x81\x41", "\x81\x41"}},
        {"lead byte alone at the end", "ab\x81", 20, {"ab", "\x81"}},
        {"lead byte before a line break stands alone", "\x81\r\nab", 10, {"\x81", "", "a", "b"}},
        {"lead byte before an invalid trail", "\x81\x20\x81\x41", 10, {"\x81", " ", "\x81\x41"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = BreakLines(c.text, c.width, TenPerByte);
        EXPECT_EQ(Texts(c.text, lines), c.want);
        ExpectCoversInput(c.text, lines);
    }
}

TEST(LabelText, WordWrapOffAndMeasuredPrefixes) {
    // With wrapping off, the whole text is one line, CR LF included, even at width 10.
    const auto one = BreakLines("ab cd\r\nef", 10, TenPerByte, gs::WordWrap::Off);
    EXPECT_EQ(Texts("ab cd\r\nef", one), Lines{"ab cd\r\nef"});

    // The measure sees growing prefixes of the remaining text and nothing else.
    std::vector<std::string> seen;
    const auto record = [&](std::string_view s) {
        seen.emplace_back(s);
        return TenPerByte(s);
    };
    BreakLines("ab c", 20, record);
    // After "ab " overflows 20, measuring restarts from the remaining text at the space, and no
    // prefix is measured twice.
    EXPECT_EQ(seen, (Lines{"a", "ab", "ab ", " ", " c"}));
}

TEST(LabelText, TextFormatFromStyle) {
    struct Case {
        LabelStyle style;
        const char* text;
        uint32_t format;
    };
    LabelStyle centre_lines;
    centre_lines.centre_lines = true;
    // The positional rows set one of the first three flags or an ellipsis mode at a time. The last
    // row shows that the flags combine by OR, and the text is passed in as well because the tab in
    // "a\tb" adds kTextExpandTabs.
    const Case cases[] = {
        {{}, "title", kTextLeft},
        {{true, false, false, LabelEllipsis::None, false}, "x", kTextCentre},
        {{false, true, false, LabelEllipsis::None, false}, "x", kTextRight},
        {{false, false, true, LabelEllipsis::None, false}, "x", kTextNoPrefix},
        {{false, false, false, LabelEllipsis::End, false}, "x", kTextEndEllipsis},
        {{false, false, false, LabelEllipsis::Path, false}, "x", kTextPathEllipsis},
        {{false, false, false, LabelEllipsis::Word, false}, "x", kTextWordEllipsis},
        {centre_lines, "a\tb", kTextExpandTabs},  // vertical centring is placement, not a format
        {{true, true, true, LabelEllipsis::None, false}, "", kTextCentre | kTextRight | kTextNoPrefix},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextFormatFor(c.style, c.text), c.format);
    }
}

TEST(LabelText, FirstLineTopAndLayout) {
    // Without centring, the first line sits at the label's top whatever the line count.
    EXPECT_EQ(gs::FirstLineTop(0, 36, 3, 18, false), 0);
    EXPECT_EQ(gs::FirstLineTop(5, 36, 3, 18, false), 5);
    EXPECT_EQ(gs::FirstLineTop(0, 36, 3, 18, true), -9);  // three lines in two: half cut off
    EXPECT_EQ(gs::FirstLineTop(0, 36, 3, 17, true), -7);  // -15 / 2 truncates toward zero
    // One line of 18 in 36: (36 - 18) / 2 = 9.
    EXPECT_EQ(gs::FirstLineTop(0, 36, 1, 18, true), 9);
    // Zero lines gives half the height: 36 / 2 = 18.
    EXPECT_EQ(gs::FirstLineTop(0, 36, 0, 18, true), 18);
    EXPECT_EQ(gs::FirstLineTop(0, 0, size_t{1} << 40, 1 << 30, true), INT_MIN);  // saturates

    gs::LabelStyle centred;
    centred.centre_lines = true;
    // Width 30 fits three bytes, so the lines are "ab ", "cd " and "ef". Their total height of 54
    // centred in 36 starts at -9, and each following line is 18 lower.
    const auto layout = gs::LayoutLabel("ab cd ef", 0, 36, 30, 18, centred, TenPerByte);
    // Centring lines vertically adds no format flag.
    EXPECT_EQ(layout.format, 0u);
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_EQ(layout.lines[0].text, "ab ");
    EXPECT_EQ(layout.lines[0].top, -9);
    EXPECT_EQ(layout.lines[1].top, 9);
    EXPECT_EQ(layout.lines[2].text, "ef");
    EXPECT_EQ(layout.lines[2].top, 27);

    EXPECT_TRUE(gs::LayoutLabel("", 0, 18, 70, 18, {}, TenPerByte).lines.empty());
}

// A paint lays out only what can show: the lines inside the label exactly as the whole
// layout places them, and a bounded number of measurements for a title of megabytes.
TEST(LabelText, ShownLinesOfALongTitle) {
    struct Case {
        const char* name;
        const char* text;
        int height;
        bool centred;
        std::vector<std::string> lines;
        std::vector<int> tops;
    };
    // Uncentred lines sit at 0, 18 and 36, and the one at 36 starts on the bottom edge. In the
    // centred row, five lines of 18 start at (36 - 90) / 2 = -27. Of the tops -27, -9, 9, 27 and
    // 45, the first ends at -9 and the last starts below 36, so both are left out.
    const Case cases[] = {
        {"the line starting at the bottom edge is left out", "ab cd ef", 36, false, {"ab", "cd"}, {0, 18}},
        {"a cut last line stays", "ab cd ef", 30, false, {"ab", "cd"}, {0, 18}},
        {"centred: lines wholly above or below are left out",
         "ab cd ef gh ij",
         36,
         true,
         {"cd", "ef", "gh"},
         {-9, 9, 27}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gs::LabelStyle style;
        style.centre_lines = c.centred;
        const auto shown = gs::LayoutShownLabel(c.text, 0, c.height, 40, 18, style, TenPerByte);
        std::vector<std::string> texts;
        std::vector<int> tops;
        for (const auto& line : shown.lines) {
            texts.emplace_back(line.text);
            tops.push_back(line.top);
        }
        EXPECT_EQ(texts, c.lines);
        EXPECT_EQ(tops, c.tops);
    }

    // Where the first piece of text gives too few lines, more is taken: the lines shown are
    // those of the whole text, in labels of several widths and heights.
    std::string varied;
    // 300 words of 1 to 7 repeated letters, so breaks fall at many different points for each
    // width.
    for (int i = 0; i < 300; ++i) varied += std::string(1 + i % 7, static_cast<char>('a' + i % 26)) + " ";
    for (const int width : {30, 70, 200, 400}) {
        for (const int height : {18, 40, 180, 400}) {
            SCOPED_TRACE("width " + std::to_string(width) + " height " + std::to_string(height));
            const auto whole = gs::LayoutLabel(varied, 0, height, width, 18, {}, TenPerByte);
            const auto shown = gs::LayoutShownLabel(varied, 0, height, width, 18, {}, TenPerByte);
            size_t inside = 0;
            while (inside < whole.lines.size() && whole.lines[inside].top < height) ++inside;
            ASSERT_EQ(shown.lines.size(), inside);
            for (size_t k = 0; k < inside; ++k) {
                EXPECT_EQ(shown.lines[k].text, whole.lines[k].text);
                EXPECT_EQ(shown.lines[k].top, whole.lines[k].top);
            }
        }
    }

    // 16 MB without a space, and 16 MB of short words: a few thousand measurements at most,
    // not one per byte of the title.
    for (const char unit : {'x', ' '}) {
        std::string title(16u << 20, 'w');
        if (unit == ' ')
            for (size_t i = 3; i < title.size(); i += 4) title[i] = ' ';
        long measured = 0;
        const gs::MeasureFn counting = [&measured](std::string_view s) {
            ++measured;
            return static_cast<int>(s.size()) * 10;
        };
        const auto shown = gs::LayoutShownLabel(title, 0, 18, 70, 18, {}, counting);
        ASSERT_EQ(shown.lines.size(), 1u);
        // Width 70 fits seven bytes, and height 18 with line height 18 shows one line.
        EXPECT_EQ(shown.lines[0].text, unit == ' ' ? "www" : "wwwwwww");
        EXPECT_LT(measured, 10000);
    }
    // A text with no width at all would be one line of everything: still bounded.
    long measured = 0;
    const gs::MeasureFn nothing_wide = [&measured](std::string_view) {
        ++measured;
        return 0;
    };
    // With zero width everything fits on one line, and the shown line stops at 4096 bytes.
    const auto one = gs::LayoutShownLabel(std::string(16u << 20, 'z'), 0, 18, 70, 18, {}, nothing_wide);
    ASSERT_EQ(one.lines.size(), 1u);
    EXPECT_EQ(one.lines[0].text.size(), 4096u);
    EXPECT_LE(measured, 8192);
}

TEST(LabelText, DroppedFiles) {
    struct Case {
        const char* path;
        bool bitmap;
    };
    // Matching is on a case-insensitive ".bmp" at the end of the whole path. A ".bmp" on a
    // directory or before another extension does not count, and a bare ".bmp" does.
    const Case cases[] = {
        {"C:\\skins\\bg.bmp", true},
        {"C:\\skins\\BG.BMP", true},
        {"x.Bmp", true},
        {".bmp", true},
        {"C:\\a.bmp\\b", false},
        {"pic.bmpx", false},
        {"pic.png", false},
        {"bmp", false},
        {"", false},
        {"C:\\dir.x\\file", false},
        {"a.b.bmp", true},
        {"a.bmp.gif", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(gs::IsDroppedBitmapName(c.path), c.bitmap);
    }
    // Exactly one dropped file is accepted; zero or two are refused.
    EXPECT_TRUE(gs::AcceptDroppedFiles(1, "a.bmp"));
    EXPECT_FALSE(gs::AcceptDroppedFiles(2, "a.bmp"));
    EXPECT_FALSE(gs::AcceptDroppedFiles(0, "a.bmp"));
    // A path that did not fit the 260-byte read is refused rather than cut into another name.
    const std::string fits = "C:\\" + std::string(252, 'd') + ".bmp";
    // 3 + 252 + 4 = 259 bytes, which with a terminating zero fills 260; one more 'd' makes 260
    // bytes of path, which is refused.
    ASSERT_EQ(fits.size(), 259u);
    EXPECT_TRUE(gs::AcceptDroppedFiles(1, fits));
    EXPECT_FALSE(gs::AcceptDroppedFiles(1, "C:\\" + std::string(253, 'd') + ".bmp"));
}
