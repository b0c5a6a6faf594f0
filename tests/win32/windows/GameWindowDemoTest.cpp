// The game window on the demo installation, read by the shell's own configuration reader
// from the installation folder: the band as a player sees it, then the close question.
#include "win32/app/CoreEvents.h"
#include "GameWindowFixture.h"

#include "core/windows/GameTexts.h"
#include "resource.h"

using namespace gametest;

namespace {

// Runs from tests/win32; the demo is two folders up.
class DemoInstallation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(::GetCurrentDirectoryA(MAX_PATH, m_saved), 0u);
        ASSERT_TRUE(::SetCurrentDirectoryA("..\\..\\demo\\install")) << "no demo installation";
        ConfigStore::Instance()->Clear();
        ConfigStore::Instance()->Load();
    }
    void TearDown() override {
        ConfigStore::Instance()->Clear();
        ::SetCurrentDirectoryA(m_saved);
    }

private:
    char m_saved[MAX_PATH] = {};
};

// The pixel at (x, y) of a bitmap file.
COLORREF FilePixel(const std::string& path, int x, int y) {
    HBITMAP bmp = static_cast<HBITMAP>(
        ::LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!bmp) return CLR_INVALID;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(bmp);
    return c;
}

}  // namespace

TEST_F(DemoInstallation, TheBandShowsEveryVisibleButtonFromItsSkin) {
    ConfigStore& config = *ConfigStore::Instance();
    ASSERT_FALSE(config.Get("game_bg").empty()) << "config.xml did not load";
    // Keep the pointer off the band, so every button shows its resting face.
    ::SetCursorPos(640, 700);
    TestGameDlg dlg;
    const INT_PTR r = RunModal(dlg, [&](HWND wnd) {
        TestGameDlg::OnGui(wnd, [&] {
            ::RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        });
        RECT client{};
        ::GetClientRect(wnd, &client);
        HDC dc = ::GetDC(wnd);
        for (const DemoButton& b : kDemoButtons) {
            SCOPED_TRACE(b.stem);
            HWND button = ::GetDlgItem(wnd, corewin::ControlIdOf(b.button));
            const RECT want{client.right - b.posx, 4, client.right - b.posx + 22, 26};
            EXPECT_TRUE(SameRect(ChildRect(button), want)) << Show(ChildRect(button));
            if (b.button == gs::GameButton::Pay || b.button == gs::GameButton::Web) {
                EXPECT_FALSE(::IsWindowVisible(button));
                continue;
            }
            const std::string face = "data\\" + config.Get(gs::ButtonKey(b.button, "normal"));
            const COLORREF image = FilePixel(face, 11, 11);
            ASSERT_NE(image, CLR_INVALID) << face;
            EXPECT_EQ(::GetPixel(dc, want.left + 11, want.top + 11), image);
        }
        // The corner image at the band's left end.
        EXPECT_EQ(::GetPixel(dc, 40, 15), FilePixel("data\\" + config.Get("game_gamepic_normal"), 40, 15));
        ::ReleaseDC(wnd, dc);

        std::string title;
        TestGameDlg::OnGui(wnd, [&] { title = dlg.Title().GetLabelText(); });
        EXPECT_EQ(title, config.Get("game_title"));

        // The player closes the game: the configured question, then the end.
        ::PostMessageA(wnd, WM_COMMAND, MAKEWPARAM(IDC_GAME_CLOSE, BN_CLICKED), 0);
        const Box box = AnswerBox(gs::kPromptCaption, IDOK);
        EXPECT_EQ(box.text, config.Get("game_closebtn_callbacktips"));
        EXPECT_TRUE(WaitFor([&] { return !::IsWindow(wnd); }));
    });
    EXPECT_EQ(r, IDCANCEL);
}
