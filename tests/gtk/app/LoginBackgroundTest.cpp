// The login background beside the executable, from an installation whose folders have
// Chinese names and a Chinese login_bg, with the executable outside the working directory.
// The test program copies itself into such a folder and runs its own check from there.
#include "core/app/ConfigStore.h"
#include "gtk/app/TextCodec.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// "背景\登录.png" in CP936, as config.xml gives it.
const char kLoginBg[] = "\xB1\xB3\xBE\xB0\\\xB5\xC7\xC2\xBC.png";

// Runs inside the copied program only.
TEST(LoginBackground, FoundBesideTheExecutable) {
    const char* want = std::getenv("GS_WANT_LOGIN_BG");
    if (!want) GTEST_SKIP() << "run by FoundFromAChineseFolder";
    ConfigStore store;
    store.Set("login_bg", kLoginBg);
    const std::string local = gsgtk::TextCodec::LocalPath(store.LoginBackgroundPath());
    EXPECT_EQ(local, want);
    EXPECT_TRUE(fs::is_regular_file(local)) << local;
}

TEST(LoginBackground, FoundFromAChineseFolder) {
    if (std::getenv("GS_WANT_LOGIN_BG")) GTEST_SKIP();
    char pattern[] = "/tmp/gs-bg-XXXXXX";
    const fs::path root = ::mkdtemp(pattern);
    const fs::path bin = root / "游戏 安装" / "程序";
    const fs::path work = root / "工作";
    fs::create_directories(bin / "data" / "背景");
    fs::create_directories(work);
    const fs::path image = bin / "data" / "背景" / "登录.png";
    std::ofstream(image) << "png";
    const fs::path exe = bin / "config_reader_tests";
    fs::copy_file("/proc/self/exe", exe);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::chdir(work.c_str()) != 0) ::_exit(3);
        ::setenv("GS_WANT_LOGIN_BG", image.c_str(), 1);
        ::execl(exe.c_str(), exe.c_str(), "--gtest_filter=LoginBackground.FoundBesideTheExecutable", nullptr);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
