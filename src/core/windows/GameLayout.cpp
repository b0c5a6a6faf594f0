/*
 * Turns skin values and the client size into game-window geometry: right-anchored button boxes,
 * the browser host, fixed title and picture boxes, the window-mode target, the sizing corner and
 * the minimised icon's spot. InfoOf and ButtonKey read the button table, and the two order arrays
 * fix the layout order and the image-reading order. Coordinates are computed in long long and then
 * saturated into an int.
 */
#include "core/windows/GameLayout.h"

namespace gs {
namespace {

// InfoOf indexes this table by the GameButton value, so entries must stay in the enum's order;
// reordering them would give buttons each other's keys.
const GameButtonInfo kButtons[kGameButtonCount] = {
    {GameButton::Close, "game_closebtn_", true, false, nullptr},
    {GameButton::Cache, "game_cachebtn_", true, false, nullptr},
    {GameButton::Tray, "game_traybtn_", false, false, nullptr},
    {GameButton::Window, "game_winbtn_", true, false, nullptr},
    {GameButton::Minimise, "game_minibtn_", true, false, nullptr},
    {GameButton::Pay, "game_paybtn_", true, true, "game_paybtn_url"},
    {GameButton::Web, "game_webbtn_", true, true, "game_webbtn_url"},
    {GameButton::Service, "game_servicebtn_", true, false, "game_servicebtn_url"},
    {GameButton::Forum, "game_forumbtn_", true, false, "game_forumbtn_url"},
    {GameButton::Refresh, "game_refreshbtn_", true, false, nullptr},
};

}  // namespace

const std::array<GameButton, kGameButtonCount> kLayoutOrder = {
    GameButton::Close,   GameButton::Window,  GameButton::Minimise, GameButton::Tray, GameButton::Cache,
    GameButton::Refresh, GameButton::Service, GameButton::Forum,    GameButton::Web,  GameButton::Pay,
};

const std::array<GameButton, kGameButtonCount> kInitOrder = {
    GameButton::Refresh, GameButton::Cache, GameButton::Close, GameButton::Window, GameButton::Minimise,
    GameButton::Tray,    GameButton::Pay,   GameButton::Web,   GameButton::Forum,  GameButton::Service,
};

// Two leading images plus three faces for each of the ten buttons makes 32 entries, with empty or
// repeated values kept as they are.
std::vector<std::string> GameSkinImages(const GameSkin& skin) {
    std::vector<std::string> images{skin.background, skin.picture};
    for (GameButton b : kInitOrder) {
        const ButtonSkin& faces = SkinOf(skin, b);
        images.insert(images.end(), {faces.normal, faces.down, faces.over});
    }
    return images;
}

const GameButtonInfo& InfoOf(GameButton button) { return kButtons[static_cast<size_t>(button)]; }

std::string ButtonKey(GameButton button, std::string_view suffix) {
    std::string key = InfoOf(button).key_prefix;
    key.append(suffix);
    return key;
}

// Example: a client width of 1000 and a posx of 30 put the button at x 970; posy and the size are
// copied unchanged.
std::array<ButtonPlacement, kGameButtonCount> LayoutButtons(int client_width, const GameSkin& skin) {
    std::array<ButtonPlacement, kGameButtonCount> out{};
    for (size_t k = 0; k < kGameButtonCount; ++k) {
        const GameButton b = kLayoutOrder[k];
        const Box& c = SkinOf(skin, b).box;
        out[k] = {b, {SaturateToInt(static_cast<long long>(client_width) - c.x), c.y, c.width, c.height}};
    }
    return out;
}

Box BrowserCreationBox(int client_width, int client_height) {
    // Example: a 1000 x 800 client gives a host at y 24 that is 775 high, so its bottom edge is
    // 799.
    return {0, 24, client_width, SaturateToInt(static_cast<long long>(client_height) - 25)};
}

Box BrowserLayoutBox(int cx, int cy) {
    return {0, kBandHeight, cx, SaturateToInt(static_cast<long long>(cy) - kBandHeight)};
}

Box TitleBox(const GameSkin& skin) { return {skin.title_pos.x, skin.title_pos.y, 70, 18}; }

Box PictureBox(const GameSkin& skin) { return {skin.picture_pos.x, skin.picture_pos.y, 80, 31}; }

// Example: a 1920 x 1040 work area at the origin puts the window at (460, 120); a work area
// narrower than 1000 gives a negative x.
Box WindowModeTarget(bool fill_work_area, const Rect& wa) {
    const long long w = static_cast<long long>(wa.right) - wa.left;
    const long long h = static_cast<long long>(wa.bottom) - wa.top;
    if (fill_work_area) return {wa.left, wa.top, SaturateToInt(w), SaturateToInt(h)};
    // Counted from the screen origin, not the work area's: a task bar on the left or top
    // does not shift the window.
    return {SaturateToInt((w - 1000) / 2), SaturateToInt((h - 800) / 2), 1000, 800};
}

// Only upper bounds are tested, so a point left of or above the client also counts; with the
// client at the origin, (100, 31) is in the corner and (101, 31) is not.
HitZone HitZoneAt(int x, int y, const Rect& client) {
    const bool corner = static_cast<long long>(x) <= static_cast<long long>(client.left) + 100 &&
                        static_cast<long long>(y) <= static_cast<long long>(client.top) + 31;
    return corner ? HitZone::TopLeft : HitZone::None;
}

// The +1 rounds an odd spare up before halving: a client of 100 and an icon of 33 give (100 - 33 +
// 1) / 2 = 34 rather than 33.
Point MinimisedIconPos(int client_width, int client_height, int icon_width, int icon_height) {
    return {SaturateToInt((static_cast<long long>(client_width) - icon_width + 1) / 2),
            SaturateToInt((static_cast<long long>(client_height) - icon_height + 1) / 2)};
}

}  // namespace gs
