// gameshell-check for Linux: files through POSIX, config.xml through libxml2, file names
// and report text converted between CP936 and UTF-8 with iconv.
#include "core/app/check/CheckCommand.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iconv.h>
#include <iostream>
#include <iterator>
#include <sys/stat.h>

namespace {

// Converts between encodings; bytes that do not convert become '?', so nothing is lost
// silently and the result is always usable.
std::string Convert(const std::string& text, const char* to, const char* from) {
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    std::string out;
    char buffer[1024];
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    while (in_left > 0) {
        char* o = buffer;
        size_t o_left = sizeof buffer;
        const size_t rc = ::iconv(cd, &in, &in_left, &o, &o_left);
        out.append(buffer, static_cast<size_t>(o - buffer));
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            out.push_back('?');
            ++in;
            --in_left;
        }
    }
    ::iconv_close(cd);
    return out;
}

std::string LocalPath(const std::string& folder, const std::string& skin_path) {
    std::string p = Convert(skin_path, "UTF-8", "CP936");
    for (char& c : p)
        if (c == '\\') c = '/';
    return folder + "/" + p;
}

class LinuxSkinSource : public gs::SkinSource {
public:
    LinuxSkinSource(std::string installation, std::string exe_folder)
        : m_installation(std::move(installation)), m_exe_folder(std::move(exe_folder)) {}

    bool ReadFile(gs::SkinRoot root, const std::string& path, std::vector<uint8_t>& bytes) override {
        const std::string file = LocalPath(root == gs::SkinRoot::Executable ? m_exe_folder : m_installation, path);
        struct stat st;
        if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
        std::ifstream in(file, std::ios::binary);
        if (!in) return false;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return !in.bad();
    }

    // The root's children become keys, their text content the values (CP936).
    bool ReadConfig(ConfigStore& store) override {
        const std::string file = m_installation + "/config.xml";
        xmlDocPtr doc = ::xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!doc) return false;
        if (xmlNodePtr root = ::xmlDocGetRootElement(doc)) {
            for (xmlNodePtr n = root->children; n; n = n->next) {
                if (n->type != XML_ELEMENT_NODE) continue;
                xmlChar* content = ::xmlNodeGetContent(n);
                const std::string value = content ? reinterpret_cast<const char*>(content) : "";
                ::xmlFree(content);
                store.Set(Convert(reinterpret_cast<const char*>(n->name), "CP936", "UTF-8"),
                          Convert(value, "CP936", "UTF-8"));
            }
        }
        ::xmlFreeDoc(doc);
        return true;
    }

private:
    std::string m_installation;
    std::string m_exe_folder;
};

bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string program = "gameshell-check";
    const gs::CheckArguments parsed = gs::CheckCommand::Parse(args);
    if (parsed.action == gs::CheckArguments::Action::Help) {
        std::cout << gs::CheckCommand::Usage(program);
        return gs::CheckCommand::kClean;
    }
    if (parsed.action == gs::CheckArguments::Action::UsageError) {
        std::cerr << program << ": " << parsed.error << "\n" << gs::CheckCommand::Usage(program);
        return gs::CheckCommand::kUsage;
    }
    for (const std::string& folder : {parsed.installation, parsed.exe_folder}) {
        if (!IsFolder(folder)) {
            std::cerr << program << ": " << folder << " is not a folder\n";
            return gs::CheckCommand::kUsage;
        }
    }
    LinuxSkinSource source(parsed.installation, parsed.exe_folder);
    const std::vector<gs::SkinFinding> findings = gs::SkinCheck(source).Run();
    std::cout << Convert(gs::CheckCommand::Report(findings, parsed.installation), "UTF-8", "CP936");
    return gs::CheckCommand::ExitCode(findings);
}
