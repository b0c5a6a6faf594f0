#pragma once
// What a page may ask of the shell. Pages are not trusted: an advertising frame, a page the
// game navigates to, or a compromised page gets no more than the operator gave it. These are
// the rules both shells apply at their edges:
//   - which documents may use window.external (the top document, and frames of its origin or
//     of an origin the operator lists in page_frame_origins);
//   - which addresses show_game opens;
//   - which new-window requests go to the player's browser;
//   - whether show_game opens a game window at all (never a second one).
// Texts are narrow (CP936); addresses are read as the engines report them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gs {

// An origin: scheme, host and port. http and https have one per host and port (the port
// written or the scheme's default, so "http://h" and "http://h:80" are one origin; scheme and
// host compare without case). Every local file (file: with no host, or "localhost") is one
// origin, "file://": the operator's installed pages see each other. Anything else is opaque
// (about:blank, data:, javascript:, a file on another host, "null", text that is no address):
// an opaque origin equals nothing, not even itself.
struct Origin {
    bool opaque = true;
    std::string scheme;  // lower case
    std::string host;    // lower case; empty for local files
    int port = 0;        // 0 for local files

    bool operator==(const Origin& o) const {
        return !opaque && !o.opaque && scheme == o.scheme && host == o.host && port == o.port;
    }
    bool operator!=(const Origin& o) const { return !(*this == o); }
    // "scheme://host:port" with the port only when it is not the default; "null" if opaque.
    std::string Text() const;
};

// The origin of an address or of an origin's own text ("http://h:8080").
Origin OriginOf(std::string_view address);

// The setting page_frame_origins: origins separated by white space. Entries that are no
// origin (opaque) are dropped; an address with a path counts as its origin.
std::vector<Origin> ParseFrameOrigins(std::string_view setting);
// The setting's entries as written, origins or not (the checker reports those that are not).
std::vector<std::string> FrameOriginEntries(std::string_view setting);

// The document that called window.external.
struct BridgeCaller {
    bool top_document = true;  // false for any frame
    std::string document;      // its address, or its origin's text; "null" for an opaque one
};

// The top document always may; a frame when its origin is the top document's origin or one
// the operator listed. A frame with an opaque origin (a sandboxed or data: frame) never may.
bool BridgeCallAllowed(const BridgeCaller& caller, std::string_view top_document, const std::vector<Origin>& listed);

// The address show_game gives the game window for `address` asked by the page at
// `calling_page`, or nullopt when it is refused (nothing opens, and the call fails).
//   - http: and https: always;
//   - file: only from a page that is itself a local file, and only a local file (no host
//     but "localhost", no "//host" path): a network path would send the player's
//     credentials to that host;
//   - empty text: the installation's own local page, as it always did;
//   - an address with no scheme: from a local-file page as it is (the shells look it up as a
//     local path first, the way the demo's pages pass theirs); from any other page it is
//     taken as a web address ("http://" before it), never as a local file; one that starts
//     with '/' or '\', or holds a '\', is refused there;
//   - nothing else: UNC paths, res:, mk:, javascript:, data:, about:, any other scheme.
// Leading and trailing spaces and control characters, and tabs and line ends anywhere, are
// dropped first, as the engines drop them, so they never hide a scheme.
std::optional<std::string> ShowGameAddress(std::string_view address, std::string_view calling_page);

// show_game while the game window is up does nothing, and the call still succeeds: the
// login page's second press is not an error, and there is never a second, nested window.
inline bool ShowGameOpensWindow(bool game_window_up) { return !game_window_up; }

// A page's request for a new window (target=_blank, window.open) never opens a window of
// the engine. It opens the address in the player's default browser, as the link buttons do,
// when the address is http: or https: and the request is the first of a user gesture.
// Gestures are numbered by the shell, rising: each press of a button or key is a new one.
class NewWindowGate {
public:
    // The address to hand to the player's browser, or nullopt (the request is dropped).
    // `gesture`: the number of the user input behind the request, nullopt when none is.
    std::optional<std::string> Decide(std::string_view address, std::optional<uint64_t> gesture);

private:
    std::optional<uint64_t> m_used;  // the last gesture that opened an address
};

// Addresses the player's browser may be given: http: and https: only, cleaned as above.
std::optional<std::string> WebAddress(std::string_view address);

// The address with leading and trailing spaces and control characters removed, and tabs and
// line ends removed everywhere, as browsers read an address.
std::string CleanAddress(std::string_view address);

}  // namespace gs
