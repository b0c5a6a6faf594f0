#pragma once
// Arithmetic of the game window: its ten skin buttons and their configuration keys, where
// each element goes for a client size, the window-mode target, the top-left sizing corner,
// the minimised icon and the title colour.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/SkinSettings.h"
#include "core/controls/Rect.h"

namespace gs {

enum class GameButton { Close, Cache, Tray, Window, Minimise, Pay, Web, Service, Forum, Refresh };

constexpr size_t kGameButtonCount = kSkinGameButtonCount;

struct GameButtonInfo {
    GameButton button;
    const char* key_prefix;  // "game_closebtn_" ...
    bool has_tip;            // the tray button's tips key is the tray icon's tip instead
    bool hidden;             // hidden after initialisation (pay, web)
    const char* url_key;     // page the command opens, or null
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

// The skin of one game-window button.
inline const ButtonSkin& SkinOf(const GameSkin& skin, GameButton button) {
    return skin.buttons[static_cast<size_t>(button)];
}

// Every button anchored to the right edge: x = client_width - posx, y = posy, with the
// configured size, in layout order. Arithmetic saturates rather than wrapping for extreme
// values.
std::array<ButtonPlacement, kGameButtonCount> LayoutButtons(int client_width, const GameSkin& skin);

// Browser host at creation (0, 24, W, H - 25) and at every size change (0, 31, cx, cy - 31).
Box BrowserCreationBox(int client_width, int client_height);
Box BrowserLayoutBox(int cx, int cy);

// The image files the game window reads at initialisation, as configured (SkinPath makes
// each a path), in the order it reads them: the background, the corner picture, then each
// button's normal, down and over faces in initialisation order. A value may repeat.
std::vector<std::string> GameSkinImages(const GameSkin& skin);

// Fixed-size elements placed once at initialisation.
Box TitleBox(const GameSkin& skin);    // game_title_posx/posy, 70 x 18
Box PictureBox(const GameSkin& skin);  // game_gamepic_posx/posy, 80 x 31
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

}  // namespace gs
