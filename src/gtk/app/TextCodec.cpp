#include "gtk/app/TextCodec.h"

#include <iconv.h>

#include <cerrno>

namespace gsgtk {
namespace {

std::string Convert(const char* to, const char* from, std::string_view text) {
    std::string out;
    if (text.empty()) return out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
    out.reserve(text.size() * 3 / 2 + 4);
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    char buffer[1024];
    while (in_left > 0) {
        char* o = buffer;
        size_t o_left = sizeof buffer;
        const size_t r = iconv(cd, &in, &in_left, &o, &o_left);
        out.append(buffer, sizeof buffer - o_left);
        if (r != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ or a cut-off sequence at the end: mark it and step over one byte.
        out.push_back('?');
        ++in;
        --in_left;
    }
    char* o = buffer;
    size_t o_left = sizeof buffer;
    iconv(cd, nullptr, nullptr, &o, &o_left);
    out.append(buffer, sizeof buffer - o_left);
    iconv_close(cd);
    return out;
}

}  // namespace

std::string TextCodec::Utf8FromCp936(std::string_view text) { return Convert("UTF-8", "CP936", text); }

std::string TextCodec::Cp936FromUtf8(std::string_view text) { return Convert("CP936", "UTF-8", text); }

std::string TextCodec::LocalPath(std::string_view cp936_path) {
    std::string path = Utf8FromCp936(cp936_path);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::string TextCodec::Cp936Path(std::string_view local_path) {
    std::string path = Cp936FromUtf8(local_path);
    for (char& c : path)  // never a CP936 trail byte
        if (c == '/') c = '\\';
    return path;
}

}  // namespace gsgtk
