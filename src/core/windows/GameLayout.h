#pragma once
// Arithmetic of the game window: its ten skin buttons and their configuration keys, where
// each element goes for a client size, the window-mode target, the top-left sizing corner,
// the minimised icon and the title colour.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/controls/Rect.h"

class ConfigStore;

namespace gs {

enum class GameButton { Close, Cache, Tray, Window, Minimise, Pay, Web, Service, Forum, Refresh };

constexpr size_t kGameButtonCount = 10;

struct GameButtonInfo {
    GameButton button;
    const char* key_prefix;     // "game_closebtn_" ...
    bool has_tip;               // the tray button's tips key is the tray icon's tip instead
    bool hidden;                // hidden after initialisation (pay, web)
    const char* url_key;        // page the command opens, or null
};

const GameButtonInfo& InfoOf(GameButton button);

// Order in which buttons are laid out at each size change.
extern const std::array<GameButton, kGameButtonCount> kLayoutOrder;
// Order in which buttons get their images and tips at initialisation.
extern const std::array<GameButton, kGameButtonCount> kInitOrder;

// Key = prefix + suffix ("posx", "normal", "tips", ...).
std::string ButtonKey(GameButton button, std::string_view suffix);

constexpr int kBandHeight = 31;

struct ButtonPlacement {
    GameButton button;
    Box box;
};

// Every button anchored to the right edge: x = client_width - posx, y = posy, with the
// configured size; read afresh from the store (absent keys read as 0) and in layout order.
// Arithmetic saturates rather than wrapping for extreme values.
std::array<ButtonPlacement, kGameButtonCount> LayoutButtons(int client_width, ConfigStore& config);

// Browser host at creation (0, 24, W, H - 25) and at every size change (0, 31, cx, cy - 31).
Box BrowserCreationBox(int client_width, int client_height);
Box BrowserLayoutBox(int cx, int cy);

// Fixed-size elements placed once at initialisation.
Box TitleBox(ConfigStore& config);     // game_title_posx/posy, 70 x 18
Box PictureBox(ConfigStore& config);   // game_gamepic_posx/posy, 80 x 31
constexpr Box kCornerImageBox{0, 0, 81, 30};

// Window mode target: the work area when filling it, else a 1000 x 800 window whose origin is
// half the spare width and height, truncated toward zero, counted from the screen origin.
Box WindowModeTarget(bool fill_work_area, const Rect& work_area);

// The part of the band the pointer is over: the top-left sizing corner (both bounds
// included) or the rest, which moves the window.
enum class HitZone { None, TopLeft };
HitZone HitZoneAt(int x, int y, const Rect& client);

// Where the icon of the minimised window is drawn.
Point MinimisedIconPos(int client_width, int client_height, int icon_width, int icon_height);

// Colour component from a configured number: its low 8 bits (300 -> 44, -1 -> 255).
inline uint8_t ColourComponent(int value) { return static_cast<uint8_t>(value & 0xFF); }

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
Rgb TitleColour(ConfigStore& config);

}  // namespace gs
