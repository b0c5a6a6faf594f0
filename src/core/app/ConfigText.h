#pragma once
// Byte rules for configuration values and CP936 narrow text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gs {

// Reads a number like atoi: leading white space, an optional sign, decimal digits up to
// the first other character; anything else gives 0. Out-of-range values saturate.
int ReadNumber(std::string_view text);

// "data\" followed by the value, nothing checked.
std::string SkinPath(std::string_view value);

// The windows' and the tray icon's image, relative to the current directory.
constexpr char kIconPath[] = "data\\main.ico";

// True for a CP936 lead byte (0x81..0xFE).
inline bool IsLeadByte(uint8_t b) { return b >= 0x81 && b <= 0xFE; }

// Position of the last `ch` (an ASCII byte) in CP936 text that is a character of its own,
// not the trail byte of a double-byte character; npos if none.
size_t FindLastChar(std::string_view text, char ch);
// Same, first occurrence.
size_t FindFirstChar(std::string_view text, char ch);

// <folder of exe_path>\data\<login_bg>, or empty when exe_path holds no backslash.
std::string LoginBackgroundPathFor(std::string_view exe_path, std::string_view login_bg);

}  // namespace gs
