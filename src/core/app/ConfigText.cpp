/*
 * Byte rules for config text: an atoi-like reader that saturates, path builders, and CP936
 * searches that hop over double-byte characters so a trail byte never matches an ASCII one.
 */
#include "core/app/ConfigText.h"

#include <climits>

namespace gs {

int ReadNumber(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at INT_MAX + 1 keeps a long digit run from overflowing, yet "-2147483648" still
        // reaches INT_MIN exactly.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::string SkinPath(std::string_view value) {
    std::string path = "data\\";
    path.append(value);
    return path;
}

size_t FindFirstChar(std::string_view text, char ch) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (IsLeadByte(b)) {
            // A lead byte in the last position ends the loop; its trail lies past the end.
            ++i;  // skip the trail byte, whatever it is
            continue;
        }
        if (text[i] == ch) return i;
    }
    return std::string_view::npos;
}

size_t FindLastChar(std::string_view text, char ch) {
    size_t found = std::string_view::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (IsLeadByte(b)) {
            ++i;
            continue;
        }
        // Each later match overwrites, leaving the last one.
        if (text[i] == ch) found = i;
    }
    return found;
}

std::string LoginBackgroundPathFor(std::string_view exe_path, std::string_view login_bg) {
    const size_t slash = FindLastChar(exe_path, '\\');
    // Without a backslash the folder is unknown, so the result is empty.
    if (slash == std::string_view::npos) return {};
    std::string path(exe_path.substr(0, slash));
    path += "\\data\\";
    path.append(login_bg);
    return path;
}

}  // namespace gs
