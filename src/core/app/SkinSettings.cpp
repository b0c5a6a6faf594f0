/*
 * Turns the settings store into the typed LoginSkin and GameSkin values. ReadBox reads a prefix's
 * four numbers in posx, posy, width, height order, which is the order Box's members are
 * initialised in. ReadButton adds the three face names to that box. The two public readers apply
 * these helpers to the same prefixes SettingKeys lists, and they copy the remaining single keys as
 * they stand.
 */
#include "core/app/SkinSettings.h"

#include "core/app/ConfigStore.h"
#include "core/windows/GameLayout.h"

namespace gs {
namespace {

// The braces fill Box by position, so the four reads must stay in x, y, width, height order.
Box ReadBox(ConfigStore& config, const std::string& prefix) {
    return {config.Number(prefix + "posx"), config.Number(prefix + "posy"), config.Number(prefix + "width"),
            config.Number(prefix + "height")};
}

ButtonSkin ReadButton(ConfigStore& config, const std::string& prefix) {
    ButtonSkin b;
    b.box = ReadBox(config, prefix);
    b.normal = config.Get(prefix + "normal");
    b.down = config.Get(prefix + "down");
    b.over = config.Get(prefix + "over");
    return b;
}

}  // namespace

LoginSkin ReadLoginSkin(ConfigStore& config) {
    LoginSkin s;
    s.background = config.Get("login_bg");
    s.url = config.Get("login_url");
    s.browser = ReadBox(config, "login_browserctrl_");
    s.minimise = ReadButton(config, "login_minibtn_");
    s.close = ReadButton(config, "login_closebtn_");
    return s;
}

GameSkin ReadGameSkin(ConfigStore& config) {
    GameSkin s;
    s.background = config.Get("game_bg");
    s.title = config.Get("game_title");
    // Each component keeps only the low 8 bits of the configured number, so out-of-range values
    // wrap instead of being rejected.
    s.title_colour = {ColourComponent(config.Number("game_title_r")), ColourComponent(config.Number("game_title_g")),
                      ColourComponent(config.Number("game_title_b"))};
    s.title_pos = {config.Number("game_title_posx"), config.Number("game_title_posy")};
    s.picture_pos = {config.Number("game_gamepic_posx"), config.Number("game_gamepic_posy")};
    s.picture = config.Get("game_gamepic_normal");
    s.close_question = config.Get("game_closebtn_callbacktips");
    for (GameButton b : kInitOrder) {
        const GameButtonInfo& info = InfoOf(b);
        // The array is indexed by the enum's numeric value. Every GameButton in kInitOrder must be
        // below kSkinGameButtonCount, because std::array's operator[] does not check the index.
        ButtonSkin& skin = s.buttons[static_cast<size_t>(b)];
        // This assignment replaces the whole ButtonSkin, so tips and url must be set after it or
        // they would be wiped.
        skin = ReadButton(config, info.key_prefix);
        // The tray button's tips key is read too: it is the tray icon's tip.
        skin.tips = config.Get(ButtonKey(b, "tips"));
        // A button with no url_key keeps an empty url.
        if (info.url_key) skin.url = config.Get(info.url_key);
    }
    return s;
}

}  // namespace gs
