// The game window's skin and layout on a real window: the work area filled, every button
// placed from the right edge at each client size, the title and picture places, the painted
// background and corner, the window mode, and missing images.
#include "win32/app/CoreEvents.h"
#include "GameWindowFixture.h"

#include "../support/GifWriter.h"
#include "resource.h"

#include <algorithm>

using namespace gametest;

namespace {

// Every button where the demo keys put it for the current client width.
void ExpectButtonsLaidOut(TestGameDlg& dlg, HWND wnd) {
    RECT client{};
    ::GetClientRect(wnd, &client);
    for (const DemoButton& b : kDemoButtons) {
        SCOPED_TRACE(b.stem);
        HWND button = ::GetDlgItem(wnd, corewin::ControlIdOf(b.button));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(dlg.Button(b.button).m_hWnd, button);
        const RECT want{client.right - b.posx, 4, client.right - b.posx + 22, 26};
        const RECT got = ChildRect(button);
        EXPECT_TRUE(SameRect(got, want)) << "client width " << client.right << ": " << Show(got) << " want "
                                         << Show(want);
        const bool hidden = b.button == gs::GameButton::Pay || b.button == gs::GameButton::Web;
        EXPECT_EQ(::IsWindowVisible(button) == FALSE, hidden);
    }
    // The game page below the band, once its control exists.
    HWND host = ::GetDlgItem(wnd, IDC_GAME_BROWSER);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host, dlg.m_browser.m_hWnd);
    const RECT got = ChildRect(host);
    EXPECT_TRUE(SameRect(got, RECT{0, 31, client.right, client.bottom})) << Show(got);
}

COLORREF PixelAt(HWND wnd, int x, int y) {
    HDC dc = ::GetDC(wnd);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(wnd, dc);
    return c;
}

}  // namespace

TEST(GameWindowLayout, FillsTheWorkAreaAndLaysOutButtonsAtEverySize) {
    SkinFolder folder;
    SetDemoConfig();
    ConfigStore::Instance()->Set("game_gamepic_posx", "5");
    ConfigStore::Instance()->Set("game_gamepic_posy", "1");
    TestGameDlg dlg;
    const INT_PTR r = RunModal(dlg, [&](HWND wnd) {
        // Initial mode: the work area.
        EXPECT_TRUE(SameRect(WindowRect(wnd), WorkArea())) << Show(WindowRect(wnd)) << " vs " << Show(WorkArea());
        ExpectButtonsLaidOut(dlg, wnd);

        // Two more client sizes through the platform's own move.
        for (const SIZE size : {SIZE{700, 500}, SIZE{1013, 377}}) {
            ::SetWindowPos(wnd, nullptr, 20, 30, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
            RECT client{};
            ::GetClientRect(wnd, &client);
            EXPECT_EQ(client.right, size.cx);
            ExpectButtonsLaidOut(dlg, wnd);
        }

        // Placed once at initialisation and never moved by a size change.
        const RECT title = ChildRect(::GetDlgItem(wnd, IDC_GAME_TITLE));
        EXPECT_TRUE(SameRect(title, RECT{90, 7, 160, 25})) << Show(title);
        HWND picture = ::GetDlgItem(wnd, IDC_GAME_PICTURE);
        // Placed at the configured point; loading the 81 x 30 corner gives it the picture's size.
        EXPECT_TRUE(SameRect(ChildRect(picture), RECT{5, 1, 86, 31})) << Show(ChildRect(picture));
        EXPECT_FALSE(::IsWindowVisible(picture));
        EXPECT_TRUE(::GetWindowLongA(::GetDlgItem(wnd, IDC_GAME_TITLE), GWL_EXSTYLE) & WS_EX_TRANSPARENT);

        // Every button skinned, with its tip except the tray button's (that text is the icon's).
        TestGameDlg::OnGui(wnd, [&] {
            for (const DemoButton& b : kDemoButtons) {
                SCOPED_TRACE(b.stem);
                CxSkinButton& button = dlg.Button(b.button);
                EXPECT_EQ(button.GetStyle() & 0x0F, static_cast<DWORD>(BS_OWNERDRAW));
                if (b.button == gs::GameButton::Tray) {
                    EXPECT_EQ(button.TipText(), "");
                } else {
                    EXPECT_EQ(button.TipText(), std::string(b.stem) + " tip");
                }
                // Tip windows come with the pointer, not with the window.
                EXPECT_EQ(button.Tip().m_hWnd, nullptr);
            }
            EXPECT_EQ(dlg.Title().GetLabelText(), "Demo game");
            EXPECT_TRUE(dlg.Title().IsTransparent());
        });
    });
    EXPECT_EQ(r, IDCANCEL);
}

TEST(GameWindowLayout, PaintsTheBackgroundStretchedAndTheCornerImage) {
    SkinFolder folder;
    SetDemoConfig();
    TestGameDlg dlg;
    RunModal(dlg, [&](HWND wnd) {
        TestGameDlg::OnGui(wnd, [&] {
            ::RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        });
        RECT client{};
        ::GetClientRect(wnd, &client);
        // Corner image over (0, 0, 81, 30); the 8 x 8 background stretched over the rest.
        EXPECT_EQ(PixelAt(wnd, 2, 2), RGB(kCorner.r, kCorner.g, kCorner.b));
        EXPECT_EQ(PixelAt(wnd, 80, 29), RGB(kCorner.r, kCorner.g, kCorner.b));
        EXPECT_EQ(PixelAt(wnd, 82, 2), RGB(kBackground.r, kBackground.g, kBackground.b));
        EXPECT_EQ(PixelAt(wnd, client.right / 2, 28), RGB(kBackground.r, kBackground.g, kBackground.b));
        EXPECT_EQ(PixelAt(wnd, client.right - 1, 1), RGB(kBackground.r, kBackground.g, kBackground.b));

        // The title: text in the configured colour straight over the painted background;
        // every other pixel there is a blend of the two (anti-aliased edges).
        const COLORREF yellow = RGB(255, 255, 0), back = RGB(kBackground.r, kBackground.g, kBackground.b);
        const auto between = [](int v, int a, int b) { return v >= std::min(a, b) - 2 && v <= std::max(a, b) + 2; };
        int text = 0, background = 0, blend = 0, foreign = 0;
        HDC dc = ::GetDC(wnd);
        for (int y = 7; y < 25; ++y) {
            for (int x = 90; x < 160; ++x) {
                const COLORREF c = ::GetPixel(dc, x, y);
                if (c == yellow) ++text;
                else if (c == back) ++background;
                else if (between(GetRValue(c), 255, kBackground.r) && between(GetGValue(c), 255, kBackground.g) &&
                         between(GetBValue(c), 0, kBackground.b))
                    ++blend;
                else ++foreign;
            }
        }
        ::ReleaseDC(wnd, dc);
        EXPECT_GT(text + blend, 40);
        EXPECT_GT(background, 70 * 18 / 2);
        EXPECT_EQ(foreign, 0);
    });
}

TEST(GameWindowLayout, WindowModeCentresA1000By800WindowFromTheScreenOrigin) {
    SkinFolder folder;
    SetDemoConfig();
    RECT saved_work = WorkArea();
    struct Case {
        const char* name;
        RECT work;
        RECT want;  // in window mode
    };
    const Case cases[] = {
        {"screen-wide work area", saved_work,
         RECT{((saved_work.right - saved_work.left) - 1000) / 2, ((saved_work.bottom - saved_work.top) - 800) / 2,
              ((saved_work.right - saved_work.left) - 1000) / 2 + 1000,
              ((saved_work.bottom - saved_work.top) - 800) / 2 + 800}},
        // A task bar on the left does not shift the window: x counts from the screen's edge.
        {"task bar on the left", RECT{100, 0, 1280, 1000}, RECT{90, 100, 1090, 900}},
        // Smaller than the window: it hangs over the top-left edges and still works.
        {"work area smaller than the window", RECT{0, 0, 800, 600}, RECT{-100, -100, 900, 700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT work = c.work;
        ::SystemParametersInfoA(SPI_SETWORKAREA, 0, &work, 0);
        if (!SameRect(WorkArea(), c.work)) {
            ADD_FAILURE() << "the work area could not be set to " << Show(c.work);
            continue;
        }
        TestGameDlg dlg;
        RunModal(dlg, [&](HWND wnd) {
            EXPECT_TRUE(SameRect(WindowRect(wnd), c.work)) << Show(WindowRect(wnd));
            ::SendMessageA(wnd, WM_COMMAND, MAKEWPARAM(IDC_GAME_WINDOW, BN_CLICKED), 0);
            EXPECT_TRUE(SameRect(WindowRect(wnd), c.want)) << Show(WindowRect(wnd)) << " want " << Show(c.want);
            ExpectButtonsLaidOut(dlg, wnd);
            // A double-click on the band toggles back.
            ::SendMessageA(wnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(400, 10));
            EXPECT_TRUE(SameRect(WindowRect(wnd), c.work)) << Show(WindowRect(wnd));
            ExpectButtonsLaidOut(dlg, wnd);
        });
    }
    ::SystemParametersInfoA(SPI_SETWORKAREA, 0, &saved_work, 0);
}

TEST(GameWindowLayout, MissingImagesAndKeysKeepTheWindowWorking) {
    SkinFolder folder;
    SetDemoConfig();
    ConfigStore& c = *ConfigStore::Instance();
    c.Set("game_bg", "no-such.bmp");
    c.Set("game_gamepic_normal", "");
    c.Set("game_closebtn_normal", "missing_close.bmp");
    ::DeleteFileA("data\\win_o.bmp");
    // The refresh button has no layout keys at all: it lands at x = cx, 0 x 0.
    for (const char* k : {"posx", "posy", "width", "height"}) c.Set(gs::ButtonKey(gs::GameButton::Refresh, k), "");
    c.Set(gs::ButtonKey(gs::GameButton::Forum, "posx"), "212px");
    TestGameDlg dlg;
    const INT_PTR r = RunModal(dlg, [&](HWND wnd) {
        RECT client{};
        ::GetClientRect(wnd, &client);
        const RECT refresh = ChildRect(::GetDlgItem(wnd, IDC_GAME_REFRESH));
        EXPECT_TRUE(SameRect(refresh, RECT{client.right, 0, client.right, 0})) << Show(refresh);
        const RECT forum = ChildRect(::GetDlgItem(wnd, IDC_GAME_FORUM));
        EXPECT_EQ(forum.left, client.right - 212);
        const RECT close = ChildRect(::GetDlgItem(wnd, IDC_GAME_CLOSE));
        EXPECT_TRUE(SameRect(close, RECT{client.right - 30, 4, client.right - 8, 26})) << Show(close);
        TestGameDlg::OnGui(wnd, [&] {
            ::RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        });
        // Without a background image the band is a plain colour, not left over pixels.
        EXPECT_EQ(PixelAt(wnd, client.right / 2, 28), ::GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(PixelAt(wnd, 2, 2), ::GetSysColor(COLOR_BTNFACE));
        // Its buttons still work.
        ::SendMessageA(wnd, WM_COMMAND, MAKEWPARAM(IDC_GAME_WINDOW, BN_CLICKED), 0);
        EXPECT_EQ(WindowRect(wnd).right - WindowRect(wnd).left, 1000);
    });
    EXPECT_EQ(r, IDCANCEL);
}

TEST(GameWindowLayout, CornerPictureIsLoadedHiddenAndAnAnimationEndsWithTheWindow) {
    SkinFolder folder;
    SetDemoConfig();
    {
        // The demo's still corner image: decoded, drawn once, no thread.
        TestGameDlg dlg;
        RunModal(dlg, [&](HWND wnd) {
            TestGameDlg::OnGui(wnd, [&] {
                EXPECT_EQ(dlg.Picture().PictureSize().cx, 81);
                EXPECT_EQ(dlg.Picture().PictureSize().cy, 30);
                EXPECT_FALSE(dlg.Picture().IsPlaying());
                EXPECT_FALSE(dlg.Picture().IsWindowVisible());
            });
        });
    }

    // An animated corner: one thread, kept through every layout pass, gone with the window.
    gstest::GifFrameSpec red{0, 0, 80, 31, {1}, 2, 1, -1, true};
    gstest::GifFrameSpec blue{0, 0, 80, 31, {2}, 2, 1, -1, true};
    const auto gif = gstest::GifWriter(80, 31, {0x000000, 0xFF0000, 0x0000FF}).Loop().Frame(red).Frame(blue).Finish();
    std::ofstream("data\\anim.gif", std::ios::binary)
        .write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
    ConfigStore::Instance()->Set("game_gamepic_normal", "anim.gif");
    TestGameDlg dlg;
    DWORD thread_id = 0;
    RunModal(dlg, [&](HWND wnd) {
        TestGameDlg::OnGui(wnd, [&] {
            EXPECT_EQ(dlg.Picture().FrameCount(), 2u);
            thread_id = dlg.Picture().AnimationThreadId();
        });
        EXPECT_NE(thread_id, 0u);
        for (const SIZE size : {SIZE{700, 500}, SIZE{900, 600}}) {
            ::SetWindowPos(wnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
            DWORD now = 0;
            TestGameDlg::OnGui(wnd, [&] { now = dlg.Picture().AnimationThreadId(); });
            EXPECT_EQ(now, thread_id);
        }
        ::PostMessageA(wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        WaitFor([&] { return !::IsWindow(wnd); });
    });
    EXPECT_FALSE(dlg.Picture().IsPlaying());
    HANDLE thread = ::OpenThread(SYNCHRONIZE, FALSE, thread_id);
    if (thread) {
        // Only a handle some other code still holds could keep it; it must have ended.
        EXPECT_EQ(::WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
        ::CloseHandle(thread);
    }
}

// Made ahead of its opening (while the player is at the login page), the window builds its
// band hidden over the work area and leaves the page, the hot key and the corner's animation
// for DoModal, which opens the very same window as if it had made it then.
TEST(GameWindowLayout, AWindowMadeAheadOpensAsOneMadeByDoModal) {
    SkinFolder folder;
    SetDemoConfig();
    gstest::GifFrameSpec red{0, 0, 80, 31, {1}, 2, 1, -1, true};
    gstest::GifFrameSpec blue{0, 0, 80, 31, {2}, 2, 1, -1, true};
    const auto gif = gstest::GifWriter(80, 31, {0x000000, 0xFF0000, 0x0000FF}).Loop().Frame(red).Frame(blue).Finish();
    std::ofstream("data\\anim.gif", std::ios::binary)
        .write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
    ConfigStore::Instance()->Set("game_gamepic_normal", "anim.gif");
    AfxEnableControlContainer();
    struct Case {
        const char* name;
        bool moved_before_opening;  // as when the work area changed meanwhile
    };
    for (const Case& c : {Case{"left in its place", false}, Case{"moved before it opens", true}}) {
        SCOPED_TRACE(c.name);
        TestGameDlg dlg;
        ASSERT_TRUE(dlg.CreateAhead());
        const HWND made = dlg.m_hWnd;
        EXPECT_FALSE(::IsWindowVisible(made));
        EXPECT_TRUE(SameRect(WindowRect(made), WorkArea())) << Show(WindowRect(made));
        RECT client{};
        ::GetClientRect(made, &client);
        for (const DemoButton& b : kDemoButtons) {
            SCOPED_TRACE(b.stem);
            const RECT want{client.right - b.posx, 4, client.right - b.posx + 22, 26};
            EXPECT_TRUE(SameRect(ChildRect(dlg.Button(b.button).m_hWnd), want));
        }
        EXPECT_EQ(dlg.Title().GetLabelText(), "Demo game");
        EXPECT_EQ(dlg.Picture().FrameCount(), 2u);
        // Nothing the player could notice before the window opens.
        EXPECT_FALSE(dlg.Picture().IsPlaying());
        EXPECT_EQ(dlg.m_browser.Control(), nullptr);
        EXPECT_TRUE(HotKeyIsFree());
        if (c.moved_before_opening) {
            ::SetWindowPos(made, nullptr, 40, 50, 700, 500, SWP_NOZORDER | SWP_NOACTIVATE);
            EXPECT_FALSE(dlg.Picture().IsPlaying());
        }

        const INT_PTR r = RunModal(dlg, [&](HWND wnd) {
            EXPECT_EQ(wnd, made);
            EXPECT_TRUE(SameRect(WindowRect(wnd), WorkArea())) << Show(WindowRect(wnd));
            ExpectButtonsLaidOut(dlg, wnd);
            EXPECT_FALSE(HotKeyIsFree());
            bool playing = false;
            TestGameDlg::OnGui(wnd, [&] { playing = dlg.Picture().IsPlaying(); });
            EXPECT_TRUE(playing);
        });
        EXPECT_EQ(r, IDCANCEL);
        EXPECT_TRUE(HotKeyIsFree());
    }
}

// Made ahead and never opened (the player left at the login page), it goes with its object
// and leaves nothing behind: no quit for the loops, no hot key.
TEST(GameWindowLayout, AWindowMadeAheadAndNeverOpenedLeavesNothing) {
    SkinFolder folder;
    SetDemoConfig();
    HWND made = nullptr;
    {
        TestGameDlg dlg;
        ASSERT_TRUE(dlg.CreateAhead());
        made = dlg.m_hWnd;
    }
    EXPECT_FALSE(::IsWindow(made));
    EXPECT_EQ(TakeQuit(), -1);
    EXPECT_TRUE(HotKeyIsFree());
}

namespace {

// A game window that is sized before its initialisation, as a system may do while the window
// is made: the size change must move nothing that is not set up yet.
class EarlySizedGameDlg : public TestGameDlg {
public:
    std::vector<RECT> before, after;

protected:
    BOOL OnInitDialog() override {
        for (const DemoButton& b : kDemoButtons)
            before.push_back(ChildRect(::GetDlgItem(m_hWnd, corewin::ControlIdOf(b.button))));
        before.push_back(ChildRect(::GetDlgItem(m_hWnd, IDC_GAME_TITLE)));
        SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(517, 301));
        for (const DemoButton& b : kDemoButtons)
            after.push_back(ChildRect(::GetDlgItem(m_hWnd, corewin::ControlIdOf(b.button))));
        after.push_back(ChildRect(::GetDlgItem(m_hWnd, IDC_GAME_TITLE)));
        return TestGameDlg::OnInitDialog();
    }
};

}  // namespace

TEST(GameWindowLayout, ASizeChangeBeforeInitialisationMovesNothing) {
    SkinFolder folder;
    SetDemoConfig();
    EarlySizedGameDlg dlg;
    const INT_PTR r = RunModal(dlg, [&](HWND wnd) {
        ASSERT_EQ(dlg.before.size(), std::size(kDemoButtons) + 1);
        ASSERT_EQ(dlg.after.size(), dlg.before.size());
        for (size_t i = 0; i < dlg.before.size(); ++i)
            EXPECT_TRUE(SameRect(dlg.after[i], dlg.before[i]))
                << i << ": " << Show(dlg.after[i]) << " was " << Show(dlg.before[i]);
        // Once initialised, the window lays itself out as always.
        ExpectButtonsLaidOut(dlg, wnd);
    });
    EXPECT_EQ(r, IDCANCEL);
}

namespace {

// A game window that records the icon-background erases its paints ask for.
class IconEraseGameDlg : public TestGameDlg {
public:
    std::atomic<int> icon_erases{0};
    std::atomic<HWND> erase_dc_window{nullptr};

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_ICONERASEBKGND) {
            ++icon_erases;
            erase_dc_window = ::WindowFromDC(reinterpret_cast<HDC>(wp));
        }
        return TestGameDlg::WindowProc(msg, wp, lp);
    }
};

}  // namespace

// Minimised, the window paints its icon over the icon background instead of its skin. Wine
// gives a minimised window no client area and so never shows that paint: what can be seen
// is which paint runs, by the icon-background erase it asks for with its own paint DC.
TEST(GameWindowLayout, AMinimisedWindowPaintsItsIconNotItsSkin) {
    SkinFolder folder;
    SetDemoConfig();
    IconEraseGameDlg dlg;
    RunModal(dlg, [&](HWND wnd) {
        TestGameDlg::OnGui(wnd, [&] { ::SendMessageA(wnd, WM_PAINT, 0, 0); });
        EXPECT_EQ(dlg.icon_erases, 0) << "a normal window's paint asked for the icon background";

        TestGameDlg::OnGui(wnd, [&] { ::ShowWindow(wnd, SW_MINIMIZE); });
        ASSERT_TRUE(WaitFor([&] { return ::IsIconic(wnd) != FALSE; }));
        TestGameDlg::OnGui(wnd, [&] {
            ::InvalidateRect(wnd, nullptr, TRUE);
            ::SendMessageA(wnd, WM_PAINT, 0, 0);
        });
        EXPECT_GE(dlg.icon_erases, 1);
        EXPECT_EQ(dlg.erase_dc_window.load(), wnd);
        TestGameDlg::OnGui(wnd, [&] { ::ShowWindow(wnd, SW_RESTORE); });
    });
}
