/*
 * Breaks CP936 label text into lines by growing a prefix one byte at a time and asking the
 * caller's measure function whether it still fits. The lines are then placed vertically, and
 * drawing flags are taken from the label style. BreakLines feeds LayoutLabel, which turns slices
 * into placed views. LayoutShownLabel calls LayoutLabel on growing prefixes, so a paint breaks
 * only as much text as it can show. The drop check at the end stands apart: it accepts one path of
 * bounded length ending in .bmp.
 */
#include "core/controls/LabelText.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "core/app/ConfigText.h"
#include "core/controls/Rect.h"

namespace gs {
namespace {

// Second-byte range of a double-byte character. CR and LF fall below it, so a lead byte before a
// line break stands alone.
bool IsTrailByte(uint8_t b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// Length in bytes of the character starting at pos. A lead byte without a valid trail byte
// after it (at the end, or before a CR or LF) stands alone.
size_t CharLength(std::string_view text, size_t pos) {
    return IsLeadByte(static_cast<uint8_t>(text[pos])) && pos + 1 < text.size() &&
                   IsTrailByte(static_cast<uint8_t>(text[pos + 1]))
               ? 2
               : 1;
}

// The longest prefix of text[start..] of at most `limit` bytes that ends on a character
// boundary; start is a boundary.
size_t WholeCharacters(std::string_view text, size_t start, size_t limit) {
    // Worked case: for a one-byte character followed by a two-byte one with a limit of 2, the
    // first step reaches 1 and the second would reach 3, so the result is 1.
    size_t pos = start;
    while (pos < start + limit) {
        const size_t len = CharLength(text, pos);
        if (pos + len > start + limit) break;
        pos += len;
    }
    return pos - start;
}

bool IsBreakPair(char a, char b) { return (a == '\r' && b == '\n') || (a == '\n' && b == '\r'); }

}  // namespace

std::vector<LabelLine> BreakLines(std::string_view text, int width, const MeasureFn& measure, WordWrap wrap) {
    std::vector<LabelLine> lines;
    const size_t n = text.size();
    if (n == 0) return lines;
    if (wrap == WordWrap::Off) {
        lines.push_back({0, n, 0});
        return lines;
    }
    size_t s = 0;  // start of the remaining text; always a character boundary
    size_t i = 1;  // length of the prefix under test
    // Each round either grows the prefix by one byte or emits a line and restarts at i = 1. The
    // loop ends when the rest fits whole or nothing is left.
    while (s < n && i <= n - s) {
        // A CR LF or LF CR at the end of the prefix ends a line with both bytes dropped. A pair at
        // the very end of the text therefore leaves no empty last line.
        if (i >= 2 && IsBreakPair(text[s + i - 2], text[s + i - 1])) {
            lines.push_back({s, i - 2, 2});
            s += i;
            i = 1;
            continue;
        }
        // Each measurement covers the whole prefix from s, so each byte costs one call, and the
        // prefix may end inside a character.
        if (measure(text.substr(s, i)) <= width) {
            ++i;
            continue;
        }
        const size_t k = i - 1;
        const std::string_view fits = text.substr(s, k);
        const size_t space = fits.rfind(' ');
        // Word break: when "ab cd" fits and "ab cde" does not, the line is "ab" and the space is
        // dropped. When the part that fits has no space or ends in one, a hard cut is made
        // instead, and a trailing space stays in its line.
        if (k > 0 && space != std::string_view::npos && fits.back() != ' ') {
            lines.push_back({s, space, 1});
            s += space + 1;
        } else {
            size_t cut = WholeCharacters(text, s, k);
            size_t dropped = 0;
            if (cut == 0) {
                // Narrower than one character: one character per line, so the scan always
                // moves. A line-break pair is still a break, never a line of its own.
                cut = IsBreakPair(text[s], s + 1 < n ? text[s + 1] : '\0') ? 0 : CharLength(text, s);
                // When a break pair follows the single character, or starts at s so that cut is 0,
                // its two bytes are dropped with this line and do not start the next one.
                if (n - s - cut >= 2 && IsBreakPair(text[s + cut], text[s + cut + 1])) dropped = 2;
            }
            lines.push_back({s, cut, dropped});
            s += cut + dropped;
        }
        i = 1;
    }
    // The text that still fitted when the scan ran out becomes the last line.
    if (s < n) lines.push_back({s, n - s, 0});
    return lines;
}

uint32_t TextFormatFor(const LabelStyle& style, std::string_view text) {
    uint32_t format = kTextLeft;
    if (style.centre) format |= kTextCentre;
    if (style.right) format |= kTextRight;
    if (style.no_prefix) format |= kTextNoPrefix;
    switch (style.ellipsis) {
    case LabelEllipsis::End: format |= kTextEndEllipsis; break;
    case LabelEllipsis::Path: format |= kTextPathEllipsis; break;
    case LabelEllipsis::Word: format |= kTextWordEllipsis; break;
    case LabelEllipsis::None: break;
    }
    if (text.find('\t') != std::string_view::npos) format |= kTextExpandTabs;
    return format;
}

int FirstLineTop(int rect_top, int rect_bottom, size_t line_count, int line_height, bool centre_image) {
    if (!centre_image) return rect_top;
    // Lines beyond any sane count saturate the block height instead of wrapping.
    const long long lines = line_count > (1u << 24) ? (1ll << 24) : static_cast<long long>(line_count);
    // Returns half the height left over after stacking the lines. With rect_top 0, a 100-pixel
    // label holding 3 lines of 20 leaves 40, so the first line starts at 20. With 7 such lines it
    // leaves -40 and starts at -20.
    const long long spare = static_cast<long long>(rect_bottom) - lines * line_height - rect_top;
    return SaturateToInt(spare / 2);
}

LabelLayout LayoutLabel(std::string_view text, int rect_top, int rect_bottom, int width, int line_height,
                        const LabelStyle& style, const MeasureFn& measure, WordWrap wrap) {
    LabelLayout layout;
    layout.format = TextFormatFor(style, text);
    const auto lines = BreakLines(text, width, measure, wrap);
    const long long first = FirstLineTop(rect_top, rect_bottom, lines.size(), line_height, style.centre_lines);
    layout.lines.reserve(lines.size());
    // Tops add up in long long and are clamped at each step, so lines past the int range all sit
    // at the limit instead of wrapping.
    long long top = first;
    for (const auto& line : lines) {
        layout.lines.push_back({line.In(text), SaturateToInt(top)});
        top += line_height;
        if (top > INT_MAX) top = INT_MAX;
        if (top < INT_MIN) top = INT_MIN;
    }
    return layout;
}

LabelLayout LayoutShownLabel(std::string_view text, int rect_top, int rect_bottom, int width, int line_height,
                             const LabelStyle& style, const MeasureFn& measure, WordWrap wrap) {
    const std::string_view bounded = text.substr(0, std::min(text.size(), kMaxLaidOutLabelBytes));
    const long long height = static_cast<long long>(rect_bottom) - rect_top;
    // Number of rows a line can partly touch: a 50-pixel label with 20-pixel lines shows up to 50
    // / 20 + 1 = 3. A zero or negative height, or a line height of 0 or less, counts as one row.
    const size_t shown = line_height > 0 && height > 0 ? static_cast<size_t>(height / line_height) + 1 : 1;
    LabelLayout layout;
    if (style.centre_lines) {
        // Where a centred block starts depends on how many lines there are in all.
        layout = LayoutLabel(bounded, rect_top, rect_bottom, width, line_height, style, measure, wrap);
    } else {
        // Prefixes of 256, 512 and so on up to the bounded length. Stopping only at shown + 2
        // lines keeps the lines that show clear of where the prefix cuts the text.
        for (size_t take = 256;; take *= 2) {
            const std::string_view part = bounded.substr(0, std::min(take, bounded.size()));
            layout = LayoutLabel(part, rect_top, rect_bottom, width, line_height, style, measure, wrap);
            if (part.size() == bounded.size() || layout.lines.size() >= shown + 2) break;
        }
    }
    std::vector<PlacedLine> inside;
    for (const PlacedLine& line : layout.lines) {
        const long long top = line.top;
        if (top >= rect_bottom) continue;
        // A line is kept when any part of it lies between rect_top and rect_bottom. When
        // line_height is 0 or less, only its top is tested.
        if (line_height > 0 && top + line_height <= rect_top) continue;
        inside.push_back(line);
    }
    layout.lines = std::move(inside);
    return layout;
}

bool IsDroppedBitmapName(std::string_view path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view ext = path.substr(dot);
    // Exactly four bytes from the last dot must match: "a.BMP" passes, while "a.bmpx" and a name
    // with no dot fail.
    if (ext.size() != 4) return false;
    const char want[] = ".bmp";
    for (size_t k = 0; k < 4; ++k) {
        char c = ext[k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != want[k]) return false;
    }
    return true;
}

bool AcceptDroppedFiles(size_t file_count, std::string_view first_path) {
    return file_count == 1 && first_path.size() <= kMaxDroppedPath && IsDroppedBitmapName(first_path);
}

}  // namespace gs
