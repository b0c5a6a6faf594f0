/*
 * Reduces a button's configured address to text worth opening, or to nothing.
 */
#include "core/windows/LinkButtons.h"

namespace gs {

std::optional<std::string> LinkToOpen(std::string_view configured) {
    const size_t nul = configured.find('\0');
    if (nul != std::string_view::npos) configured = configured.substr(0, nul);
    if (configured.empty()) return std::nullopt;
    return std::string(configured);
}

std::optional<std::string> LinkToOpen(ConfigStore& config, GameButton button) {
    const char* key = InfoOf(button).url_key;
    // Close, cache, tray, window, minimise and refresh have no key here and never read the
    // configuration.
    if (!key) return std::nullopt;
    return LinkToOpen(config.Get(key));
}

}  // namespace gs
