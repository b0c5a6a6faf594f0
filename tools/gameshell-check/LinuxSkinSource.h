#pragma once
// The skin checker's view of an installation on Linux: files through POSIX, config.xml
// through the Linux shell's own libxml2 reader, so the checker reads exactly what the shell
// reads.

#include "core/app/check/SkinCheck.h"

#include <string>
#include <vector>

namespace gscheck {

// Converts between iconv encodings; a byte that does not convert becomes '?'.
std::string Convert(const std::string& text, const char* to, const char* from);

class LinuxSkinSource : public gs::SkinSource {
public:
    LinuxSkinSource(std::string installation, std::string exe_folder);
    bool ReadFile(gs::SkinRoot root, const std::string& path, std::vector<uint8_t>& bytes) override;
    gs::FileKind Kind(gs::SkinRoot root, const std::string& path) override;
    bool ReadConfig(ConfigStore& store) override;

private:
    std::string m_installation;
    std::string m_exe_folder;
};

}  // namespace gscheck
