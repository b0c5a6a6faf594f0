// The demo installation's config.xml through the Linux shell's reader, from the
// installation folder as the working directory, as the shell runs it.
#include "gtk/app/LibxmlConfigReader.h"

#include "common/DemoConfigCheck.h"
#include "core/app/ConfigStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class InDemoInstallation : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = fs::current_path();
        std::error_code ec;
        fs::current_path(std::string(GS_SOURCE_DIR) + "/demo/install", ec);
        ASSERT_FALSE(ec) << "no demo installation";
    }
    void TearDown() override { fs::current_path(m_saved); }

private:
    fs::path m_saved;
};

TEST_F(InDemoInstallation, LibxmlReadsEveryKeyOfTheTable) {
    ConfigStore store;
    ASSERT_TRUE(gsgtk::ReadConfigWithLibxml("config.xml", store));
    keytable::CheckDemoValues(store.Values(), [](std::string path) {
        for (char& c : path)
            if (c == '\\') c = '/';
        return fs::is_regular_file(path);
    });
}

}  // namespace
