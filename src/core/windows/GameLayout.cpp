#include "core/windows/GameLayout.h"

#include "core/app/ConfigStore.h"

namespace gs {

const std::array<GameButton, kGameButtonCount> kLayoutOrder{};
const std::array<GameButton, kGameButtonCount> kInitOrder{};
const GameButtonInfo& InfoOf(GameButton) { static const GameButtonInfo i{GameButton::Close, 1010, "game_closebtn_", true, false, nullptr}; return i; }
const GameButtonInfo* ButtonForId(int) { return nullptr; }
std::string ButtonKey(GameButton, std::string_view) { return {}; }
std::array<ButtonPlacement, kGameButtonCount> LayoutButtons(int, ConfigStore&) { return {}; }
Box BrowserCreationBox(int, int) { return {}; }
Box BrowserLayoutBox(int, int) { return {}; }
Box TitleBox(ConfigStore&) { return {}; }
Box PictureBox(ConfigStore&) { return {}; }
Box WindowModeTarget(bool, const Rect&) { return {}; }
int HitZone(int, int, const Rect&) { return 0; }
Point MinimisedIconPos(int, int, int, int) { return {}; }
Rgb TitleColour(ConfigStore&) { return {}; }
uint32_t PackPoint(int, int) { return 0; }

}  // namespace gs
