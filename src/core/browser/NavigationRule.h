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
    std::string client_path;   // "open" this file
    std::string parameters;    // fragment + "|" + base
};

constexpr size_t kMaxPath = 260;   // buffer size of every path, terminator included
constexpr std::string_view kClientSuffix = "\\velko\\webgame\\jvkwebgame.exe";
constexpr std::string_view kLocalPageSuffix = "\\..\\server\\index.htm";

// Applies the rule to one top-level navigation whose host still has its parent window (the
// shell returns before calling otherwise). Arms `state` when the url holds "web\main".
// A launch is returned only when the client path is known and fits kMaxPath: with no Program
// Files folder (nullopt or empty), or an overlong one, nothing launches and the navigation
// goes on as usual. The caller launches and then ends the process.
std::optional<ClientLaunch> DecideNavigation(std::string_view url,
                                             std::optional<std::string_view> program_files,
                                             NavigationState& state);

// The page for an empty address: cwd + "\..\server\index.htm". nullopt when the working
// directory is unknown or does not fit a kMaxPath buffer; the shell then has no local page
// (it navigates nothing rather than a truncated, wrong path).
std::optional<std::string> LocalPagePath(std::optional<std::string_view> cwd);

// CP936-aware substring search: first position, at a character boundary, where `needle`
// (ASCII) starts; npos if none.
size_t FindText(std::string_view text, std::string_view needle);

}  // namespace gs
