#pragma once
// The skin checker's view of an installation on Windows: files through the C run time with
// ANSI paths, config.xml through the shell's own MSXML reader.

#include "core/app/check/SkinCheck.h"

#include <string>
#include <vector>

namespace gscheck {

// CP936 text as UTF-8, whatever the console's code page.
std::string Utf8FromCp936(const std::string& cp936);

class Win32SkinSource : public gs::SkinSource {
public:
    Win32SkinSource(std::string installation, std::string exe_folder);
    bool ReadFile(gs::SkinRoot root, const std::string& path, std::vector<uint8_t>& bytes) override;
    gs::FileKind Kind(gs::SkinRoot root, const std::string& path) override;
    bool ReadConfig(ConfigStore& store) override;

private:
    std::string m_installation;
    std::string m_exe_folder;
};

}  // namespace gscheck
