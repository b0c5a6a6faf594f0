/*
 * Finds the encoding named by an XML declaration and renames a declared gb2312 to GBK.
 * FindDeclaredEncoding accepts only text that starts with "<?xml" plus whitespace. It scans at
 * most 256 bytes for a whitespace-preceded lowercase "encoding", then an "=", then a quoted value,
 * and returns where that value sits. DeclareGb2312AsGbk uses that offset and size to splice "GBK"
 * in and copies every other byte unchanged.
 */
#include "core/app/XmlDeclaration.h"

#include <string_view>

namespace gs {
namespace {

// A declaration is short; anything longer is not one we rewrite.
constexpr size_t kMaxDeclaration = 256;

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Folds only ASCII A-Z in the data, so `lower` must already be lowercase; "GB2312" and "Gb2312"
// both match "gb2312".
bool EqualsNoCase(const uint8_t* data, size_t size, std::string_view lower) {
    if (size != lower.size()) return false;
    for (size_t i = 0; i < size; ++i) {
        uint8_t c = data[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
        if (c != static_cast<uint8_t>(lower[i])) return false;
    }
    return true;
}

}  // namespace

std::optional<DeclaredEncoding> FindDeclaredEncoding(const uint8_t* data, size_t size) {
    static const char kOpen[] = "<?xml";
    const size_t open = sizeof kOpen - 1;
    // Fewer than six bytes cannot hold "<?xml" plus one whitespace byte, and a null pointer is
    // refused before any read.
    if (!data || size < open + 1) return std::nullopt;
    for (size_t i = 0; i < open; ++i)
        if (data[i] != static_cast<uint8_t>(kOpen[i])) return std::nullopt;
    if (!IsSpace(data[open])) return std::nullopt;  // "<?xml-stylesheet" is no declaration

    // A declaration, or an encoding value, that runs past 256 bytes yields nullopt.
    const size_t limit = size < kMaxDeclaration ? size : kMaxDeclaration;
    static const char kName[] = "encoding";
    const size_t name = sizeof kName - 1;
    // The scan starts at the whitespace after "<?xml", so data[pos - 1] is always in range.
    for (size_t pos = open; pos < limit; ++pos) {
        // The first '?' is taken as the start of "?>". An encoding that appears only after it is
        // never found.
        if (data[pos] == '?') return std::nullopt;  // end of the declaration
        // The match is case-sensitive: "ENCODING" is skipped.
        if (limit - pos < name || std::string_view(reinterpret_cast<const char*>(data + pos), name) != kName) continue;
        if (!IsSpace(data[pos - 1])) continue;
        size_t at = pos + name;
        while (at < limit && IsSpace(data[at])) ++at;
        // Once "encoding" is found, a missing "=" or quote ends the search with nullopt instead of
        // looking further.
        if (at >= limit || data[at] != '=') return std::nullopt;
        ++at;
        while (at < limit && IsSpace(data[at])) ++at;
        if (at >= limit || (data[at] != '"' && data[at] != '\'')) return std::nullopt;
        const uint8_t quote = data[at++];
        const size_t begin = at;
        while (at < limit && data[at] != quote) ++at;
        // The closing quote must match the opening one. An empty value, or one with no closing
        // quote inside the limit, gives nullopt.
        if (at >= limit || at == begin) return std::nullopt;
        // For `<?xml version="1.0" encoding="gb2312"?>` the value starts inside the quote at byte
        // 30, giving {30, 6}.
        return DeclaredEncoding{begin, at - begin};
    }
    return std::nullopt;
}

std::optional<std::string> DeclareGb2312AsGbk(const uint8_t* data, size_t size) {
    const auto declared = FindDeclaredEncoding(data, size);
    if (!declared || !EqualsNoCase(data + declared->offset, declared->size, "gb2312")) return std::nullopt;
    const char* bytes = reinterpret_cast<const char*>(data);
    std::string out;
    out.reserve(size);
    // For the example above this copies bytes 0-29, writes "GBK", then copies from byte 36 on. The
    // result is three bytes shorter, so reserving `size` is enough.
    out.append(bytes, declared->offset);
    out.append("GBK");
    out.append(bytes + declared->offset + declared->size, size - declared->offset - declared->size);
    return out;
}

}  // namespace gs
