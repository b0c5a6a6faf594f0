#pragma once
// Narrow text stays CP936 inside the shell; GTK, WebKit and the file system speak UTF-8.
// These are the only crossings.

#include <string>
#include <string_view>

namespace gsgtk {

class TextCodec {
public:
    // Invalid sequences are replaced by '?', so a bad byte never loses the rest of the text.
    static std::string Utf8FromCp936(std::string_view text);
    static std::string Cp936FromUtf8(std::string_view text);
    // A configured CP936 path ("data\x.bmp") as a local UTF-8 path ("data/x.bmp").
    static std::string LocalPath(std::string_view cp936_path);
    // The reverse, for a local path that joins configured names: the whole path becomes
    // CP936 with backslashes, so the core's path rules apply and LocalPath undoes it once.
    static std::string Cp936Path(std::string_view local_path);
};

}  // namespace gsgtk
