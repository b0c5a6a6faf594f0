#pragma once
// Tray icon and F4 hot key of the game window: the hide/show transitions, the tray
// notification answers, and the icon tip shortened to its fixed field.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/windows/PreTranslateRule.h"
#include "core/windows/TrayMenu.h"

namespace gs {

// The global hot key that hides and shows the game window, without modifiers.
constexpr Key kHotKey = Key::F4;
constexpr size_t kTrayTipField = 128;  // bytes, terminator included

struct TrayState {
    bool window_visible = true;
    bool icon_added = false;
    bool hidden_by_hot_key = false;

    bool operator==(const TrayState& o) const {
        return window_visible == o.window_visible && icon_added == o.icon_added &&
               hidden_by_hot_key == o.hidden_by_hot_key;
    }
};

enum class TrayEvent {
    TrayButton,  // command 1014
    HotKey,      // the hot key, whoever registered it
    IconDoubleClick,
    WindowDestroyed,
};

enum TrayEffect : uint32_t {
    kTrayNoEffect = 0,
    kAddIcon = 1u << 0,  // add the icon with the tip (harmless when present)
    kHideWindow = 1u << 1,
    kShowWindow = 1u << 2,
    kRemoveIcon = 1u << 3,
    kReleaseHotKey = 1u << 4,   // idempotent
    kMinimiseWindow = 1u << 5,  // to the task bar, where no tray exists
};

struct TrayStep {
    TrayState state;
    uint32_t effects = kTrayNoEffect;
};

TrayStep Next(const TrayState& state, TrayEvent event);

// What the pointer did on a tray icon.
enum class TrayPointer { LeftDoubleClick, RightUp, Other };

// Answer to a pointer event on a tray icon; `our_icon` is false for another icon of the
// same window.
enum class TrayNotifyAction { OtherIcon, ShowWindow, ShowMenu, Ignore };
TrayNotifyAction TrayNotify(bool our_icon, TrayPointer pointer);

// The tip up to any embedded NUL, cut to at most 127 bytes at a character boundary, so it fits the 128-byte field
// with its terminator and never ends in half a double-byte character.
std::string TrayTip(std::string_view tips);

}  // namespace gs
