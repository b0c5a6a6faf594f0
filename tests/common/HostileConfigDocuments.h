#pragma once
// config.xml files a parser must not choke on, shared by the tests of both readers: each
// gives an empty store, or one that holds nothing from outside the file. Standard library only.

#include <map>
#include <string>
#include <vector>

namespace gstest {

struct HostileDocument {
    const char* name;
    std::string bytes;
    std::map<std::string, std::string> want;
};

// `outside_file` is a file that exists on the platform: its contents must never show up.
inline std::vector<HostileDocument> HostileConfigDocuments(const std::string& outside_file) {
    std::string closed = "<r><a>";
    for (int i = 0; i < 300; ++i) closed += "<d>";
    closed += "x";
    for (int i = 0; i < 300; ++i) closed += "</d>";
    closed += "</a></r>";
    std::string deep = "<r>";
    for (int i = 0; i < 100000; ++i) deep += "<d>";
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">";
    for (char e = 'b'; e <= 'k'; ++e) {
        laughs += std::string("<!ENTITY ") + e + " \"";
        for (int i = 0; i < 10; ++i) laughs += std::string("&") + static_cast<char>(e - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><r><v>&k;</v></r>";
    return {
        {"unclosed nesting 100000 deep", deep, {}},
        // Both parsers refuse elements nested deeper than 256.
        {"well-formed nesting 300 deep", closed, {}},
        {"entity expansion to 10^11 bytes", laughs, {}},
        {"NUL inside a value", std::string("<r><a>x\0y</a></r>", 17), {}},
        {"binary", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), {}},
        {"only a declaration", "<?xml version=\"1.0\" encoding=\"gb2312\"?>", {}},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-no-such\"?><r><a>1</a></r>", {}},
        // Nothing outside the file is ever read: the reference stays empty.
        {"external entity", "<!DOCTYPE r [<!ENTITY e SYSTEM \"" + outside_file + "\">]><r><a>&e;</a></r>", {{"a", ""}}},
    };
}

}  // namespace gstest
