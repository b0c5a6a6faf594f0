#pragma once
// Text rules of the title label: byte-wise line breaking against a measured width, the
// vertical placement of the lines, the drawing flags taken from the static control's style,
// and which dropped files become the label's background. Text is CP936 narrow text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace gs {

// Pixel width of a piece of text in the label's font. Prefixes are measured byte by byte, so
// one may end in the first byte of a double-byte character.
using MeasureFn = std::function<int(std::string_view)>;

enum class WordWrap { Off, On };

// One line as a slice of the input: text.substr(begin, length). `dropped` bytes after it were
// consumed without being drawn (a separating space, or a CR LF / LF CR pair), so the lines and
// their dropped bytes cover the input exactly once, in order.
struct LabelLine {
    size_t begin = 0;
    size_t length = 0;
    size_t dropped = 0;

    std::string_view In(std::string_view text) const { return text.substr(begin, length); }
};

// Breaks text into lines no wider than width where possible. A hard cut never splits a
// double-byte character; a label narrower than one character gets one character per line.
std::vector<LabelLine> BreakLines(std::string_view text, int width, const MeasureFn& measure,
                                  WordWrap wrap = WordWrap::On);

// How the label was styled before it became owner-drawn, in the label's words. The
// ellipsis choices exclude each other.
enum class LabelEllipsis { None, End, Path, Word };

struct LabelStyle {
    bool centre = false;
    bool right = false;      // with centre too, both reach the drawing
    bool no_prefix = false;  // '&' is drawn as it is
    LabelEllipsis ellipsis = LabelEllipsis::None;
    bool centre_lines = false;  // the block of lines is centred vertically
};

// How each line is drawn, as bits.
enum TextFormat : uint32_t {
    kTextLeft = 0,
    kTextCentre = 1u << 0,
    kTextRight = 1u << 1,
    kTextNoPrefix = 1u << 2,
    kTextExpandTabs = 1u << 3,
    kTextEndEllipsis = 1u << 4,
    kTextPathEllipsis = 1u << 5,
    kTextWordEllipsis = 1u << 6,
};

// Format for drawing each line: alignment, prefix and ellipsis from the style, tabs expanded
// when the text has one. Nothing else: no single-line, no word break, no vertical flag.
uint32_t TextFormatFor(const LabelStyle& style, std::string_view text);

// Top of the first line. Centred blocks taller than the label get a negative offset and are
// cut at both edges. The result saturates instead of overflowing.
int FirstLineTop(int rect_top, int rect_bottom, size_t line_count, int line_height, bool centre_image);

// One line ready to draw: its text and the top of its rectangle (left, right and bottom are
// the label's).
struct PlacedLine {
    std::string_view text;
    int top = 0;
};

struct LabelLayout {
    uint32_t format = kTextLeft;  // TextFormat bits
    std::vector<PlacedLine> lines;
};

// The whole text layout of one paint. The views point into `text`.
LabelLayout LayoutLabel(std::string_view text, int rect_top, int rect_bottom, int width, int line_height,
                        const LabelStyle& style, const MeasureFn& measure, WordWrap wrap = WordWrap::On);

// Most bytes of a title one paint lays out. A page can set a title of many megabytes; the
// label shows a few lines of it, and breaking costs one measurement per byte, so a paint
// never looks further than this.
constexpr size_t kMaxLaidOutLabelBytes = 4096;

// The lines one paint of a label `rect_bottom - rect_top` high can show, laid out as
// LayoutLabel lays out the whole text, but with bounded work: left at the top, lines are
// broken from the start until two lines past the last that shows (so those that show are
// exactly the whole text's), never past kMaxLaidOutLabelBytes; a centred block is laid out
// from the first kMaxLaidOutLabelBytes bytes. Lines wholly outside the label are left out.
LabelLayout LayoutShownLabel(std::string_view text, int rect_top, int rect_bottom, int width, int line_height,
                             const LabelStyle& style, const MeasureFn& measure, WordWrap wrap = WordWrap::On);

// Longest dropped path the label accepts, in bytes without the terminator; a longer one would
// have been cut short by the 260-byte read and could name another file.
constexpr size_t kMaxDroppedPath = 259;

// True when the part of path from its last '.' is ".bmp" in any case.
bool IsDroppedBitmapName(std::string_view path);
// The whole drop rule: exactly one file, a path that fitted whole, a ".bmp" name.
bool AcceptDroppedFiles(size_t file_count, std::string_view first_path);

}  // namespace gs
