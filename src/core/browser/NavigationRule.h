#pragma once
// The hand-over rule: once a navigation address has held "web\main", a top-level navigation
// to an address holding "http://" and a '#' launches the installed game client with the
// address's fragment and base, and the shell then ends. Searches are CP936-aware: a byte that
// is the second half of a double-byte character never matches.

#include <optional>
#include <string>
#include <string_view>

namespace gs {

// Process-wide state, kept by the shell and passed in; false until the rule is armed.
struct NavigationState {
    bool web_main_seen = false;
};

struct ClientLaunch {
    std::string client_path;  // "open" this file
    std::string parameters;   // fragment + "|" + base
};

constexpr size_t kMaxPath = 260;  // buffer size of every path, terminator included
constexpr std::string_view kClientSuffix = "\\velko\\webgame\\jvkwebgame.exe";
constexpr std::string_view kLocalPageSuffix = "\\..\\server\\index.htm";

// Applies the rule to one top-level navigation whose host still has its parent window (the
// shell returns before calling otherwise). Arms `state` when the url holds "web\main".
// The parameters are LaunchText(fragment + "|" + base).
// A launch is returned only when the client path is known and fits kMaxPath: with no Program
// Files folder (nullopt or empty), or an overlong one, nothing launches and the navigation
// goes on as usual. The caller launches and then ends the process.
std::optional<ClientLaunch> DecideNavigation(std::string_view url, std::optional<std::string_view> program_files,
                                             NavigationState& state);

// Where a navigation happens. Only a real navigation of the top document (one that loads a
// document) goes to the rule; a frame's, or a change within the document (pushState,
// replaceState, a move to a fragment that loads nothing), neither arms nor launches.
struct NavigationSource {
    bool top_level = true;
    bool same_document = false;
};

std::optional<ClientLaunch> DecideNavigation(const NavigationSource& source, std::string_view url,
                                             std::optional<std::string_view> program_files, NavigationState& state);

// The launch text as the client receives it: the address's own text, except that control
// characters (below 0x20, and 0x7F) are percent-encoded, so the parameter text never holds a
// line end or a terminal control. Everything else, '%' and spaces and quotes included, is
// kept: the client reads its raw command line.
std::string LaunchText(std::string_view text);

// The page for an empty address: cwd + "\..\server\index.htm". nullopt when the working
// directory is unknown or does not fit a kMaxPath buffer; the shell then has no local page
// (it navigates nothing rather than a truncated, wrong path).
std::optional<std::string> LocalPagePath(std::optional<std::string_view> cwd);

// CP936-aware substring search: first position, at a character boundary, where `needle`
// (ASCII) starts; npos if none.
size_t FindText(std::string_view text, std::string_view needle);

}  // namespace gs
