#include "core/windows/TrayMenu.h"

namespace gs {

// CP936 bytes, spelled out so the source's own encoding cannot change them. "打开" shows the
// window rather than doing nothing, so the menu never offers an entry that is dead.
const TrayMenuItem kTrayMenu[kTrayMenuCount] = {
    {"\xB9\xD8\xB1\xD5", TrayCommand::Close, TrayMenuAction::EndWindow, true},
    {"\xB4\xF2\xBF\xAA", TrayCommand::Open, TrayMenuAction::ShowWindow, true},
};

TrayMenuAction TrayMenuActionFor(TrayCommand command) {
    for (const TrayMenuItem& item : kTrayMenu)
        if (item.command == command) return item.enabled ? item.action : TrayMenuAction::None;
    return TrayMenuAction::None;
}

const TrayMenuItem* TrayMenuItemForId(int32_t id) {
    constexpr auto count = static_cast<int32_t>(kTrayMenuCount);
    if (id <= kTrayMenuRootId || id > count) return nullptr;
    return &kTrayMenu[id - 1];
}

TrayMenuIds SortTrayMenuIds(const int32_t* ids, size_t count) {
    TrayMenuIds sorted;
    for (size_t i = 0; ids && i < count; ++i) {
        const int32_t id = ids[i];
        if (id == kTrayMenuRootId || TrayMenuItemForId(id)) {
            bool seen = false;
            for (int32_t k : sorted.known) seen = seen || k == id;
            if (!seen) sorted.known.push_back(id);
        } else if (sorted.unknown.size() < kTrayMenuMaxUnknownIds) {
            sorted.unknown.push_back(id);
        }
    }
    return sorted;
}

}  // namespace gs
