#pragma once
// The login window's texts under tests/fixtures/texts/login.txt, run by the core's tests, the
// Windows shell's login window tests and the Linux shell's tests. Standard library only.

#include "TableFile.h"

#include <string>
#include <vector>

namespace gstest {

struct LoginTextCase {
    std::string name;   // minimise_tip, close_tip, close_question, close_question_caption
    std::string utf8;   // as a player reads it
    std::string cp936;  // as the shells hold it
};

inline std::vector<LoginTextCase> LoadLoginTextCases(const std::string& file) {
    std::vector<LoginTextCase> cases;
    for (const auto& f : ReadTableRows(file, 3)) cases.push_back({f[0], f[1], BytesOfHex(f[2])});
    return cases;
}

// The case of that name; stops the test when the table has none.
inline LoginTextCase LoginTextNamed(const std::vector<LoginTextCase>& cases, const std::string& name) {
    for (const auto& c : cases)
        if (c.name == name) return c;
    throw std::runtime_error("no login text " + name);
}

}  // namespace gstest
