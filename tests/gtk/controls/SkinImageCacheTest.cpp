// The game skin read ahead: an image read ahead is served from memory to everyone who asks,
// and anything the read-ahead could not load is read when asked, so the window ends up as it
// would have without the read-ahead.
#include "gtk/controls/SkinImageCache.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class SkinImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("gs-skin-cache-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const char* name) const { return (m_dir / name).string(); }
    // A width x 1 picture: the width tells which file was read.
    void WriteImage(const char* name, int width) const {
        GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, 1);
        gdk_pixbuf_fill(p, 0x336699ff);
        ASSERT_TRUE(gdk_pixbuf_save(p, Path(name).c_str(), "png", nullptr, nullptr));
        g_object_unref(p);
    }
    void WriteText(const char* name, const char* text) const { std::ofstream(Path(name)) << text; }

    fs::path m_dir;
};

TEST_F(SkinImageCacheTest, ImageReadAheadIsServedFromMemoryAndShared) {
    WriteImage("bg.png", 7);
    gsgtk::SkinImageCache cache;
    cache.Read(Path("bg.png"));
    // Gone from the disk, or replaced: the image read ahead is what the window gets.
    fs::remove(Path("bg.png"));
    const gsgtk::SkinImage first = cache.Image(Path("bg.png"));
    WriteImage("bg.png", 9);
    cache.Read(Path("bg.png"));  // listed twice: read once
    const gsgtk::SkinImage second = cache.Image(Path("bg.png"));
    ASSERT_FALSE(first.Empty());
    EXPECT_EQ(first.Width(), 7);
    EXPECT_EQ(first.Pixbuf(), second.Pixbuf());
    // Each holder keeps the image after the cache has let it go.
    cache.Clear();
    EXPECT_EQ(first.Width(), 7);
    EXPECT_EQ(cache.Image(Path("bg.png")).Width(), 9);
}

TEST_F(SkinImageCacheTest, WhatDidNotLoadAheadIsReadWhenAsked) {
    // The file as the read-ahead found it; by the time the window asks, it is a picture.
    const struct {
        const char* what;
        std::function<void()> ahead;
        bool read_ahead;
    } cases[] = {
        {"missing", [] {}, true},
        {"damaged", [this] { WriteText("face.png", "not a picture"); }, true},
        {"a folder", [this] { fs::create_directories(Path("face.png")); }, true},
        {"never read ahead", [] {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Path("face.png"));
        c.ahead();
        gsgtk::SkinImageCache cache;
        if (c.read_ahead) cache.Read(Path("face.png"));
        EXPECT_TRUE(cache.Image(Path("face.png")).Empty());
        fs::remove_all(Path("face.png"));
        WriteImage("face.png", 5);
        EXPECT_EQ(cache.Image(Path("face.png")).Width(), 5);
    }
}

}  // namespace
