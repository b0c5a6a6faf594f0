/*
 * Reads addresses as origins and applies the trust rules built on them. These cover bridge calls
 * from frames, show_game addresses, and new-window requests. An address passes through
 * CleanAddress and SchemeOf first. Then http and https go to WebOrigin, file goes to FileOrigin,
 * and anything else stays the default Origin, which is opaque. NewWindowGate is the only stateful
 * part: it remembers the last gesture that opened an address.
 */
#include "core/browser/PageTrust.h"

namespace gs {
namespace {

// ASCII-only tests that ignore the C locale, so CP936 lead bytes (0x81 and above) are never
// letters or digits.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSlash(char c) { return c == '/' || c == '\\'; }

// The scheme in lower case, or empty when the text has none. One letter before ':' is a
// drive ("C:\game\x.htm"), not a scheme.
std::string SchemeOf(std::string_view a) {
    if (a.empty() || !IsAlpha(a[0])) return {};
    size_t i = 1;
    while (i < a.size() && (IsAlpha(a[i]) || IsDigit(a[i]) || a[i] == '+' || a[i] == '-' || a[i] == '.')) ++i;
    // "C:\game" stops at i == 1, so a one-letter drive is never read as a scheme.
    if (i >= a.size() || a[i] != ':' || i < 2) return {};
    std::string s(a.substr(0, i));
    for (char& c : s) c = Lower(c);
    return s;
}

// Only http and https reach this, so anything but https takes 80.
int DefaultPort(const std::string& scheme) { return scheme == "https" ? 443 : 80; }

Origin WebOrigin(const std::string& scheme, std::string_view rest) {
    // Any run of slashes either way after the scheme, as the engines read a web address.
    size_t i = 0;
    while (i < rest.size() && IsSlash(rest[i])) ++i;
    size_t end = i;
    while (end < rest.size() && !IsSlash(rest[end]) && rest[end] != '?' && rest[end] != '#') ++end;
    std::string_view authority = rest.substr(i, end - i);
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority.remove_prefix(at + 1);

    std::string_view host = authority, port;
    // A bracketed IPv6 host keeps its brackets, and the colons inside them never split off a port.
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        // An unclosed '[', or text after ']' that is not ":port", gives an opaque origin.
        if (close == std::string_view::npos) return {};
        host = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return {};
            port = after.substr(1);
        }
    } else if (const size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty()) return {};

    Origin o;
    o.scheme = scheme;
    for (char c : host) o.host += Lower(c);
    o.port = DefaultPort(scheme);
    // A bare trailing ':' leaves the scheme's default port.
    if (!port.empty()) {
        // Six or more characters are refused before the sum is built, so n cannot overflow. Five
        // digits above 65535 are refused below, and "h:08080" reads as 8080.
        if (port.size() > 5) return {};
        int n = 0;
        for (char c : port) {
            if (!IsDigit(c)) return {};
            n = n * 10 + (c - '0');
        }
        if (n > 65535) return {};
        o.port = n;
    }
    o.opaque = false;
    return o;
}

// A local file: "file:" then no host or "localhost". "file://host/share" and
// "file:////host/share" name a file on another machine.
Origin FileOrigin(std::string_view rest) {
    std::string r(rest);
    for (char& c : r)
        if (c == '\\') c = '/';
    if (r.compare(0, 2, "//") == 0) {
        const size_t slash = r.find('/', 2);
        std::string host = r.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        for (char& c : host) c = Lower(c);
        if (!host.empty() && host != "localhost") return {};
        if (slash != std::string::npos && r.compare(slash, 2, "//") == 0) return {};
    }
    Origin o;
    o.opaque = false;
    o.scheme = "file";
    return o;
}

bool IsLocalFile(const Origin& o) { return !o.opaque && o.scheme == "file"; }

}  // namespace

std::string CleanAddress(std::string_view address) {
    // Bytes up to 0x20 are never the second byte of a double-byte character.
    size_t b = 0, e = address.size();
    while (b < e && static_cast<unsigned char>(address[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(address[e - 1]) <= 0x20) --e;
    std::string out;
    out.reserve(e - b);
    for (size_t i = b; i < e; ++i)
        if (address[i] != '\t' && address[i] != '\r' && address[i] != '\n') out += address[i];
    return out;
}

std::string Origin::Text() const {
    if (opaque) return "null";
    if (scheme == "file") return "file://";
    std::string t = scheme + "://" + host;
    if (port != DefaultPort(scheme)) t += ":" + std::to_string(port);
    return t;
}

Origin OriginOf(std::string_view address) {
    const std::string a = CleanAddress(address);
    const std::string scheme = SchemeOf(a);
    // With no scheme the whole text is kept as rest, but the result below is opaque all the same.
    const std::string_view rest = std::string_view(a).substr(scheme.empty() ? 0 : scheme.size() + 1);
    if (scheme == "http" || scheme == "https") return WebOrigin(scheme, rest);
    if (scheme == "file") return FileOrigin(rest);
    return {};
}

std::vector<std::string> FrameOriginEntries(std::string_view setting) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < setting.size()) {
        while (i < setting.size() && static_cast<unsigned char>(setting[i]) <= 0x20) ++i;
        size_t end = i;
        while (end < setting.size() && static_cast<unsigned char>(setting[end]) > 0x20) ++end;
        if (end > i) out.emplace_back(setting.substr(i, end - i));
        i = end;
    }
    return out;
}

std::vector<Origin> ParseFrameOrigins(std::string_view setting) {
    std::vector<Origin> out;
    for (const std::string& entry : FrameOriginEntries(setting)) {
        Origin o = OriginOf(entry);
        // Duplicates are kept; only opaque entries are dropped.
        if (!o.opaque) out.push_back(std::move(o));
    }
    return out;
}

bool BridgeCallAllowed(const BridgeCaller& caller, std::string_view top_document, const std::vector<Origin>& listed) {
    // The top document is allowed before any address is read.
    if (caller.top_document) return true;
    const Origin origin = OriginOf(caller.document);
    // An opaque origin would match nothing below anyway; returning here skips parsing the top
    // document.
    if (origin.opaque) return false;
    // If the top document itself is opaque, this never matches, and only the listed origins can
    // allow a frame.
    if (origin == OriginOf(top_document)) return true;
    for (const Origin& o : listed)
        if (o == origin) return true;
    return false;
}

std::optional<std::string> ShowGameAddress(std::string_view address, std::string_view calling_page) {
    const std::string a = CleanAddress(address);
    // Text made only of spaces and control bytes also ends up here as empty.
    if (a.empty()) return std::string();
    const bool from_local_file = IsLocalFile(OriginOf(calling_page));
    const std::string scheme = SchemeOf(a);
    // Web addresses are returned as cleaned, case unchanged.
    if (scheme == "http" || scheme == "https") return a;
    if (scheme == "file") {
        if (from_local_file && IsLocalFile(OriginOf(a))) return a;
        return std::nullopt;
    }
    // Any other scheme is refused, e.g. "javascript:" or "res:".
    if (!scheme.empty()) return std::nullopt;
    // No scheme: a path or a bare host name.
    if (a.size() >= 2 && IsSlash(a[0]) && IsSlash(a[1])) return std::nullopt;  // a network path
    // A drive path such as "C:\x" reaches here, since one letter is no scheme.
    if (from_local_file) return a;
    // a[0] exists because the empty case returned above.
    if (IsSlash(a[0]) || a.find('\\') != std::string::npos) return std::nullopt;
    if (a.size() >= 2 && IsAlpha(a[0]) && a[1] == ':') return std::nullopt;  // a drive
    return "http://" + a;
}

std::optional<std::string> WebAddress(std::string_view address) {
    std::string a = CleanAddress(address);
    const std::string scheme = SchemeOf(a);
    if (scheme != "http" && scheme != "https") return std::nullopt;
    return a;
}

std::optional<std::string> NewWindowGate::Decide(std::string_view address, std::optional<uint64_t> gesture) {
    std::optional<std::string> target = WebAddress(address);
    // Gestures must rise strictly: if gesture 5 opened an address, a second request under 5 is
    // dropped, and 6 opens. A request refused for its address or for having no gesture leaves
    // m_used unchanged.
    if (!target || !gesture || (m_used && *gesture <= *m_used)) return std::nullopt;
    m_used = gesture;
    return target;
}

}  // namespace gs
