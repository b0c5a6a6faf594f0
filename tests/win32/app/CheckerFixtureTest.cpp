// The Windows skin checker against the configuration fixture table: it reads config.xml
// exactly as the shell's MSXML reader does, calls a file broken only when that reader
// rejects it, and prints the reader's settings.
#include "Win32SkinSource.h"

#include "../../common/ConfigFixtures.h"
#include "core/app/ConfigStore.h"
#include "core/app/check/CheckCommand.h"
#include "core/app/check/SkinCheck.h"
#include "win32/Win32.h"
#include "win32/app/MsxmlConfigReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

std::string FullPath(const char* relative) {
    char full[MAX_PATH] = {};
    const DWORD n = ::GetFullPathNameA(relative, MAX_PATH, full, nullptr);
    return std::string(full, n < MAX_PATH ? n : 0);
}

class Folder {
public:
    Folder() {
        char temp[MAX_PATH] = {}, name[MAX_PATH] = {};
        ::GetTempPathA(MAX_PATH, temp);
        ::GetTempFileNameA(temp, "gsk", 0, name);
        ::DeleteFileA(name);
        ::CreateDirectoryA(name, nullptr);
        m_path = name;
    }
    ~Folder() {
        ::DeleteFileA((m_path + "\\config.xml").c_str());
        ::RemoveDirectoryA(m_path.c_str());
    }
    const std::string& Path() const { return m_path; }
    void Write(const std::string& bytes) const {
        std::ofstream(m_path + "\\config.xml", std::ios::binary) << bytes;
    }

private:
    std::string m_path;
};

bool Reports(const std::vector<gs::SkinFinding>& findings, gs::SkinFinding::Kind kind) {
    for (const auto& f : findings)
        if (f.kind == kind) return true;
    return false;
}

TEST(CheckerFixtures, AgreesWithTheShellsReader) {
    ConfigStore::Instance();  // starts COM, as the shell's start-up does
    const std::string fixtures = FullPath("..\\fixtures\\config");  // run from tests\win32
    const auto cases = gstest::LoadConfigCases(fixtures);
    ASSERT_GE(cases.size(), 15u);
    int rejected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder dir;
        if (c.input != "-") dir.Write(gstest::ReadFileBytes(fixtures + "\\" + c.input));
        ConfigStore by_reader;
        const std::wstring file(dir.Path().begin(), dir.Path().end());  // temp paths are ASCII here
        const bool accepted = ReadConfigWithMsxml((file + L"\\config.xml").c_str(), by_reader);
        rejected += !accepted;

        gscheck::Win32SkinSource source(dir.Path(), dir.Path());
        const auto findings = gs::SkinCheck(source).Run();
        EXPECT_EQ(Reports(findings, gs::SkinFinding::Kind::NoConfig), !accepted);
        if (accepted) {
            EXPECT_FALSE(Reports(findings, gs::SkinFinding::Kind::Encoding));
        }

        ConfigStore by_checker;
        EXPECT_EQ(source.ReadConfig(by_checker), accepted);
        const auto want = gstest::LoadExpectedMap(fixtures + "\\" + c.expected);
        EXPECT_EQ(gstest::MapDifferences(want, by_checker.Values()), "");
        EXPECT_EQ(gs::CheckCommand::SettingsListing(by_checker.Values(), gscheck::Utf8FromCp936),
                  gs::CheckCommand::SettingsListing(want, gscheck::Utf8FromCp936));
    }
    EXPECT_GE(rejected, 5);
}

}  // namespace
