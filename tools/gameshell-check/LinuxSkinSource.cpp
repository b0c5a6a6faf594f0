/*
 * Serves a skin's files and its config from Linux folders. Each skin path is taken as CP936 text,
 * converted to UTF-8, has its backslashes turned to slashes, and is joined to the executable
 * folder or the installation folder, depending on the root. Reading and kind checks go through the
 * installation-file helpers. The config is config.xml in the installation folder, read with
 * libxml.
 */
#include "LinuxSkinSource.h"

#include "gtk/app/InstallationFileRead.h"
#include "gtk/app/LibxmlConfigReader.h"

#include <cerrno>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <sys/stat.h>

namespace gscheck {
namespace {

std::string LocalPath(const std::string& folder, const std::string& skin_path) {
    std::string p = Convert(skin_path, "UTF-8", "CP936");
    for (char& c : p)
        if (c == '\\') c = '/';
    return folder + "/" + p;
}

}  // namespace

std::string Convert(const std::string& text, const char* to, const char* from) {
    iconv_t cd = ::iconv_open(to, from);
    // If this pair of encodings cannot be opened, the text comes back unconverted.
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
        // E2BIG only means the 1024-byte buffer filled, so the loop drains it and goes on. Any
        // other failure writes '?' and skips one input byte, so a bad byte never stalls the loop.
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            out.push_back('?');
            ++in;
            --in_left;
        }
    }
    ::iconv_close(cd);
    return out;
}

LinuxSkinSource::LinuxSkinSource(std::string installation, std::string exe_folder)
    : m_installation(std::move(installation)), m_exe_folder(std::move(exe_folder)) {}

bool LinuxSkinSource::ReadFile(gs::SkinRoot root, const std::string& path, std::vector<uint8_t>& bytes) {
    const std::string file = LocalPath(root == gs::SkinRoot::Executable ? m_exe_folder : m_installation, path);
    std::string data;
    // Anything but a regular file counts as a failure, and bytes is left untouched.
    if (gsgtk::ReadInstallationFile(file, 0x7FFFFFFF, data) != gs::FileKind::Regular) return false;
    bytes.assign(data.begin(), data.end());
    return true;
}

gs::FileKind LinuxSkinSource::Kind(gs::SkinRoot root, const std::string& path) {
    return gsgtk::InstallationFileKind(
        LocalPath(root == gs::SkinRoot::Executable ? m_exe_folder : m_installation, path));
}

bool LinuxSkinSource::ReadConfig(ConfigStore& store) {
    return gsgtk::ReadConfigWithLibxml((m_installation + "/config.xml").c_str(), store);
}

}  // namespace gscheck
