#pragma once
// What the band's link buttons (pay, web, service, forum) open: the configured address,
// handed to the player's default handler as it stands, or nothing at all.

#include "core/app/ConfigStore.h"
#include "core/windows/GameLayout.h"

#include <optional>
#include <string>
#include <string_view>

namespace gs {

// The address to open for a configured value, or nothing when it holds no text. An empty
// address is never handed on: the Windows shell takes an empty name for a folder and opens a
// file window on it instead of a page. Text after an embedded NUL is dropped, as the narrow
// boundary would.
std::optional<std::string> LinkToOpen(std::string_view configured);

// The address the button opens from its configuration key; nothing for a button without one.
std::optional<std::string> LinkToOpen(ConfigStore& config, GameButton button);

}  // namespace gs
