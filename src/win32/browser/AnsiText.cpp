#include "win32/browser/AnsiText.h"

#include <climits>

std::optional<std::string> NarrowFromWide(const wchar_t* text, size_t length, Unmappable unmappable) {
    if (!text) return std::nullopt;
    if (length == 0) return std::string();
    if (length > static_cast<size_t>(INT_MAX / 2)) return std::nullopt;
    const int wide_len = static_cast<int>(length);
    const bool exact = unmappable == Unmappable::Fail;
    // Never best-fit: it turns look-alikes (a full-width quote, a division slash) into the
    // ASCII characters they resemble, which can split or redirect a command line built from
    // page text. A character the code page lacks becomes '?'. A UTF-8 code page has no best
    // fit and refuses the flag and the default character: it converts plainly.
    DWORD flags = WC_NO_BEST_FIT_CHARS;
    const char* default_char = "?";
    BOOL substituted = FALSE;
    int need = ::WideCharToMultiByte(CP_THREAD_ACP, flags, text, wide_len, nullptr, 0, default_char, &substituted);
    if (need <= 0 && ::GetLastError() == ERROR_INVALID_FLAGS) {
        flags = 0;
        default_char = nullptr;
        need = ::WideCharToMultiByte(CP_THREAD_ACP, 0, text, wide_len, nullptr, 0, nullptr, nullptr);
    }
    if (need <= 0 || (exact && substituted)) return std::nullopt;
    std::string out(static_cast<size_t>(need), '\0');
    const int got = ::WideCharToMultiByte(CP_THREAD_ACP, flags, text, wide_len, &out[0], need, default_char, nullptr);
    if (got <= 0) return std::nullopt;
    out.resize(static_cast<size_t>(got));
    return out;
}

std::optional<std::string> NarrowFromBstr(BSTR text, Unmappable unmappable) {
    if (!text) return std::nullopt;
    return NarrowFromWide(text, ::SysStringLen(text), unmappable);
}

BSTR BstrFromNarrow(std::string_view text) {
    if (text.empty()) return ::SysAllocStringLen(L"", 0);
    if (text.size() > static_cast<size_t>(INT_MAX / 2)) return nullptr;
    const int narrow_len = static_cast<int>(text.size());
    const int need = ::MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), narrow_len, nullptr, 0);
    if (need <= 0) return nullptr;
    BSTR out = ::SysAllocStringLen(nullptr, static_cast<UINT>(need));
    if (!out) return nullptr;
    const int got = ::MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), narrow_len, out, need);
    if (got <= 0) {
        ::SysFreeString(out);
        return nullptr;
    }
    return out;
}
