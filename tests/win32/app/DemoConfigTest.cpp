// The demo installation's config.xml through the Windows shell's own reader, from the
// installation folder as the shell's working directory, the way a player's machine runs it.
#include "win32/Win32.h"
#include "win32/app/MsxmlConfigReader.h"

#include "../../common/DemoConfigCheck.h"

#include <gtest/gtest.h>

namespace {

// Runs from tests/win32; the demo is two folders up.
class InDemoInstallation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(GetCurrentDirectoryA(MAX_PATH, m_saved), 0u);
        ASSERT_TRUE(SetCurrentDirectoryA("..\\..\\demo\\install")) << "no demo installation";
    }
    void TearDown() override { SetCurrentDirectoryA(m_saved); }

private:
    char m_saved[MAX_PATH] = {};
};

TEST_F(InDemoInstallation, MsxmlReadsEveryKeyOfTheTable) {
    ConfigStore store;
    ASSERT_TRUE(ReadConfigWithMsxml(L"config.xml", store));
    keytable::CheckDemoValues(store.Values(), [](const std::string& path) {
        const DWORD a = GetFileAttributesA(path.c_str());
        return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
    });
}

}  // namespace
