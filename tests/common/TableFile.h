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

}  // namespace gstest
