// The tray tip over arbitrary bytes: at most 127 bytes, a prefix of the input before any NUL,
// never ending inside a double-byte character, and as long as the character rule allows.
#include "core/windows/TrayHotKey.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/app/ConfigText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::string tip = gs::TrayTip(in);
    if (tip.size() > gs::kTrayTipField - 1) abort();
    if (in.substr(0, tip.size()) != tip) abort();
    if (tip.find('\0') != std::string::npos) abort();
    const std::string_view text = in.substr(0, in.find('\0'));
    // Walk characters: the cut lies on a boundary and the next character would not fit.
    size_t pos = 0;
    size_t next = 0;
    while (pos < tip.size()) {
        const bool pair = gs::IsLeadByte(data[pos]) && pos + 1 < text.size() && data[pos + 1] >= 0x40 &&
                          data[pos + 1] <= 0xFE && data[pos + 1] != 0x7F;
        pos += pair ? 2 : 1;
    }
    if (pos != tip.size()) abort();
    if (tip.size() < text.size()) {
        const bool pair = gs::IsLeadByte(data[pos]) && pos + 1 < text.size() && data[pos + 1] >= 0x40 &&
                          data[pos + 1] <= 0xFE && data[pos + 1] != 0x7F;
        next = pos + (pair ? 2 : 1);
        if (next <= gs::kTrayTipField - 1) abort();
    }
    return 0;
}
