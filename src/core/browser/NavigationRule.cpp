#include "core/browser/NavigationRule.h"

namespace gs {

std::optional<ClientLaunch> DecideNavigation(std::string_view, std::optional<std::string_view>, NavigationState&) { return std::nullopt; }
std::optional<std::string> LocalPagePath(std::optional<std::string_view>) { return std::nullopt; }
size_t FindText(std::string_view, std::string_view) { return std::string_view::npos; }

}  // namespace gs
