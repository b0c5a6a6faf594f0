/*
 * Tests the game window's layout rules: the per-button table of config keys and flags, the two
 * button orders, placing skinned buttons against the client area's right edge, reading GameSkin
 * and LoginSkin from a ConfigStore, the images loaded at start-up, and fixed geometry for the
 * browser, the window-mode target, the top-left hit zone and the minimised icon. A GameSkin's
 * buttons are indexed by casting a GameButton to size_t. LayoutButtons returns one placement per
 * button in kLayoutOrder.
 */
#include "core/windows/GameLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "core/app/ConfigStore.h"

using namespace gs;

TEST(GameButtons, TablesAndKeys) {
    struct Row {
        GameButton button;
        const char* prefix;
    };
    const Row rows[] = {
        {GameButton::Close, "game_closebtn_"},   {GameButton::Cache, "game_cachebtn_"},
        {GameButton::Tray, "game_traybtn_"},     {GameButton::Window, "game_winbtn_"},
        {GameButton::Minimise, "game_minibtn_"}, {GameButton::Pay, "game_paybtn_"},
        {GameButton::Web, "game_webbtn_"},       {GameButton::Service, "game_servicebtn_"},
        {GameButton::Forum, "game_forumbtn_"},   {GameButton::Refresh, "game_refreshbtn_"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.prefix);
        EXPECT_STREQ(InfoOf(r.button).key_prefix, r.prefix);
        // Every button has a tip except Tray, and only Pay and Web start hidden.
        EXPECT_EQ(InfoOf(r.button).has_tip, r.button != GameButton::Tray);
        EXPECT_EQ(InfoOf(r.button).hidden, r.button == GameButton::Pay || r.button == GameButton::Web);
    }
    EXPECT_STREQ(InfoOf(GameButton::Forum).url_key, "game_forumbtn_url");
    EXPECT_EQ(InfoOf(GameButton::Close).url_key, nullptr);
    EXPECT_EQ(ButtonKey(GameButton::Window, "posx"), "game_winbtn_posx");

    const std::array<GameButton, 10> layout = {
        GameButton::Close,   GameButton::Window,  GameButton::Minimise, GameButton::Tray, GameButton::Cache,
        GameButton::Refresh, GameButton::Service, GameButton::Forum,    GameButton::Web,  GameButton::Pay};
    const std::array<GameButton, 10> init = {
        GameButton::Refresh, GameButton::Cache, GameButton::Close, GameButton::Window, GameButton::Minimise,
        GameButton::Tray,    GameButton::Pay,   GameButton::Web,   GameButton::Forum,  GameButton::Service};
    // Layout and initialisation walk the same ten buttons in different orders.
    EXPECT_EQ(kLayoutOrder, layout);
    EXPECT_EQ(kInitOrder, init);
}

Box BoxOf(const std::array<ButtonPlacement, 10>& all, GameButton b) {
    for (const auto& p : all) {
        if (p.button == b) return p.box;
    }
    // ADD_FAILURE is used rather than an assertion so the caller keeps checking the other buttons
    // and widths.
    ADD_FAILURE() << "button missing";
    return {};
}

TEST(GameLayout, ButtonsAnchoredToTheRightEdge) {
    GameSkin skin;
    auto place = [&skin](GameButton b, Box box) { skin.buttons[static_cast<size_t>(b)].box = box; };
    place(GameButton::Close, {30, 2, 25, 20});
    place(GameButton::Window, {60, 2, 25, 20});
    // A configured x is a distance back from the right edge, so at cx 1024 Close's posx of 30
    // lands at 994 and a posx of 2000 lands left of the client area.
    place(GameButton::Cache, {2000, -5, 25, 20});  // left of the client area
    // cx - INT_MIN overflows for every cx tried, and the expected x is INT_MAX, a saturated
    // result.
    place(GameButton::Refresh, {INT_MIN, 0, 1, 1});

    for (int cx : {1024, 0, 1}) {
        SCOPED_TRACE(cx);
        const auto all = LayoutButtons(cx, skin);
        for (size_t k = 0; k < 10; ++k) EXPECT_EQ(all[k].button, kLayoutOrder[k]);
        EXPECT_EQ(BoxOf(all, GameButton::Close), (Box{cx - 30, 2, 25, 20}));
        EXPECT_EQ(BoxOf(all, GameButton::Window), (Box{cx - 60, 2, 25, 20}));
        EXPECT_EQ(BoxOf(all, GameButton::Cache), (Box{cx - 2000, -5, 25, 20}));
        EXPECT_EQ(BoxOf(all, GameButton::Refresh), (Box{INT_MAX, 0, 1, 1}));  // saturates
        // Buttons without a configured box land on the right edge with no size.
        EXPECT_EQ(BoxOf(all, GameButton::Pay), (Box{cx, 0, 0, 0}));
    }
}

// The store is read the way atoi reads numbers, absent keys are empty (and stay in the
// store, as every other read leaves them), colours keep their low byte.
TEST(GameLayout, SkinReadFromTheStore) {
    ConfigStore config;
    auto place = [&config](GameButton b, const char* x, const char* y, const char* w, const char* h) {
        config.Set(ButtonKey(b, "posx"), x);
        config.Set(ButtonKey(b, "posy"), y);
        config.Set(ButtonKey(b, "width"), w);
        config.Set(ButtonKey(b, "height"), h);
    };
    place(GameButton::Close, "30", "2", "25", "20");
    // The atoi-style read skips the leading space, so 60 anchors at 1024 - 60 = 964.
    place(GameButton::Window, " 60", "2", "25", "20");
    place(GameButton::Minimise, "12px", "3", "25", "20");  // digits up to the first other byte
    place(GameButton::Tray, "px12", "4", "25", "20");      // no leading digits: 0
    // The lowest int parses exactly and then saturates when taken from 1024, as in the previous
    // test.
    place(GameButton::Refresh, "-2147483648", "0", "1", "1");
    config.Set("game_title_posx", "90");
    config.Set("game_title_posy", "6");
    config.Set("game_gamepic_posx", "3");
    // Colours keep only their low byte: 300 becomes 44 and -1 becomes 255.
    config.Set("game_title_r", "300");
    config.Set("game_title_g", "-1");
    config.Set("game_title_b", "17");
    config.Set("game_forumbtn_url", "http://forum.example/");
    config.Set("game_traybtn_tips", "tip");

    const GameSkin skin = ReadGameSkin(config);
    const auto all = LayoutButtons(1024, skin);
    EXPECT_EQ(BoxOf(all, GameButton::Close), (Box{994, 2, 25, 20}));
    EXPECT_EQ(BoxOf(all, GameButton::Window), (Box{964, 2, 25, 20}));
    EXPECT_EQ(BoxOf(all, GameButton::Minimise), (Box{1012, 3, 25, 20}));
    EXPECT_EQ(BoxOf(all, GameButton::Tray), (Box{1024, 4, 25, 20}));
    EXPECT_EQ(BoxOf(all, GameButton::Refresh), (Box{INT_MAX, 0, 1, 1}));
    EXPECT_EQ(BoxOf(all, GameButton::Service), (Box{1024, 0, 0, 0}));
    // The title and picture sizes, 70 x 18 and 80 x 31, are fixed, and only their positions come
    // from the store. The unset picture y reads as 0.
    EXPECT_EQ(TitleBox(skin), (Box{90, 6, 70, 18}));
    EXPECT_EQ(PictureBox(skin), (Box{3, 0, 80, 31}));
    EXPECT_EQ(skin.title_colour, (Rgb{44, 255, 17}));
    EXPECT_EQ(SkinOf(skin, GameButton::Forum).url, "http://forum.example/");
    EXPECT_EQ(SkinOf(skin, GameButton::Tray).tips, "tip");
    EXPECT_EQ(SkinOf(skin, GameButton::Close).url, "");
    EXPECT_EQ(config.Values().count("game_servicebtn_url"), 1u);
    // Close has a null url key in the button table, so reading its skin inserts no such entry.
    EXPECT_EQ(config.Values().count("game_closebtn_url"), 0u);  // no such key

    ConfigStore empty;
    EXPECT_EQ(ReadGameSkin(empty).title_colour, (Rgb{0, 0, 0}));
    const LoginSkin login = ReadLoginSkin(empty);
    EXPECT_EQ(login.browser, (Box{0, 0, 0, 0}));
    EXPECT_EQ(login.close.normal, "");
}

TEST(GameLayout, ImagesReadAtInitialisationInTheirOrder) {
    GameSkin skin;
    skin.background = "bg.bmp";
    skin.picture = "corner.gif";
    skin.buttons[static_cast<size_t>(GameButton::Refresh)] = {{}, "r1", "r2", "r3", "", ""};
    skin.buttons[static_cast<size_t>(GameButton::Service)] = {{}, "s1", "", "bg.bmp", "", ""};
    const std::vector<std::string> images = GameSkinImages(skin);
    // Two leading images plus three faces for each of the ten buttons give 2 + 30 = 32.
    ASSERT_EQ(images.size(), 32u);
    EXPECT_EQ(images[0], "bg.bmp");
    EXPECT_EQ(images[1], "corner.gif");
    // Refresh is skinned first and service last; an unset face stays in its place, empty.
    EXPECT_EQ((std::vector<std::string>(images.begin() + 2, images.begin() + 5)),
              (std::vector<std::string>{"r1", "r2", "r3"}));
    // Names are not deduplicated: Service's third face repeats the background file and still takes
    // its own slot.
    EXPECT_EQ((std::vector<std::string>(images.end() - 3, images.end())),
              (std::vector<std::string>{"s1", "", "bg.bmp"}));
}

TEST(GameGeometry, BrowserBoxes) {
    // Both boxes span the client width. Creation starts 24 pixels down with height 700 - 25 = 675,
    // and layout starts 31 down with the remaining 669.
    EXPECT_EQ(BrowserCreationBox(1024, 700), (Box{0, 24, 1024, 675}));
    EXPECT_EQ(BrowserLayoutBox(1024, 700), (Box{0, 31, 1024, 669}));
    // A minimised window's zero height gives a negative browser height, with no clamping.
    EXPECT_EQ(BrowserLayoutBox(0, 0), (Box{0, 31, 0, -31}));  // minimised
    // INT_MIN - 31 would overflow, and the expected INT_MIN shows the height saturates at the low
    // end.
    EXPECT_EQ(BrowserLayoutBox(5, INT_MIN), (Box{0, 31, 5, INT_MIN}));
}

TEST(GameGeometry, WindowModeTarget) {
    struct Case {
        const char* name;
        Rect work;
        Box window;
    };
    const Case cases[] = {
        {"1365 wide", {0, 0, 1365, 740}, {182, -30, 1000, 800}},
        {"999 wide truncates toward zero", {0, 0, 999, 799}, {0, 0, 1000, 800}},
        {"800 wide", {0, 0, 800, 600}, {-100, -100, 1000, 800}},
        {"task bar on the left", {100, 0, 1920, 1080}, {410, 140, 1000, 800}},
        {"task bar on top", {0, 40, 1920, 1080}, {460, 120, 1000, 800}},
        {"odd spare height", {0, 0, 1920, 1041}, {460, 120, 1000, 800}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Window mode centres 1000 x 800 with integer division: (1365 - 1000) / 2 = 182 and (740 -
        // 800) / 2 = -30, while a spare of -1 halves to 0.
        EXPECT_EQ(WindowModeTarget(false, c.work), c.window);
        const Box fill = WindowModeTarget(true, c.work);
        EXPECT_EQ(fill, (Box{c.work.left, c.work.top, c.work.right - c.work.left, c.work.bottom - c.work.top}));
    }
    // INT_MAX - INT_MIN overflows an int, so the width saturates at INT_MAX.
    EXPECT_EQ(WindowModeTarget(true, {INT_MIN, 0, INT_MAX, 10}).width, INT_MAX);
}

TEST(GameGeometry, HitZoneAndIcon) {
    const Rect client{0, 0, 1024, 700};
    // The top-left zone includes x 100 and y 31, and one more on either axis leaves it.
    EXPECT_EQ(HitZoneAt(100, 31, client), HitZone::TopLeft);
    EXPECT_EQ(HitZoneAt(101, 31, client), HitZone::None);
    EXPECT_EQ(HitZoneAt(100, 32, client), HitZone::None);
    EXPECT_EQ(HitZoneAt(0, 0, client), HitZone::TopLeft);
    EXPECT_EQ(HitZoneAt(-5, -5, client), HitZone::TopLeft);  // signed comparison
    EXPECT_EQ(HitZoneAt(INT_MAX, 0, {INT_MAX, 0, 0, 0}), HitZone::TopLeft);

    // The expected points fit (100 - 32 + 1) / 2 = 34 and (50 - 32 + 1) / 2 = 9.
    EXPECT_EQ(MinimisedIconPos(100, 50, 32, 32), (Point{34, 9}));
    EXPECT_EQ(MinimisedIconPos(0, 0, 32, 32), (Point{-15, -15}));  // -31 / 2 truncates
}
