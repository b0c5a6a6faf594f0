#pragma once
// The tray menu under tests/fixtures/tray/menu.txt, run by the core's tests, the Windows
// shell's tray tests and the Linux shell's tests. Standard library only.

#include "TableFile.h"

#include <string>
#include <vector>

namespace gstest {

struct TrayMenuCase {
    int position = 0;    // from 1, in display order; the D-Bus menu id
    std::string utf8;    // as a player reads it
    std::string cp936;   // as the shells hold it
    std::string action;  // "end" or "show"
    bool enabled = false;
};

inline std::vector<TrayMenuCase> LoadTrayMenuCases(const std::string& file) {
    std::vector<TrayMenuCase> cases;
    for (const auto& f : ReadTableRows(file, 5))
        cases.push_back({std::stoi(f[0]), f[1], BytesOfHex(f[2]), f[3], f[4] == "yes"});
    return cases;
}

}  // namespace gstest
