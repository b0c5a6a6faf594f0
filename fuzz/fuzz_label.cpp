// Line breaking over arbitrary bytes and widths: every input byte is consumed exactly once
// (lines and dropped separators reconstruct the input), only spaces and CR LF / LF CR pairs
// are dropped, hard cuts end on character boundaries, and the scan always ends.
#include "core/controls/LabelText.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/app/ConfigText.h"

namespace {

bool IsBoundary(std::string_view text, size_t pos) {
    size_t i = 0;
    while (i < pos) {
        const auto b = static_cast<uint8_t>(text[i]);
        const bool pair = gs::IsLeadByte(b) && i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) >= 0x40 &&
                          static_cast<uint8_t>(text[i + 1]) != 0x7F && static_cast<uint8_t>(text[i + 1]) != 0xFF;
        i += pair ? 2 : 1;
    }
    return i == pos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // First two bytes choose the width and the per-byte width of the fake font.
    const int width = static_cast<int8_t>(data[0]) * 4;
    const int per_byte = 1 + (data[1] & 15);
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    const gs::MeasureFn measure = [per_byte](std::string_view s) { return static_cast<int>(s.size()) * per_byte; };

    for (const auto wrap : {gs::WordWrap::On, gs::WordWrap::Off}) {
        const auto lines = gs::BreakLines(text, width, measure, wrap);
        if (text.empty() != lines.empty()) abort();
        size_t pos = 0;
        for (const auto& line : lines) {
            if (line.begin != pos || line.length > text.size() - pos) abort();
            pos += line.length;
            if (line.dropped > text.size() - pos) abort();
            const std::string_view dropped = text.substr(pos, line.dropped);
            if (!(dropped.empty() || dropped == " " || dropped == "\r\n" || dropped == "\n\r")) abort();
            if (!IsBoundary(text, line.begin) || !IsBoundary(text, pos)) abort();
            pos += line.dropped;
            // Progress: a line without bytes always drops something.
            if (line.length == 0 && line.dropped == 0) abort();
        }
        if (pos != text.size()) abort();
    }

    gs::LabelStyle style;
    style.centre = data[1] & 1;
    style.right = data[1] & 2;
    style.no_prefix = data[1] & 4;
    style.ellipsis = static_cast<gs::LabelEllipsis>((data[1] >> 3) & 3);
    style.centre_lines = data[1] & 0x20;
    const auto layout = gs::LayoutLabel(text, 0, 18, width, 18, style, measure);
    (void)layout;
    (void)gs::AcceptDroppedFiles(1, text);
    return 0;
}
