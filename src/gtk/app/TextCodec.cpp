#include "gtk/app/TextCodec.h"

#include "core/app/check/XmlEncodingCheck.h"

#include <cerrno>
#include <cstdint>

namespace gsgtk {
namespace {

// Runs `text` through `cd` from its initial state. Where the converter stops at input it
// cannot take, `skip(at, left, out)` appends what stands for the bytes it steps over and
// returns how many.
template <typename Skip>
std::string Run(iconv_t cd, std::string_view text, Skip skip) {
    std::string out;
    if (text.empty()) return out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.reserve(text.size() * 3 / 2 + 4);
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    char buffer[4096];
    while (in_left > 0) {
        char* o = buffer;
        size_t o_left = sizeof buffer;
        const size_t r = iconv(cd, &in, &in_left, &o, &o_left);
        out.append(buffer, sizeof buffer - o_left);
        if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
        const size_t skipped = skip(in, in_left, out);
        in += skipped;
        in_left -= skipped;
    }
    char* o = buffer;
    size_t o_left = sizeof buffer;
    iconv(cd, nullptr, nullptr, &o, &o_left);
    out.append(buffer, sizeof buffer - o_left);
    return out;
}

std::string Convert(const char* to, const char* from, std::string_view text) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
    // EILSEQ or a cut-off sequence at the end: marked, and one byte stepped over.
    std::string out = Run(cd, text, [](const char*, size_t, std::string& marked) {
        marked.push_back('?');
        return size_t{1};
    });
    iconv_close(cd);
    return out;
}

// How many bytes of input a failed conversion steps over, and the '?'s it leaves for them.
size_t SkipUnconverted(const char* at, size_t left, std::string& out) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(at);
    const uint8_t lead = bytes[0];
    const size_t len = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A whole, well-formed character the code page lacks: one '?' per UTF-16 unit.
    if (lead >= 0xC2 && len <= left && gs::FirstBadUtf8(bytes, len) == len) {
        out.append(len == 4 ? "??" : "?");
        return len;
    }
    out.push_back('?');
    return 1;
}

}  // namespace

Cp936Encoder::Cp936Encoder() : m_cd(iconv_open("CP936", "UTF-8")) {}

Cp936Encoder::~Cp936Encoder() {
    if (Ok()) iconv_close(m_cd);
}

std::string Cp936Encoder::Encode(std::string_view utf8) {
    return Ok() ? Run(m_cd, utf8, SkipUnconverted) : std::string();
}

std::string TextCodec::Utf8FromCp936(std::string_view text) { return Convert("UTF-8", "CP936", text); }

std::string TextCodec::Cp936FromUtf8(std::string_view text) {
    Cp936Encoder encoder;
    return encoder.Ok() ? encoder.Encode(text) : std::string(text);
}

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
