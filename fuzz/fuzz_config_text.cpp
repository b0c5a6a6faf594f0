// Number reading and the CP936-aware separator search never read outside the input,
// and the separator found is always a character of its own.
#include "core/app/ConfigText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)gs::ReadNumber(text);
    const size_t pos = gs::FindLastChar(text, '\\');
    if (pos != std::string::npos) {
        if (pos >= size || text[pos] != '\\') abort();
        // Walk characters from the start: pos must be a character boundary.
        size_t i = 0;
        while (i < pos) i += gs::IsLeadByte(data[i]) ? 2 : 1;
        if (i != pos) abort();
    }
    const std::string path = gs::LoginBackgroundPathFor(text, "bg.png");
    if (pos == std::string::npos ? !path.empty() : path.size() != pos + 12) abort();
    return 0;
}
