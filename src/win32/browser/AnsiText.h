#pragma once
// Conversions between narrow text (the thread's ANSI code page, 936 on the players' machines)
// and the UTF-16 strings of COM and the browser control.

#include "win32/Win32.h"

#include <oleauto.h>

#include <optional>
#include <string>
#include <string_view>

// Lenient: a character the code page lacks becomes its default character ('?'), as the
// platform converts. Exact: such a character fails the whole conversion (names that must
// match byte for byte).
enum class Unmappable { Substitute, Fail };

// nullopt for a null string or one that does not convert.
std::optional<std::string> NarrowFromWide(const wchar_t* text, size_t length,
                                          Unmappable unmappable = Unmappable::Substitute);
std::optional<std::string> NarrowFromBstr(BSTR text, Unmappable unmappable = Unmappable::Substitute);

// A new BSTR (the caller frees it); null when the text does not convert or memory runs out.
BSTR BstrFromNarrow(std::string_view text);

// Owner of one BSTR.
class BstrHolder {
public:
    BstrHolder() = default;
    explicit BstrHolder(BSTR s) : m_s(s) {}
    BstrHolder(const BstrHolder&) = delete;
    BstrHolder& operator=(const BstrHolder&) = delete;
    ~BstrHolder() { Reset(); }

    BSTR Get() const { return m_s; }
    void Reset(BSTR s = nullptr) {
        if (m_s) ::SysFreeString(m_s);
        m_s = s;
    }
    BSTR Detach() {
        BSTR s = m_s;
        m_s = nullptr;
        return s;
    }

private:
    BSTR m_s = nullptr;
};
