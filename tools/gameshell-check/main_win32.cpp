// gameshell-check.exe: files through the C run time with ANSI paths, config.xml through
// the same MSXML reader the shell uses, report text in the ANSI code page.
#include "core/app/check/CheckCommand.h"
#include "win32/Win32.h"
#include "win32/app/MsxmlConfigReader.h"

#include <objbase.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>

namespace {

std::string Join(const std::string& folder, const std::string& path) {
    if (folder.empty()) return path;
    const char last = folder.back();
    return (last == '\\' || last == '/') ? folder + path : folder + "\\" + path;
}

std::wstring Wide(const std::string& text) {
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (n <= 0) return {};
    std::wstring w(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &w[0], n);
    w.resize(static_cast<size_t>(n - 1));
    return w;
}

class Win32SkinSource : public gs::SkinSource {
public:
    Win32SkinSource(std::string installation, std::string exe_folder)
        : m_installation(std::move(installation)), m_exe_folder(std::move(exe_folder)) {}

    bool ReadFile(gs::SkinRoot root, const std::string& path, std::vector<uint8_t>& bytes) override {
        const std::string file = Join(root == gs::SkinRoot::Executable ? m_exe_folder : m_installation, path);
        const DWORD attributes = ::GetFileAttributesA(file.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
        FILE* f = std::fopen(file.c_str(), "rb");
        if (!f) return false;
        bytes.clear();
        unsigned char buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        const bool ok = !std::ferror(f);
        std::fclose(f);
        return ok;
    }

    bool ReadConfig(ConfigStore& store) override {
        const std::wstring file = Wide(Join(m_installation, "config.xml"));
        return !file.empty() && ReadConfigWithMsxml(file.c_str(), store);
    }

private:
    std::string m_installation;
    std::string m_exe_folder;
};

// CP936 to UTF-8 for the print options, whatever the console's code page.
std::string Utf8(const std::string& cp936) {
    if (cp936.empty()) return {};
    const int n = ::MultiByteToWideChar(936, 0, cp936.data(), static_cast<int>(cp936.size()), nullptr, 0);
    if (n <= 0) return cp936;
    std::wstring w(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(936, 0, cp936.data(), static_cast<int>(cp936.size()), &w[0], n);
    const int m = ::WideCharToMultiByte(CP_UTF8, 0, w.data(), n, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(m > 0 ? m : 0), '\0');
    if (m > 0) ::WideCharToMultiByte(CP_UTF8, 0, w.data(), n, &out[0], m, nullptr, nullptr);
    return out;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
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
    ::CoInitialize(nullptr);  // MSXML is a COM object
    Win32SkinSource source(parsed.installation, parsed.exe_folder);
    if (parsed.action != gs::CheckArguments::Action::Check) {
        // A file the reader rejects leaves the store empty, as it leaves the shell's.
        ConfigStore store;
        source.ReadConfig(store);
        std::string out;
        if (parsed.action == gs::CheckArguments::Action::PrintSettings)
            out = gs::CheckCommand::SettingsListing(store.Values(), Utf8);
        else
            out = gs::CheckCommand::LayoutListing(
                gs::CheckCommand::Layout(store, parsed.layout_width, parsed.layout_height));
        // Line ends as on Linux, so both checkers print the same bytes.
        ::_setmode(::_fileno(stdout), _O_BINARY);
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
        ::CoUninitialize();
        return gs::CheckCommand::kClean;
    }
    const std::vector<gs::SkinFinding> findings = gs::SkinCheck(source).Run();
    std::cout << gs::CheckCommand::Report(findings, parsed.installation) << std::flush;
    ::CoUninitialize();
    return gs::CheckCommand::ExitCode(findings);
}
