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

// The text of the secret file the documents below point at; it must never show up in a value.
inline const char* HostileSecretText() { return "gs-secret-5f3a91 never in a setting"; }

// `outside_file` holds HostileSecretText(), as a path and as a file: address the platform's
// parser would open; `listener` is "http://127.0.0.1:PORT" of a port nothing may connect to.
inline std::vector<HostileDocument> HostileConfigDocuments(const std::string& outside_file,
                                                           const std::string& outside_url,
                                                           const std::string& listener) {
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
    // 1 GB from 180 KB: one 100 KB entity used 100 times in each of 100 keys; every value
    // alone stays under what a parser takes for one.
    std::string wide = "<!DOCTYPE c [<!ENTITY big \"" + std::string(100000, 'x') + "\">]><c>";
    for (int k = 0; k < 100; ++k) {
        wide += "<k" + std::to_string(k) + ">";
        for (int i = 0; i < 100; ++i) wide += "&big;";
        wide += "</k" + std::to_string(k) + ">";
    }
    wide += "</c>";
    return {
        {"unclosed nesting 100000 deep", deep, {}},
        // Both parsers refuse elements nested deeper than 256.
        {"well-formed nesting 300 deep", closed, {}},
        // Documents whose entities would grow past their bound read as malformed ones.
        {"entity expansion to 10^11 bytes", laughs, {}},
        {"one large entity in many keys, 1 GB", wide, {}},
        // Entities of the file itself, within the bound, still work.
        {"internal entity",
         "<!DOCTYPE r [<!ENTITY e \"xyz\">]><r><a>&e;&e;</a><b>1</b></r>",
         {{"a", "xyzxyz"}, {"b", "1"}}},
        {"NUL inside a value", std::string("<r><a>x\0y</a></r>", 17), {}},
        {"binary", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), {}},
        {"only a declaration", "<?xml version=\"1.0\" encoding=\"gb2312\"?>", {}},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-no-such\"?><r><a>1</a></r>", {}},
        // Nothing outside the file is ever read or fetched: the reference stays empty.
        {"external entity, a local path",
         "<!DOCTYPE r [<!ENTITY e SYSTEM \"" + outside_file + "\">]><r><a>&e;</a></r>",
         {{"a", ""}}},
        {"external entity, a file address",
         "<!DOCTYPE r [<!ENTITY e SYSTEM \"" + outside_url + "\">]><r><a>&e;</a></r>",
         {{"a", ""}}},
        {"external entity, a remote address",
         "<!DOCTYPE r [<!ENTITY e SYSTEM \"" + listener + "/e.txt\">]><r><a>&e;</a><b>1</b></r>",
         {{"a", ""}, {"b", "1"}}},
        {"external document type, a remote address",
         "<!DOCTYPE r SYSTEM \"" + listener + "/r.dtd\"><r><a>1</a></r>",
         {{"a", "1"}}},
        {"external document type with a public identifier",
         "<!DOCTYPE r PUBLIC \"-//x//y\" \"" + listener + "/p.dtd\"><r><a>1</a></r>",
         {{"a", "1"}}},
        // A settings file has no use for parameter entities; one among the declarations
        // makes the document unreadable, wherever it points.
        {"external parameter entity, a remote address",
         "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + listener + "/p.ent\"> %p;]><r><a>1</a></r>",
         {}},
        {"external parameter entity, a local path",
         "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + outside_file + "\"> %p;]><r><a>1</a></r>",
         {}},
        {"internal parameter entity declaring an entity",
         "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY e 'x'>\"> %p;]><r><a>&e;</a></r>",
         {}},
    };
}

}  // namespace gstest
