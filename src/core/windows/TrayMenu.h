#pragma once
// The tray icon's menu: its entries in display order, each with its text, what choosing it
// does and whether it can be chosen. Both shells build their menus (a pop-up menu, a GTK
// menu, a D-Bus menu) from this one table and act on a choice through TrayMenuActionFor.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gs {

// The menu's commands, as a shell's menu carries them back.
enum class TrayCommand { Close, Open };

// Close ends the game window at once, without the close question; ShowWindow shows it as the
// icon's double-click does.
enum class TrayMenuAction { None, EndWindow, ShowWindow };

struct TrayMenuItem {
    const char* text;  // CP936
    TrayCommand command;
    TrayMenuAction action;
    bool enabled;
};

constexpr size_t kTrayMenuCount = 2;
// "关闭" then "打开", in display order.
extern const TrayMenuItem kTrayMenu[kTrayMenuCount];

// What choosing the entry with that command does; None for a command no entry carries.
TrayMenuAction TrayMenuActionFor(TrayCommand command);

// The tray menu as a D-Bus menu: the root is 0 and the entries follow from 1 in display order.
constexpr int32_t kTrayMenuRootId = 0;
// The entry with that id, or null for the root and every unknown id.
const TrayMenuItem* TrayMenuItemForId(int32_t id);

// A group call's ids sorted once: the menu's own ids, each once in the order first asked, and
// up to kTrayMenuMaxUnknownIds of the others, for the error list. Any peer on the session bus
// may call; an array of millions of ids costs one pass and gets a short answer.
constexpr size_t kTrayMenuMaxUnknownIds = 16;
struct TrayMenuIds {
    std::vector<int32_t> known;
    std::vector<int32_t> unknown;
};
TrayMenuIds SortTrayMenuIds(const int32_t* ids, size_t count);

}  // namespace gs
