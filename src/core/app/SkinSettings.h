#pragma once
// The installation's skin as typed values, read from the settings store once. Windows,
// the layout rules and the skin checker's listing take these instead of the store, so they
// stay const and a test builds a value locally.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/controls/Rect.h"

class ConfigStore;

namespace gs {

constexpr size_t kSkinGameButtonCount = 10;

// One skin button: its configured box (on the game window posx counts from the right
// edge), its three faces as configured (file names under data\), its tip and address.
struct ButtonSkin {
    Box box;
    std::string normal, down, over;
    std::string tips;
    std::string url;  // link buttons only
};

struct LoginSkin {
    std::string background;  // login_bg, looked for beside the executable
    std::string url;
    Box browser;
    ButtonSkin minimise, close;
};

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct GameSkin {
    std::string background;
    std::string title;
    Rgb title_colour;
    Point title_pos;
    Point picture_pos;
    std::string picture;         // game_gamepic_normal: the corner image and the picture control
    std::string close_question;  // game_closebtn_callbacktips
    // Indexed by the GameButton value (see GameLayout.h).
    std::array<ButtonSkin, kSkinGameButtonCount> buttons;
};

// Colour component from a configured number: its low 8 bits (300 -> 44, -1 -> 255).
inline uint8_t ColourComponent(int value) { return static_cast<uint8_t>(value & 0xFF); }

// Read the way the shells read the store: an absent key reads (and is kept) as empty,
// numbers as atoi reads them.
LoginSkin ReadLoginSkin(ConfigStore& config);
GameSkin ReadGameSkin(ConfigStore& config);

}  // namespace gs
