/*
 * Decides whether a navigation hands over to the game client, and builds the client's path and its
 * parameter text. It also builds the local page's path. The overload that takes a NavigationSource
 * drops frames and in-document changes, then calls the address-only overload. That overload arms
 * the shared state before any other check, so an address holding "web\main" arms the rule even
 * when it launches nothing.
 */
#include "core/browser/NavigationRule.h"

#include "core/app/ConfigText.h"

namespace gs {

// Steps one byte at a time, but skips the trail byte after a lead byte, so a match never starts in
// the middle of a character.
size_t FindText(std::string_view text, std::string_view needle) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, needle.size(), needle) == 0) return i;
        if (IsLeadByte(static_cast<uint8_t>(text[i]))) ++i;  // its trail byte starts nothing
    }
    // Reached only when nothing matched; an empty needle can only get here with an empty text, and
    // it still counts as found at 0.
    return needle.empty() ? 0 : std::string_view::npos;
}

std::optional<ClientLaunch> DecideNavigation(std::string_view url, std::optional<std::string_view> program_files,
                                             NavigationState& state) {
    // The rule stays disarmed until some address holds "web\main"; once armed it stays armed for
    // every later navigation.
    if (FindText(url, "web\\main") != std::string_view::npos) {
        state.web_main_seen = true;
    } else if (!state.web_main_seen) {
        return std::nullopt;
    }
    if (FindText(url, "http://") == std::string_view::npos) return std::nullopt;
    const size_t hash = FindFirstChar(url, '#');
    if (hash == std::string_view::npos) return std::nullopt;

    // Without a known folder the client's path would be a guess: let the page load instead.
    if (!program_files || program_files->empty()) return std::nullopt;
    // The suffix is 29 characters. A 230-character folder gives 259 and fits with its terminator;
    // 231 gives 260 and is refused.
    if (program_files->size() + kClientSuffix.size() >= kMaxPath) return std::nullopt;

    // "http://" was found at a character boundary, so a '/' always exists.
    const size_t slash = FindLastChar(url, '/');
    if (slash == std::string_view::npos) return std::nullopt;

    ClientLaunch launch;
    launch.client_path.reserve(program_files->size() + kClientSuffix.size());
    launch.client_path.append(*program_files).append(kClientSuffix);
    std::string text;
    text.append(url.substr(hash + 1)).append("|").append(url.substr(0, slash + 1));
    launch.parameters = LaunchText(text);
    return launch;
}

std::optional<ClientLaunch> DecideNavigation(const NavigationSource& source, std::string_view url,
                                             std::optional<std::string_view> program_files, NavigationState& state) {
    // Returns before the state is read or set, so such a navigation never arms the rule.
    if (!source.top_level || source.same_document) return std::nullopt;
    return DecideNavigation(url, program_files, state);
}

std::string LaunchText(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // No byte below 0x20, nor 0x7F, is ever the second byte of a double-byte character.
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // A tab becomes "%09" and 0x7F becomes "%7F"; each encoded byte adds two bytes beyond the
        // reserved size.
        if (c < 0x20 || c == 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

std::optional<std::string> LocalPagePath(std::optional<std::string_view> cwd) {
    // Only the directory's own length is compared with kMaxPath; an unknown or empty directory
    // gives no page.
    if (!cwd || cwd->empty() || cwd->size() >= kMaxPath) return std::nullopt;
    std::string path(*cwd);
    path.append(kLocalPageSuffix);
    return path;
}

}  // namespace gs
