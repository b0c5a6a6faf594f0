#pragma once
// The hand-over table under tests/fixtures/handover, run by the core's tests, the Windows
// shell's tests and the Linux shell's end-to-end tests. Standard library only.

#include "TableFile.h"

#include <string>
#include <vector>

namespace gstest {

struct HandOverCase {
    std::string name;
    bool armed = false;          // an earlier address armed the rule
    std::string address;         // as the engine reports it
    bool launches = false;       // on Windows
    std::string launch_text;     // fragment|base, when it launches
    bool linux_differs = false;  // WebKit cannot report this address as written
    bool linux_launches = false;
    std::string linux_launch_text;
};

inline std::vector<HandOverCase> LoadHandOverCases(const std::string& file) {
    std::vector<HandOverCase> cases;
    for (const auto& f : ReadTableRows(file, 5)) {
        HandOverCase c;
        c.name = f[0];
        c.armed = f[1] == "yes";
        c.address = f[2];
        c.launches = f[3] != "-";
        if (c.launches) c.launch_text = f[3];
        c.linux_differs = f[4] != "=";
        c.linux_launches = c.linux_differs ? f[4] != "-" : c.launches;
        c.linux_launch_text = c.linux_differs ? (c.linux_launches ? f[4] : "") : c.launch_text;
        cases.push_back(c);
    }
    return cases;
}

}  // namespace gstest
