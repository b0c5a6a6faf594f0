#pragma once
// Narrow text stays CP936 inside the shell; GTK, WebKit and the file system speak UTF-8.
// These are the only crossings.

#include <iconv.h>

#include <string>
#include <string_view>

namespace gsgtk {

// UTF-8 to CP936 through one conversion handle, for many texts in a row (a whole document).
// A character the code page lacks becomes '?' per UTF-16 unit, as the Windows converter's
// default character does, so both shells turn a page's text into the same bytes; a byte that
// is not UTF-8 becomes one '?' and the text after it is kept.
class Cp936Encoder {
public:
    Cp936Encoder();
    ~Cp936Encoder();
    Cp936Encoder(const Cp936Encoder&) = delete;
    Cp936Encoder& operator=(const Cp936Encoder&) = delete;

    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    std::string Encode(std::string_view utf8);

private:
    iconv_t m_cd;
};

class TextCodec {
public:
    // Invalid sequences are replaced by '?', so a bad byte never loses the rest of the text.
    static std::string Utf8FromCp936(std::string_view text);
    // As Cp936Encoder; the text unchanged where the system has no CP936 converter.
    static std::string Cp936FromUtf8(std::string_view text);
    // A configured CP936 path ("data\x.bmp") as a local UTF-8 path ("data/x.bmp").
    static std::string LocalPath(std::string_view cp936_path);
    // The reverse, for a local path that joins configured names: the whole path becomes
    // CP936 with backslashes, so the core's path rules apply and LocalPath undoes it once.
    static std::string Cp936Path(std::string_view local_path);
};

}  // namespace gsgtk
