#pragma once
// Tray icon and F4 hot key of the game window: the hide/show transitions, the tray
// notification answers and menu, and the icon tip shortened to its fixed field.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gs {

constexpr uint32_t kTrayIconId = 1000101;
constexpr uint32_t kWmTrayNotify = 0x07E9;
constexpr int kHotKeyId = 2182;
constexpr uint32_t kVkF4 = 0x73;
constexpr uint32_t kWmLButtonDblClk = 0x0203;
constexpr uint32_t kTrayRButtonUp = 0x0205;
constexpr size_t kTrayTipField = 128;   // bytes, terminator included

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
    TrayButton,     // command 1014
    HotKey,         // WM_HOTKEY, any id
    IconDoubleClick,
    WindowDestroyed,
};

enum TrayEffect : uint32_t {
    kTrayNoEffect = 0,
    kAddIcon = 1u << 0,      // NIM_ADD with the tip (harmless when present)
    kHideWindow = 1u << 1,   // SW_HIDE
    kShowWindow = 1u << 2,   // SW_SHOW
    kRemoveIcon = 1u << 3,   // NIM_DELETE
    kReleaseHotKey = 1u << 4,  // UnregisterHotKey (idempotent)
    kMinimiseWindow = 1u << 5, // to the task bar, where no tray exists
};

struct TrayStep {
    TrayState state;
    uint32_t effects = kTrayNoEffect;
};

TrayStep Next(const TrayState& state, TrayEvent event);

// Answer to WM_TRAYNOTIFY(wparam = icon id, lparam = mouse message).
enum class TrayNotifyAction { OtherIcon, ShowWindow, ShowMenu, Ignore };
TrayNotifyAction TrayNotify(uintptr_t icon_id, uintptr_t mouse_message);
// The handler's return value for that answer (1 for another icon, else 0).
inline intptr_t TrayNotifyResult(TrayNotifyAction a) { return a == TrayNotifyAction::OtherIcon ? 1 : 0; }

struct TrayMenuItem {
    const char* text;   // CP936
    uint32_t command;
};
// "关闭" (IDCANCEL) then "打开" (24), in display order.
extern const TrayMenuItem kTrayMenu[2];
constexpr uint32_t kTrayOpenCommand = 24;

// The tip up to any embedded NUL, cut to at most 127 bytes at a character boundary, so it fits the 128-byte field
// with its terminator and never ends in half a double-byte character.
std::string TrayTip(std::string_view tips);

}  // namespace gs
