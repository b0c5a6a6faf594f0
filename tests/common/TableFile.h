#pragma once
// The tab-separated case tables under tests/fixtures: one case a line, fields split by tabs,
// blank lines and lines starting with '#' skipped, Windows line ends taken too. A line with
// the wrong number of fields stops the test that reads it, so a mistyped case is never
// quietly dropped from the table. Standard library only.

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace gstest {

inline std::vector<std::vector<std::string>> ReadTableRows(const std::string& file, size_t fields) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the table " + file);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> row;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) row.push_back(field);
        if (row.size() != fields)
            throw std::runtime_error(file + ":" + std::to_string(number) + ": " + std::to_string(row.size()) +
                                     " fields, want " + std::to_string(fields));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Bytes written as hex digits, two a byte ("B9D8" gives "\xB9\xD8"); a table's way of writing
// text in an encoding other than the file's own. Odd or non-hex input stops the test.
inline std::string BytesOfHex(const std::string& hex) {
    const auto digit = [&](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        throw std::runtime_error("not hex: " + hex);
    };
    if (hex.size() % 2) throw std::runtime_error("odd hex: " + hex);
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1])));
    return bytes;
}

}  // namespace gstest
