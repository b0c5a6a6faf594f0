// Start-up's worker: config.xml read into the store and the login background decoded off the
// GUI thread, both handed back whole once it is joined.
#include "win32/app/StartupPrefetch.h"

#include "../support/ChildProcess.h"
#include "../support/SkinImages.h"
#include "../support/UiDriver.h"
#include "core/app/ConfigStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace uitest;

// Returns true only when every byte was written and the close succeeded; fclose runs even after a
// short write, so the handle is not left open.
bool WriteText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// One installation layout per case; background is matched against "png" and "damaged" only, so any
// other text, such as "none", leaves no file under the background's name.
struct PrefetchCase {
    const char* name;
    bool config_file;        // config.xml in the current folder
    const char* background;  // what lies beside the executable under login_bg's name
    int width, height;       // the decoded image's size; 0 x 0: no image
};

class StartupPrefetchTest : public ::testing::TestWithParam<PrefetchCase> {
protected:
    // The test folder becomes the current directory because config.xml is looked for there, while
    // the background goes in the data folder beside the test executable.
    void SetUp() override {
        ::GetCurrentDirectoryA(MAX_PATH, saved_dir);
        ASSERT_TRUE(::SetCurrentDirectoryA(dir.Path().c_str()));
        exe_data = ModuleFolder() + "\\data";
        ::CreateDirectoryA(exe_data.c_str(), nullptr);
        // The process id in the name keeps test processes running side by side from writing one
        // shared file.
        bg_name = "gs-prefetch-" + std::to_string(::GetCurrentProcessId()) + ".png";
        // Cleared first so keys left by an earlier test cannot make the expected values appear.
        ConfigStore::Instance()->Clear();
    }
    // Clearing again keeps this case's keys from later tests in the process; the old directory is
    // restored before dir is destroyed, as Windows will not remove a folder that is the current
    // directory.
    void TearDown() override {
        ConfigStore::Instance()->Clear();
        ::SetCurrentDirectoryA(saved_dir);
        ::DeleteFileA((exe_data + "\\" + bg_name).c_str());
        ::RemoveDirectoryA(exe_data.c_str());  // only when nothing else lives there
    }

    TempDir dir;
    char saved_dir[MAX_PATH] = {};
    std::string exe_data;
    std::string bg_name;
    GdiplusSession gdiplus;
};

TEST_P(StartupPrefetchTest, HandsBackTheLoadedStoreAndTheDecodedBackground) {
    const PrefetchCase& c = GetParam();
    const std::string bg_path = exe_data + "\\" + bg_name;
    // Only the 37 x 23 size is checked later; the pixel colours are not.
    if (std::string(c.background) == "png") {
        ASSERT_TRUE(WritePng(Wide(bg_path), 37, 23, [](int x, int) { return x < 10 ? 0x80FF0000u : 0xFF0000FFu; }));
    } else if (std::string(c.background) == "damaged") {
        // A PNG signature and then garbage.
        ASSERT_TRUE(WriteText(bg_path, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, '\x5A')));
    }
    // The config names the background by bg_name; the NoConfigFile case writes a valid PNG yet
    // expects no image, since nothing names it then.
    if (c.config_file) {
        ASSERT_TRUE(WriteText(dir.File("config.xml"), "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<config><login_bg>" +
                                                          bg_name + "</login_bg><game_title>T</game_title></config>"));
    }

    ConfigStore& store = *ConfigStore::Instance();
    gdip::ImagePtr image;
    {
        // The block ends before the store is read, so prefetch is destroyed and its worker
        // finished before any check.
        StartupPrefetch prefetch(store);
        image = prefetch.TakeBackground();
        // Taken once: a second take finds nothing.
        EXPECT_FALSE(prefetch.TakeBackground());
    }

    EXPECT_EQ(store.Get("login_bg"), c.config_file ? bg_name : std::string());
    EXPECT_EQ(store.Get("game_title"), c.config_file ? "T" : "");
    if (c.width == 0) {
        EXPECT_FALSE(image);
    } else {
        ASSERT_TRUE(image);
        UINT w = 0, h = 0;
        gdip::GdipGetImageWidth(image.get(), &w);
        gdip::GdipGetImageHeight(image.get(), &h);
        EXPECT_EQ(w, static_cast<UINT>(c.width));
        EXPECT_EQ(h, static_cast<UINT>(c.height));
    }
}

INSTANTIATE_TEST_SUITE_P(Installations, StartupPrefetchTest,
                         ::testing::Values(PrefetchCase{"WithBackground", true, "png", 37, 23},
                                           PrefetchCase{"BackgroundMissing", true, "none", 0, 0},
                                           PrefetchCase{"BackgroundDamaged", true, "damaged", 0, 0},
                                           PrefetchCase{"NoConfigFile", false, "png", 0, 0}),
                         [](const ::testing::TestParamInfo<PrefetchCase>& info) { return info.param.name; });

}  // namespace
