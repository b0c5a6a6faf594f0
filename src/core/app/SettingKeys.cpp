/*
 * Builds the table of config.xml keys once, on first call, and hands out the same vector after
 * that. Build lists the login window's keys, expands each button prefix into its box numbers and
 * face images through AddButton, appends the fixed game-window keys, then walks the game buttons
 * in kInitOrder adding each one's box, faces, tips key and, where the button has one, its address
 * key. The single optional key goes last. SkinSettings.cpp reads the same prefixes and key names,
 * so a key added to one usually needs adding to the other.
 */
#include "core/app/SettingKeys.h"

#include "core/windows/GameLayout.h"

namespace gs {
namespace {

// Appends seven keys per prefix, numbers first and then faces. For example, "login_minibtn_" gives
// login_minibtn_posx, _posy, _width and _height as Number, then _normal, _down and _over as Image.
void AddButton(std::vector<SettingKey>& keys, const std::string& prefix) {
    for (const char* n : {"posx", "posy", "width", "height"}) keys.push_back({prefix + n, SettingKind::Number});
    for (const char* f : {"normal", "down", "over"}) keys.push_back({prefix + f, SettingKind::Image});
}

std::vector<SettingKey> Build() {
    std::vector<SettingKey> keys = {
        {"login_bg", SettingKind::Image},
        {"login_url", SettingKind::Address},
        {"login_browserctrl_posx", SettingKind::Number},
        {"login_browserctrl_posy", SettingKind::Number},
        {"login_browserctrl_width", SettingKind::Number},
        {"login_browserctrl_height", SettingKind::Number},
    };
    AddButton(keys, "login_minibtn_");
    AddButton(keys, "login_closebtn_");
    const SettingKey game[] = {
        {"game_bg", SettingKind::Image},
        {"game_title", SettingKind::Text},
        {"game_title_r", SettingKind::Number},
        {"game_title_g", SettingKind::Number},
        {"game_title_b", SettingKind::Number},
        {"game_title_posx", SettingKind::Number},
        {"game_title_posy", SettingKind::Number},
        {"game_gamepic_posx", SettingKind::Number},
        {"game_gamepic_posy", SettingKind::Number},
        {"game_gamepic_normal", SettingKind::Image},
        {"game_closebtn_callbacktips", SettingKind::Text},
        {"version", SettingKind::Text},
    };
    keys.insert(keys.end(), std::begin(game), std::end(game));
    // Buttons come in kInitOrder, so the listing follows the initialisation order and not the
    // numeric GameButton values.
    for (GameButton b : kInitOrder) {
        const GameButtonInfo& info = InfoOf(b);
        AddButton(keys, info.key_prefix);
        // The tray button's tip is the tray icon's.
        keys.push_back({ButtonKey(b, "tips"), SettingKind::Text});
        // Buttons whose info has a null url_key add no Address key.
        if (info.url_key) keys.push_back({info.url_key, SettingKind::Address});
    }
    // Optional; empty lets only the top document's own origin use window.external in frames.
    keys.push_back({"page_frame_origins", SettingKind::Text, true});
    return keys;
}

}  // namespace

const std::vector<SettingKey>& SettingKeys() {
    // The function-local static is built once, and that initialisation is thread-safe under C++11.
    // The returned reference stays valid for the rest of the program.
    static const std::vector<SettingKey> keys = Build();
    return keys;
}

}  // namespace gs
