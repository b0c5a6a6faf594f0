// The hand-over rule over arbitrary addresses and folders: a launch only for an armed rule,
// an address holding "http://" and a '#', a client path that fits its buffer, and parameters
// that are exactly fragment + "|" + a prefix of the address ending in '/', with control bytes
// percent-encoded (the encoding is byte by byte and leaves '#', '/' and '|' alone, so the parts
// can be found in the encoded address).
#include "core/browser/NavigationRule.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // First byte: flags; second: length of the folder part taken from the end.
    const bool armed = data[0] & 1;
    const bool has_folder = data[0] & 2;
    const size_t folder_len = data[1] > size - 2 ? size - 2 : data[1];
    const std::string_view all(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::string_view folder = all.substr(all.size() - folder_len);
    const std::string_view url = all.substr(0, all.size() - folder_len);

    gs::NavigationState state{armed};
    const auto launch =
        gs::DecideNavigation(url, has_folder ? std::optional<std::string_view>(folder) : std::nullopt, state);
    const bool holds_web_main = gs::FindText(url, "web\\main") != std::string_view::npos;
    if (state.web_main_seen != (armed || holds_web_main)) abort();
    if (launch) {
        if (!state.web_main_seen || !has_folder || folder.empty()) abort();
        if (gs::FindText(url, "http://") == std::string_view::npos) abort();
        if (launch->client_path.size() >= gs::kMaxPath) abort();
        if (launch->client_path != std::string(folder) + std::string(gs::kClientSuffix)) abort();
        // parameters = fragment "|" base, where base is a prefix of url ending in '/'.
        const std::string& p = launch->parameters;
        for (char c : p)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) abort();
        const std::string enc = gs::LaunchText(url);
        bool found = false;
        for (size_t cut = 0; cut < p.size() && !found; ++cut) {
            if (p[cut] != '|') continue;
            const std::string_view fragment(p.data(), cut);
            const std::string_view base(p.data() + cut + 1, p.size() - cut - 1);
            if (base.empty() || base.back() != '/' || enc.compare(0, base.size(), base) != 0) continue;
            if (fragment.size() >= enc.size()) continue;
            if (enc.compare(enc.size() - fragment.size(), fragment.size(), fragment) != 0) continue;
            if (enc[enc.size() - fragment.size() - 1] != '#') continue;
            found = true;
        }
        if (!found) abort();
    }
    const auto page = gs::LocalPagePath(url);
    if (page && (url.empty() || url.size() >= gs::kMaxPath || page->size() != url.size() + gs::kLocalPageSuffix.size()))
        abort();
    return 0;
}
