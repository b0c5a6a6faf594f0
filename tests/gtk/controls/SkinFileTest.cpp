// Tampered skin files: a FIFO, a device or a folder under a configured name is never read
// (an open FIFO would wait for a writer for ever), and a picture whose header announces more
// pixels than the bound is a missing one, however small the file.
#include "gtk/controls/PictureDecode.h"
#include "gtk/controls/SkinImage.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

namespace {

namespace fs = std::filesystem;

class SkinFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("gs-skin-file-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path(const char* name) const { return (m_dir / name).string(); }
    void WritePng(const char* name, int w, int h) const {
        GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
        gdk_pixbuf_fill(p, 0x336699ff);
        ASSERT_TRUE(gdk_pixbuf_save(p, Path(name).c_str(), "png", nullptr, nullptr));
        g_object_unref(p);
    }
    fs::path m_dir;
};

// Loads on a thread so that a load stuck on the FIFO fails the test instead of hanging it; a
// writer then opens the FIFO, which lets a stuck reader go.
bool LoadsWithoutWaiting(const std::string& path, bool& loaded) {
    auto load = std::async(std::launch::async, [path] { return !gsgtk::SkinImage(path).Empty(); });
    if (load.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
        loaded = load.get();
        return true;
    }
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
    loaded = load.get();
    return false;
}

TEST_F(SkinFileTest, OnlyARegularFileIsRead) {
    WritePng("real.png", 4, 3);
    ASSERT_EQ(::mkfifo(Path("fifo.png").c_str(), 0600), 0);
    fs::create_directories(m_dir / "folder.png");
    fs::create_symlink(m_dir / "fifo.png", m_dir / "link-to-fifo.png");
    const struct {
        const char* name;
        bool loads;
    } cases[] = {
        {"real.png", true},          {"fifo.png", false},   {"folder.png", false},
        {"link-to-fifo.png", false}, {"absent.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool loaded = false;
        EXPECT_TRUE(LoadsWithoutWaiting(Path(c.name), loaded));
        EXPECT_EQ(loaded, c.loads);
    }
    bool loaded = false;
    EXPECT_TRUE(LoadsWithoutWaiting("/dev/zero", loaded));  // a device that never ends
    EXPECT_FALSE(loaded);
}

// A GIF of a few dozen bytes whose one 1 x 1 frame sits on a w x h screen: the decoder
// builds the whole screen.
std::string GifScreen(uint32_t w, uint32_t h) {
    std::string b = "GIF89a";
    for (uint32_t v : {w, h}) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>(v >> 8);
    }
    b += std::string("\x80\x00\x00", 3);  // two-colour global table follows
    b += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
    b += std::string("\x2C\0\0\0\0\x01\0\x01\0\0", 10);  // a 1 x 1 frame at 0, 0
    b += std::string("\x02\x02\x44\x01\x00", 5);         // clear, index 0, end
    b += '\x3B';
    return b;
}

TEST_F(SkinFileTest, PictureOverTheBoundIsMissing) {
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"a 100 x 100 screen", GifScreen(100, 100), true},
        {"an 8192 x 8192 screen, the bound itself", GifScreen(8192, 8192), true},
        {"an 8193 x 8192 screen", GifScreen(8193, 8192), false},
        {"a 65535 x 65535 screen", GifScreen(65535, 65535), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(Path("screen.gif"), std::ios::binary | std::ios::trunc) << c.bytes;
        gsgtk::SkinImage image(Path("screen.gif"));
        EXPECT_EQ(!image.Empty(), c.loads);
        GdkPixbuf* decoded = gsgtk::DecodePicture(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(decoded != nullptr, c.loads);
        if (decoded) g_object_unref(decoded);
    }
}

}  // namespace
