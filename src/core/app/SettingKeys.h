#pragma once
// Every key the shells read from config.xml, with the kind of value it holds: the one key
// table the skin checker, the readers' tests and the demo's tests answer to.

#include <string>
#include <vector>

namespace gs {

enum class SettingKind { Number, Text, Image, Address };

struct SettingKey {
    std::string name;
    SettingKind kind;
    bool optional = false;  // a missing key is no fault: the shell's default applies
};

// Login window first, then the game window; the game buttons in initialisation order.
const std::vector<SettingKey>& SettingKeys();

}  // namespace gs
