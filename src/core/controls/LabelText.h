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

// Pixel width of a piece of text in the label's font.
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

// Static control style bits read by the label.
constexpr uint32_t kSsCenter = 0x1;
constexpr uint32_t kSsRight = 0x2;
constexpr uint32_t kSsNoPrefix = 0x80;
constexpr uint32_t kSsCenterImage = 0x200;
constexpr uint32_t kSsEllipsisMask = 0xC000;
constexpr uint32_t kSsEndEllipsis = 0x4000;
constexpr uint32_t kSsPathEllipsis = 0x8000;
constexpr uint32_t kSsWordEllipsis = 0xC000;

// Text drawing flags (DrawText values).
constexpr uint32_t kDtCenter = 0x1;
constexpr uint32_t kDtRight = 0x2;
constexpr uint32_t kDtExpandTabs = 0x40;
constexpr uint32_t kDtNoPrefix = 0x800;
constexpr uint32_t kDtPathEllipsis = 0x4000;
constexpr uint32_t kDtEndEllipsis = 0x8000;
constexpr uint32_t kDtWordEllipsis = 0x40000;

// Flags for drawing each line, from the style the control had before it became owner-drawn.
uint32_t TextFlagsForStyle(uint32_t initial_style, std::string_view text);

// Top of the first line. Centred blocks taller than the label get a negative offset and are
// cut at both edges. The result saturates instead of overflowing.
int FirstLineTop(int rect_top, int rect_bottom, size_t line_count, int line_height,
                 bool centre_image);

// One line ready to draw: its text and the top of its rectangle (left, right and bottom are
// the label's).
struct PlacedLine {
    std::string_view text;
    int top = 0;
};

struct LabelLayout {
    uint32_t flags = 0;
    std::vector<PlacedLine> lines;
};

// The whole text layout of one paint. The views point into `text`.
LabelLayout LayoutLabel(std::string_view text, int rect_top, int rect_bottom, int width,
                        int line_height, uint32_t initial_style, const MeasureFn& measure,
                        WordWrap wrap = WordWrap::On);

// Longest dropped path the label accepts, in bytes without the terminator; a longer one would
// have been cut short by the 260-byte read and could name another file.
constexpr size_t kMaxDroppedPath = 259;

// True when the part of path from its last '.' is ".bmp" in any case.
bool IsDroppedBitmapName(std::string_view path);
// The whole drop rule: exactly one file, a path that fitted whole, a ".bmp" name.
bool AcceptDroppedFiles(size_t file_count, std::string_view first_path);

}  // namespace gs
