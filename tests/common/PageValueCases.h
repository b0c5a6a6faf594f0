#pragma once
// The page-value table under tests/fixtures/page-values, run by the core's tests and by both
// shells' bridge tests. Text is UTF-8 as written; standard library only.

#include "TableFile.h"

#include <string>
#include <vector>

namespace gstest {

struct PageValueCase {
    std::string name;
    std::string script;  // the expression a page passes
    std::string kind;    // "boolean", "number", "string", "object", "null", "undefined"
    std::string value;   // as handed over: "1"/"0" for booleans, the number as written
    bool fails = false;  // the call fails
    std::string text;    // what the method receives (UTF-8)
};

inline std::vector<PageValueCase> LoadPageValueCases(const std::string& file) {
    std::vector<PageValueCase> cases;
    for (const auto& f : ReadTableRows(file, 5)) {
        PageValueCase c{f[0], f[1], f[2], f[3], f[4] == "!", f[4]};
        if (c.fails || c.text == "\"\"") c.text.clear();
        cases.push_back(c);
    }
    return cases;
}

}  // namespace gstest
