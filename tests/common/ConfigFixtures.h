#pragma once
// The configuration fixture table under tests/fixtures/config, shared by the tests of both
// readers so that they answer to the very same expectations. Standard library only.

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace gstest {

struct ConfigCase {
    std::string name;
    std::string input;     // file name in the fixture folder, or "-" for no file
    std::string expected;  // map file name in the fixture folder
};

inline std::string ReadFileBytes(const std::string& path, bool* ok = nullptr) {
    std::ifstream in(path, std::ios::binary);
    if (ok) *ok = static_cast<bool>(in);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::vector<ConfigCase> LoadConfigCases(const std::string& dir) {
    std::vector<ConfigCase> cases;
    std::istringstream lines(ReadFileBytes(dir + "/cases.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ConfigCase c;
        if (fields >> c.name >> c.input >> c.expected) cases.push_back(c);
    }
    return cases;
}

inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes the map file escapes: \\ \t \n \r \xHH. Anything else is kept as it stands.
inline std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        const char e = s[++i];
        if (e == 't') out += '\t';
        else if (e == 'n') out += '\n';
        else if (e == 'r') out += '\r';
        else if (e == 'x' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
            i += 2;
        } else out += e;
    }
    return out;
}

inline std::map<std::string, std::string> LoadExpectedMap(const std::string& path) {
    std::map<std::string, std::string> map;
    std::istringstream lines(ReadFileBytes(path));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) map[Unescape(line)];
        else map[Unescape(line.substr(0, tab))] = Unescape(line.substr(tab + 1));
    }
    return map;
}

// Text safe to print: printable ASCII as is, every other byte as \xHH.
inline std::string Printable(const std::string& s) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '\\') out += static_cast<char>(c);
        else if (c == '\\') out += "\\\\";
        else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Every difference between two maps, one line each; empty when they are equal.
inline std::string MapDifferences(const std::map<std::string, std::string>& want,
                                  const std::map<std::string, std::string>& got) {
    std::string diff;
    for (const auto& w : want) {
        auto g = got.find(w.first);
        if (g == got.end()) diff += "missing key [" + Printable(w.first) + "]\n";
        else if (g->second != w.second)
            diff += "key [" + Printable(w.first) + "]: want [" + Printable(w.second) + "] got [" +
                    Printable(g->second) + "]\n";
    }
    for (const auto& g : got)
        if (!want.count(g.first)) diff += "extra key [" + Printable(g.first) + "] = [" + Printable(g.second) + "]\n";
    return diff;
}

// A file just over 50 MB: keys key0..key499 written 100 times each, with values of about
// 1 KB; the last round's values, FiftyMegabyteValue(i), are what a reader must keep.
inline std::string FiftyMegabyteValue(int key, int round = 99) {
    std::string value;
    for (int i = 0; i < 520; ++i) value += "\xD6\xD0";  // CP936 for the character "middle"
    return value + " " + std::to_string(round) + "." + std::to_string(key);
}

inline std::string FiftyMegabyteConfig() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<config>\n";
    xml.reserve(53u << 20);
    for (int round = 0; round < 100; ++round) {
        for (int key = 0; key < 500; ++key) {
            const std::string name = "key" + std::to_string(key);
            xml += "<" + name + ">" + FiftyMegabyteValue(key, round) + "</" + name + ">\n";
        }
    }
    xml += "</config>\n";
    return xml;
}

}  // namespace gstest
