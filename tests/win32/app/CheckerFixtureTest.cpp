// The Windows skin checker against the configuration fixture table, beside MSXML as the shell
// reads config.xml.
#include "Win32SkinSource.h"

#include "../../common/CheckerFixtureWalk.h"
#include "core/app/ConfigStore.h"
#include "win32/Win32.h"
#include "win32/app/MsxmlConfigReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// GetFullPathNameA returns the copied length on success, but the needed size including the
// terminator when the buffer is too small, or 0 on failure. Only n < MAX_PATH counts as a full
// path; a path needing 300 characters returns 301 and gives an empty string.
std::string FullPath(const char* relative) {
    char full[MAX_PATH] = {};
    const DWORD n = ::GetFullPathNameA(relative, MAX_PATH, full, nullptr);
    return std::string(full, n < MAX_PATH ? n : 0);
}

// Bundles the Windows pieces (a scratch folder, the skin source, path joining, the MSXML read and
// the CP936-to-UTF-8 conversion) handed as the template argument to the shared fixture walk.
struct WindowsShell {
    class Folder {
    public:
        // With a zero unique number, GetTempFileNameA creates an empty file under a fresh name.
        // Deleting that file and creating a directory of the same name reuses the unique name for
        // the folder.
        Folder() {
            char temp[MAX_PATH] = {}, name[MAX_PATH] = {};
            ::GetTempPathA(MAX_PATH, temp);
            ::GetTempFileNameA(temp, "gsk", 0, name);
            ::DeleteFileA(name);
            ::CreateDirectoryA(name, nullptr);
            m_path = name;
        }
        // Only files written through Write are deleted, then the folder itself; RemoveDirectoryA
        // removes only an empty directory.
        ~Folder() {
            for (const auto& f : m_files) ::DeleteFileA(f.c_str());
            ::RemoveDirectoryA(m_path.c_str());
        }
        const std::string& Path() const { return m_path; }
        // The path is recorded before writing. Binary mode writes the bytes exactly as given, with
        // no newline translation.
        void Write(const std::string& name, const std::string& bytes) {
            m_files.push_back(Join(m_path, name));
            std::ofstream(m_files.back(), std::ios::binary) << bytes;
        }

    private:
        std::string m_path;
        std::vector<std::string> m_files;
    };
    using Source = gscheck::Win32SkinSource;

    static std::string Join(const std::string& folder, const std::string& name) { return folder + "\\" + name; }
    static bool ReadWithShell(const std::string& path, ConfigStore& store) {
        const std::wstring wide(path.begin(), path.end());  // temp paths are ASCII here
        return ReadConfigWithMsxml(wide.c_str(), store);
    }
    static std::string Utf8(const std::string& cp936) { return gscheck::Utf8FromCp936(cp936); }
};

TEST(CheckerFixtures, AgreesWithTheShellsReader) {
    ConfigStore::Instance();  // starts COM, as the shell's start-up does
    gstest::CheckerAgreesWithTheShellsReader<WindowsShell>(FullPath("..\\fixtures\\config"));  // run from tests\win32
}

}  // namespace
