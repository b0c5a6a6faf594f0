// gameshell.exe as a player starts it: in an installation folder with its config.xml, the
// program beside it. The test finds its windows, drives them like the user or the system
// would, answers its message box and checks how the process ends.
#include "win32/Win32.h"

#include "../support/ChildProcess.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

namespace {

using namespace uitest;

const char kCloseQuestion[] =
    "\xB4\xCB\xB2\xD9\xD7\xF7\xBD\xAB\xCD\xCB\xB3\xF6\xD3\xCE\xCF\xB7\x20\xA3\xAC\xCA\xC7\xB7\xF1\xBC\xCC\xD0\xF8\xA3"
    "\xBF";
const char kPromptCaption[] = "\xCC\xE1\xCA\xBE";

// Width and height from a PNG's header.
SIZE PngSize(const std::string& path) {
    unsigned char b[24] = {};
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {0, 0};
    const size_t n = std::fread(b, 1, sizeof b, f);
    std::fclose(f);
    if (n != sizeof b) return {0, 0};
    auto be = [&](int at) {
        return static_cast<LONG>((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]);
    };
    return {be(16), be(20)};
}

// A login_ number of the demo configuration (gb2312, one key per line; numbers are ASCII).
int DemoNumber(const std::string& key) {
    std::ifstream in(std::string(GS_SOURCE_DIR) + "/demo/install/config.xml");
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find("<" + key + ">");
        if (at != std::string::npos) return std::atoi(line.c_str() + at + key.size() + 2);
    }
    return -1;
}

RECT RectOf(HWND h) {
    RECT r{};
    ::GetWindowRect(h, &r);
    return r;
}

class GameshellExeTest : public ::testing::Test {
protected:
    void SetUp() override {
        install = dir.File("install");
        ASSERT_TRUE(CopyTree(std::string(GS_SOURCE_DIR) + "\\demo\\install", install)) << "no demo installation";
        CopyTree(std::string(GS_SOURCE_DIR) + "\\demo\\server", dir.File("server"));
        exe = install + "\\gameshell.exe";
        ASSERT_TRUE(::CopyFileA((ModuleFolder() + "\\..\\..\\gameshell.exe").c_str(), exe.c_str(), FALSE));
        MouseMoveTo(2, 2);
    }
    // The controls window: the one holding the two buttons of template 129.
    HWND WaitLogin() {
        return child.WaitWindow([](HWND h) {
            return ::GetDlgItem(h, IDC_LOGIN_CLOSE) && ::GetDlgItem(h, IDC_LOGIN_MINIMIZE) &&
                   ::GetWindow(h, GW_OWNER) != nullptr;
        });
    }
    HWND WaitCloseQuestion() {
        return child.WaitWindow([](HWND h) { return ClassOf(h) == "#32770" && WindowText(h) == kPromptCaption; });
    }
    // Clicks the close button the way the button itself reports a click.
    void ClickClose(HWND login) {
        ::PostMessageA(login, WM_COMMAND, MAKEWPARAM(IDC_LOGIN_CLOSE, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(login, IDC_LOGIN_CLOSE)));
    }

    TempDir dir;
    std::string install;
    std::string exe;
    ChildProcess child;
};

TEST_F(GameshellExeTest, StartsWithTheStoreLoadedAndEndsWithZeroWhenTheCloseQuestionIsAnsweredOk) {
    ASSERT_TRUE(child.Start(exe, install));
    HWND login = WaitLogin();
    ASSERT_NE(login, nullptr);
    HWND background = ::GetWindow(login, GW_OWNER);

    // The configuration reached the windows: the background has the image's size, the
    // controls window lies on it, the close button sits where the keys put it.
    PumpUntil([&] { return ::IsWindowVisible(background) != FALSE; });
    const SIZE image = PngSize(install + "\\data\\login_bg.png");
    ASSERT_GT(image.cx, 0);
    const RECT b = RectOf(background);
    EXPECT_EQ(b.right - b.left, image.cx);
    EXPECT_EQ(b.bottom - b.top, image.cy);
    const RECT c = RectOf(login);
    EXPECT_EQ(c.left, b.left);
    EXPECT_EQ(c.top, b.top);
    EXPECT_EQ(c.right, b.right);
    const RECT close = RectOf(::GetDlgItem(login, IDC_LOGIN_CLOSE));
    EXPECT_EQ(close.left - c.left, DemoNumber("login_closebtn_posx"));
    EXPECT_EQ(close.top - c.top, DemoNumber("login_closebtn_posy"));
    EXPECT_EQ(close.right - close.left, DemoNumber("login_closebtn_width"));

    ClickClose(login);
    HWND box = WaitCloseQuestion();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(WindowText(::GetDlgItem(box, 0xFFFF)), kCloseQuestion);
    EXPECT_NE(::GetDlgItem(box, IDOK), nullptr);
    EXPECT_NE(::GetDlgItem(box, IDCANCEL), nullptr);
    ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(box, IDOK)));
    EXPECT_EQ(child.WaitExit(), 0);
}

TEST_F(GameshellExeTest, CancelKeepsItRunningAndItsOwnCloseRequestsChangeNothing) {
    ASSERT_TRUE(child.Start(exe, install));
    HWND login = WaitLogin();
    ASSERT_NE(login, nullptr);
    HWND background = ::GetWindow(login, GW_OWNER);
    // The pair's loop shows the background once it is idle: shown before anything can hide it.
    ASSERT_TRUE(Await("the background shown", [&] { return ::IsWindowVisible(background) != FALSE; }));

    ClickClose(login);
    HWND box = WaitCloseQuestion();
    ASSERT_NE(box, nullptr);
    ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(box, IDCANCEL)));
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(box); }));

    // Close requests, Enter and Esc that reach the controls window never end it.
    ::PostMessageA(login, WM_CLOSE, 0, 0);
    ::PostMessageA(login, WM_COMMAND, IDOK, 0);
    ::PostMessageA(login, WM_COMMAND, IDCANCEL, 0);
    // Nothing of another process shows when it has taken what was posted to it, so for a
    // second nothing may end or hide: that second of watching is itself the check.
    EXPECT_TRUE(NeverWithin(
        [&] { return !child.Running() || !::IsWindowVisible(login) || !::IsWindowVisible(background); }, 1000))
        << "a close request ended or hid it";
    EXPECT_TRUE(child.Running());
    EXPECT_TRUE(::IsWindowVisible(login));
    EXPECT_TRUE(::IsWindowVisible(background));

    // A close request to the background window (the task bar's) ends the loop normally.
    ::PostMessageA(background, WM_CLOSE, 0, 0);
    EXPECT_EQ(child.WaitExit(), 0);
}

TEST_F(GameshellExeTest, WithoutConfigItStillRunsAndEndsNormally) {
    ASSERT_TRUE(::DeleteFileA((install + "\\config.xml").c_str()));
    ASSERT_TRUE(child.Start(exe, install));
    HWND login = WaitLogin();
    ASSERT_NE(login, nullptr);
    HWND background = ::GetWindow(login, GW_OWNER);
    // Every value empty: no image, so the pair keeps the template's size; zero-sized buttons.
    const RECT c = RectOf(login);
    EXPECT_GT(c.right - c.left, 600);
    const RECT close = RectOf(::GetDlgItem(login, IDC_LOGIN_CLOSE));
    EXPECT_EQ(close.right - close.left, 0);
    ::PostMessageA(background, WM_CLOSE, 0, 0);
    EXPECT_EQ(child.WaitExit(), 0);
}

}  // namespace
