/*
 * Serves the skin checker from a Windows installation. Each path is joined to the executable
 * folder for SkinRoot::Executable, or to the installation folder for any other root, and then read
 * through ReadInstallationFile. Kind repeats that read only to report what the path is. config.xml
 * goes to the MSXML reader as a wide path, and Utf8FromCp936 turns CP936 text into UTF-8 by way of
 * UTF-16.
 */
#include "Win32SkinSource.h"

#include "win32/Win32.h"
#include "win32/app/InstallationFileRead.h"
#include "win32/app/MsxmlConfigReader.h"

#include <cstdio>

namespace gscheck {
namespace {

// Adds a backslash only when the folder has no trailing separator: "C:\g" with "a.png" gives
// "C:\g\a.png", "C:\g/" gives "C:\g/a.png", and an empty folder leaves the path unchanged.
std::string Join(const std::string& folder, const std::string& path) {
    if (folder.empty()) return path;
    const char last = folder.back();
    return (last == '\\' || last == '/') ? folder + path : folder + "\\" + path;
}

// The first call's count includes the terminator, which is cut off after converting; a failed
// conversion gives an empty string, which ReadConfig treats as failure.
std::wstring Wide(const std::string& text) {
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (n <= 0) return {};
    std::wstring w(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &w[0], n);
    w.resize(static_cast<size_t>(n - 1));
    return w;
}

}  // namespace

std::string Utf8FromCp936(const std::string& cp936) {
    if (cp936.empty()) return {};
    const int n = ::MultiByteToWideChar(936, 0, cp936.data(), static_cast<int>(cp936.size()), nullptr, 0);
    // Text that does not convert comes back unchanged.
    if (n <= 0) return cp936;
    std::wstring w(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(936, 0, cp936.data(), static_cast<int>(cp936.size()), &w[0], n);
    const int m = ::WideCharToMultiByte(CP_UTF8, 0, w.data(), n, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(m > 0 ? m : 0), '\0');
    if (m > 0) ::WideCharToMultiByte(CP_UTF8, 0, w.data(), n, &out[0], m, nullptr, nullptr);
    return out;
}

Win32SkinSource::Win32SkinSource(std::string installation, std::string exe_folder)
    : m_installation(std::move(installation)), m_exe_folder(std::move(exe_folder)) {}

bool Win32SkinSource::ReadFile(gs::SkinRoot root, const std::string& path, std::vector<uint8_t>& bytes) {
    const std::string file = Join(root == gs::SkinRoot::Executable ? m_exe_folder : m_installation, path);
    std::string data;
    // Anything but a regular file counts as unreadable, and bytes is then left untouched.
    if (ReadInstallationFile(file.c_str(), 0x7FFFFFFF, data) != gs::FileKind::Regular) return false;
    bytes.assign(data.begin(), data.end());
    return true;
}

gs::FileKind Win32SkinSource::Kind(gs::SkinRoot root, const std::string& path) {
    std::string ignored;
    // Only asked after ReadFile failed: nothing readable is read again.
    return ReadInstallationFile(Join(root == gs::SkinRoot::Executable ? m_exe_folder : m_installation, path).c_str(),
                                0x7FFFFFFF, ignored);
}

bool Win32SkinSource::ReadConfig(ConfigStore& store) {
    const std::wstring file = Wide(Join(m_installation, "config.xml"));
    return !file.empty() && ReadConfigWithMsxml(file.c_str(), store);
}

}  // namespace gscheck
