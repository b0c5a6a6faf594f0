#pragma once
// What a reader must make of the demo installation's config.xml: every key of the core's
// key table, numbers that are whole numbers, images that exist, and the Chinese texts as the
// same CP936 bytes on both shells.

#include "core/app/SettingKeys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <string>

namespace keytable {

inline bool PlainInteger(const std::string& v) {
    size_t i = 0;
    if (i < v.size() && v[i] == '-') ++i;
    if (i == v.size()) return false;
    for (; i < v.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(v[i]))) return false;
    return true;
}

// `skin_file_exists` answers for a skin path as the shell forms it ("data\" + value).
inline void CheckDemoValues(const std::map<std::string, std::string>& values,
                            const std::function<bool(const std::string&)>& skin_file_exists) {
    int found = 0;
    using Kind = gs::SettingKind;
    for (const gs::SettingKey& key : gs::SettingKeys()) {
        if (key.optional) continue;
        const auto it = values.find(key.name);
        if (it == values.end()) {
            ADD_FAILURE() << "missing key " << key.name;
            continue;
        }
        ++found;
        const std::string& v = it->second;
        switch (key.kind) {
        case Kind::Number: EXPECT_TRUE(PlainInteger(v)) << key.name << " = \"" << v << "\""; break;
        case Kind::Image: EXPECT_TRUE(skin_file_exists("data\\" + v)) << key.name << ": data\\" << v; break;
        case Kind::Text: EXPECT_FALSE(v.empty()) << key.name; break;
        case Kind::Address: break;
        }
    }
    EXPECT_EQ(found, 116);

    auto at = [&](const char* k) {
        const auto it = values.find(k);
        return it == values.end() ? std::string("<missing>") : it->second;
    };
    EXPECT_EQ(at("login_url"), "");  // the local page
    EXPECT_EQ(at("game_title"), "\xd0\xc7\xba\xd3\xd1\xdd\xca\xbe\xb7\xfe");
    EXPECT_EQ(at("game_closebtn_tips"), "\xb9\xd8\xb1\xd5\xd3\xce\xcf\xb7");
    EXPECT_EQ(at("game_closebtn_callbacktips"),
              "\xc8\xb7\xb6\xa8\xd2\xaa\xcd\xcb\xb3\xf6\xd3\xce\xcf\xb7\xc2\xf0\xa3\xbf");
    EXPECT_EQ(at("version"), "1.0.3 \xd1\xdd\xca\xbe\xb0\xe6");
    const char* const band[][2] = {{"close", "30"},  {"win", "56"},      {"mini", "82"},     {"tray", "108"},
                                   {"cache", "134"}, {"refresh", "160"}, {"service", "186"}, {"forum", "212"},
                                   {"web", "238"},   {"pay", "264"}};
    for (const auto& b : band) {
        const std::string p = std::string("game_") + b[0] + "btn_";
        EXPECT_EQ(at((p + "posx").c_str()), b[1]) << b[0];
        EXPECT_EQ(at((p + "posy").c_str()), "4") << b[0];
        EXPECT_EQ(at((p + "width").c_str()), "22") << b[0];
        EXPECT_EQ(at((p + "height").c_str()), "22") << b[0];
    }
}

}  // namespace keytable
