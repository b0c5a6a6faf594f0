#pragma once
// The page-trust tables under tests/fixtures/trust, run by the core's tests and by each
// shell's own tests, so both shells answer every row alike. Standard library only.

#include "TableFile.h"

#include <optional>
#include <string>
#include <vector>

namespace gstest {

struct FrameCase {
    std::string name;
    std::string top_document;
    std::string frame_origins;  // the setting's text, empty when not set
    bool caller_is_top = false;
    std::string caller;  // the calling document's address or origin
    bool allowed = false;
};

inline std::vector<FrameCase> LoadFrameCases(const std::string& file) {
    std::vector<FrameCase> cases;
    for (const auto& f : ReadTableRows(file, 6)) {
        if (f[3] != "top" && f[3] != "frame") throw std::runtime_error(file + ": caller " + f[3]);
        if (f[5] != "yes" && f[5] != "no") throw std::runtime_error(file + ": allowed " + f[5]);
        cases.push_back({f[0], f[1], f[2] == "-" ? "" : f[2], f[3] == "top", f[4], f[5] == "yes"});
    }
    return cases;
}

struct ShowGameCase {
    std::string name;
    std::string calling_page;
    std::string address;
    std::optional<std::string> opens;  // nullopt: refused; empty: the local page
};

inline std::vector<ShowGameCase> LoadShowGameCases(const std::string& file) {
    std::vector<ShowGameCase> cases;
    for (const auto& f : ReadTableRows(file, 4)) {
        ShowGameCase c{f[0], f[1], f[2], std::nullopt};
        if (f[3] == "(local)") c.opens = std::string();
        else if (f[3] != "-") c.opens = f[3];
        cases.push_back(c);
    }
    return cases;
}

}  // namespace gstest
