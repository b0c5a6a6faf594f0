#pragma once
// The link buttons' table under tests/fixtures/links/cases.txt, run by the core's tests and
// the Windows shell's link-button tests. Standard library only.

#include "TableFile.h"

#include <string>
#include <vector>

namespace gstest {

struct LinkCase {
    std::string name;
    std::string configured;  // the button's address value, NUL bytes included
    bool opens = false;
    std::string opened;  // what the player's default handler receives, when it opens
};

inline std::vector<LinkCase> LoadLinkCases(const std::string& file) {
    std::vector<LinkCase> cases;
    for (const auto& f : ReadTableRows(file, 3)) {
        LinkCase c;
        c.name = f[0];
        if (f[1] != "\"\"") {
            for (size_t i = 0; i < f[1].size(); ++i) {
                if (f[1].compare(i, 2, "\\0") == 0) {
                    c.configured.push_back('\0');
                    ++i;
                } else {
                    c.configured.push_back(f[1][i]);
                }
            }
        }
        c.opens = f[2] != "-";
        if (c.opens) c.opened = f[2];
        cases.push_back(c);
    }
    return cases;
}

}  // namespace gstest
