/*
 * Builds the key table as name and kind pairs: eighteen keys written out, then the keys each
 * button shares, made from a prefix and fixed suffixes, then the four link buttons' addresses.
 * AllKeys builds a fresh vector on every call, with 116 entries (18 + 14 + 80 + 4) and no name
 * repeated.
 */
#pragma once
// Every key the shells read from config.xml, with what kind of value it holds: the oracle
// the demo installation's tests check a reader's result against.

#include <string>
#include <vector>

namespace keytable {

enum class Kind { Number, Text, Image, Address };

struct Key {
    std::string name;
    Kind kind;
};

inline std::vector<Key> AllKeys() {
    std::vector<Key> keys = {
        {"login_bg", Kind::Image},
        {"login_url", Kind::Address},
        {"login_browserctrl_posx", Kind::Number},
        {"login_browserctrl_posy", Kind::Number},
        {"login_browserctrl_width", Kind::Number},
        {"login_browserctrl_height", Kind::Number},
        {"game_bg", Kind::Image},
        {"game_title", Kind::Text},
        {"game_title_r", Kind::Number},
        {"game_title_g", Kind::Number},
        {"game_title_b", Kind::Number},
        {"game_title_posx", Kind::Number},
        {"game_title_posy", Kind::Number},
        {"game_gamepic_posx", Kind::Number},
        {"game_gamepic_posy", Kind::Number},
        {"game_gamepic_normal", Kind::Image},
        {"game_closebtn_callbacktips", Kind::Text},
        {"version", Kind::Text},
    };
    // Each of the two login buttons gets four numbers and three images, 14 keys in all; "mini"
    // gives login_minibtn_posx through login_minibtn_over.
    for (const char* b : {"mini", "close"}) {
        const std::string p = std::string("login_") + b + "btn_";
        for (const char* n : {"posx", "posy", "width", "height"}) keys.push_back({p + n, Kind::Number});
        for (const char* f : {"normal", "down", "over"}) keys.push_back({p + f, Kind::Image});
    }
    // Each of the ten game buttons gets the same seven keys plus a tips text, 80 keys in all.
    // "close" gives game_closebtn_tips, which stands beside the written-out
    // game_closebtn_callbacktips.
    for (const char* b : {"refresh", "cache", "close", "win", "mini", "tray", "pay", "web", "forum", "service"}) {
        const std::string p = std::string("game_") + b + "btn_";
        for (const char* n : {"posx", "posy", "width", "height"}) keys.push_back({p + n, Kind::Number});
        for (const char* f : {"normal", "down", "over"}) keys.push_back({p + f, Kind::Image});
        keys.push_back({p + "tips", Kind::Text});
    }
    // Only these four buttons get an address key, so a key such as game_refreshbtn_url is not in
    // the table.
    for (const char* b : {"pay", "web", "forum", "service"})
        keys.push_back({std::string("game_") + b + "btn_url", Kind::Address});
    return keys;
}

}  // namespace keytable
