#pragma once
// Several copies of the shell on one installation and one home (a player with two accounts):
// each running copy keeps the engine's cache in a folder no other running copy uses, so that a
// cache clear in one empties only its own and never the files another copy's open pages are
// reading. A copy takes the first free slot: slot 0 is the cache folder itself, so one copy
// keeps exactly the folder it always had; slot n is its "copy-n" subfolder.

#include <string>
#include <string_view>

namespace gs {

// Slots tried before a copy gives up and shares slot 0, as every copy did before.
constexpr int kCacheSlots = 32;

// The folder of `slot` under `base` ('/'-separated), or base itself for slot 0 and any slot
// out of range.
std::string CacheSlotFolder(std::string_view base, int slot);

}  // namespace gs
