// Full screen, message pre-translation and the tray / hot-key transitions.
#include <gtest/gtest.h>

#include <string>

#include "core/windows/FullScreenState.h"
#include "core/windows/GameTexts.h"
#include "core/windows/PreTranslateRule.h"
#include "core/windows/TrayHotKey.h"

using namespace gs;

TEST(FullScreen, Transitions) {
    // Next takes the current on-flag and an event. Leaving while not in full screen does nothing.
    auto s = Next(false, FullScreenEvent::Leave);
    EXPECT_FALSE(s.on);
    EXPECT_EQ(s.action, FullScreenAction::None);

    // Enter twice, leave once: only the first enter saved, so the first placement comes back.
    s = Next(false, FullScreenEvent::Enter);
    EXPECT_TRUE(s.on);
    EXPECT_EQ(s.action, FullScreenAction::SaveAndCover);
    s = Next(s.on, FullScreenEvent::Enter);
    EXPECT_TRUE(s.on);
    EXPECT_EQ(s.action, FullScreenAction::None);
    // Restore comes only from the leave that turns the flag off.
    s = Next(s.on, FullScreenEvent::Leave);
    EXPECT_FALSE(s.on);
    EXPECT_EQ(s.action, FullScreenAction::Restore);
}

// Game-window pre-translation works as follows. A hot key wins over the key it names, and Esc is
// swallowed in every other event kind. F5 reloads on key-down and forwards its key-up.
// Right-button press and release become left ones unless they name Esc, and other key events are
// forwarded.
TEST(PreTranslate, Rules) {
    using K = InputKind;
    struct Case {
        const char* name;
        InputKind kind;
        Key key;
        PreTranslateAction action;
        InputKind out;
    };
    const Case cases[] = {
        {"F5 down reloads", K::KeyDown, Key::F5, PreTranslateAction::Reload, K::KeyDown},
        {"F5 up goes on to its target", K::KeyUp, Key::F5, PreTranslateAction::ForwardKey, K::KeyUp},
        {"hot key", K::HotKey, Key::Other, PreTranslateAction::HotKey, K::HotKey},
        {"hot key naming Esc is still the hot key", K::HotKey, Key::Escape, PreTranslateAction::HotKey, K::HotKey},
        {"Esc down swallowed", K::KeyDown, Key::Escape, PreTranslateAction::Swallow, K::KeyDown},
        {"Esc up swallowed", K::KeyUp, Key::Escape, PreTranslateAction::Swallow, K::KeyUp},
        {"any other event naming Esc", K::Other, Key::Escape, PreTranslateAction::Swallow, K::Other},
        {"right press becomes left", K::RightDown, Key::Other, PreTranslateAction::PassOn, K::LeftDown},
        {"right release becomes left", K::RightUp, Key::Other, PreTranslateAction::PassOn, K::LeftUp},
        {"right press naming Esc is swallowed unchanged", K::RightDown, Key::Escape, PreTranslateAction::Swallow,
         K::RightDown},
        {"left press passes", K::LeftDown, Key::Other, PreTranslateAction::PassOn, K::LeftDown},
        {"other key forwarded", K::KeyDown, Key::Other, PreTranslateAction::ForwardKey, K::KeyDown},
        {"F4 down forwarded", K::KeyDown, Key::F4, PreTranslateAction::ForwardKey, K::KeyDown},
        {"F5 in another event passes", K::Other, Key::F5, PreTranslateAction::PassOn, K::Other},
        {"other events pass", K::Other, Key::Other, PreTranslateAction::PassOn, K::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each decision carries the action and the input kind to deliver, which differs from the
        // input only for the rewritten right button.
        const PreTranslateDecision d = PreTranslate(c.kind, c.key);
        EXPECT_EQ(d.action, c.action);
        EXPECT_EQ(d.kind, c.out);
    }
}

TEST(TrayHotKey, TrayButtonThenHotKeys) {
    // TrayState compares as three booleans: window visible, icon added, then a flag the hot key
    // toggles.
    TrayState s;
    auto step = Next(s, TrayEvent::TrayButton);
    // The tray button adds the icon and hides the window, leaving the flag false.
    EXPECT_EQ(step.effects, uint32_t{kAddIcon | kHideWindow});
    EXPECT_EQ(step.state, (TrayState{false, true, false}));
    // The flag was false: F4 hides again (no change) and sets it.
    step = Next(step.state, TrayEvent::HotKey);
    EXPECT_EQ(step.effects, uint32_t{kAddIcon | kHideWindow});
    EXPECT_EQ(step.state, (TrayState{false, true, true}));
    step = Next(step.state, TrayEvent::HotKey);
    // With the flag set, F4 shows the window and clears the flag, keeping the icon.
    EXPECT_EQ(step.effects, uint32_t{kShowWindow});
    EXPECT_EQ(step.state, (TrayState{true, true, false}));  // the icon stays
}

TEST(TrayHotKey, HotKeyThenDoubleClickThenHotKey) {
    // F4 from the default state hides into the icon and sets the flag at once.
    auto step = Next(TrayState{}, TrayEvent::HotKey);
    EXPECT_EQ(step.state, (TrayState{false, true, true}));
    step = Next(step.state, TrayEvent::IconDoubleClick);
    // A double-click on the icon shows the window but leaves the flag as it was.
    EXPECT_EQ(step.effects, uint32_t{kShowWindow});
    EXPECT_EQ(step.state, (TrayState{true, true, true}));
    // The flag is still true: F4 shows (no change) and clears it; the next F4 hides.
    step = Next(step.state, TrayEvent::HotKey);
    EXPECT_EQ(step.effects, uint32_t{kShowWindow});
    EXPECT_EQ(step.state, (TrayState{true, true, false}));
    step = Next(step.state, TrayEvent::HotKey);
    EXPECT_EQ(step.effects, uint32_t{kAddIcon | kHideWindow});
    step = Next(step.state, TrayEvent::WindowDestroyed);
    // Destroying the window removes the icon, releases the hot key and clears icon_added.
    EXPECT_EQ(step.effects, uint32_t{kRemoveIcon | kReleaseHotKey});
    EXPECT_FALSE(step.state.icon_added);
}

TEST(TrayHotKey, NotificationsAndMenu) {
    // The first argument tells whether the notification came for this window's icon. When it is
    // false, every pointer event gives OtherIcon.
    EXPECT_EQ(TrayNotify(true, TrayPointer::LeftDoubleClick), TrayNotifyAction::ShowWindow);
    EXPECT_EQ(TrayNotify(true, TrayPointer::RightUp), TrayNotifyAction::ShowMenu);
    EXPECT_EQ(TrayNotify(true, TrayPointer::Other), TrayNotifyAction::Ignore);
    EXPECT_EQ(TrayNotify(false, TrayPointer::LeftDoubleClick), TrayNotifyAction::OtherIcon);
    EXPECT_EQ(TrayNotify(false, TrayPointer::RightUp), TrayNotifyAction::OtherIcon);

    // The menu and prompt texts are compared byte for byte as fixed multi-byte strings, with the
    // menu listing Close before Open.
    EXPECT_STREQ(kTrayMenu[0].text, "\xB9\xD8\xB1\xD5");
    EXPECT_EQ(kTrayMenu[0].command, TrayCommand::Close);
    EXPECT_STREQ(kTrayMenu[1].text, "\xB4\xF2\xBF\xAA");
    EXPECT_EQ(kTrayMenu[1].command, TrayCommand::Open);
    EXPECT_EQ(std::string(kClearCacheQuestion).back(), '?');
    // The question is checked only by its byte length and its final '?'.
    EXPECT_EQ(std::string(kClearCacheQuestion).size(), 15u);
    EXPECT_STREQ(kPromptCaption, "\xCC\xE1\xCA\xBE");
}

TEST(TrayHotKey, TipFitsItsFieldWithoutHalfCharacters) {
    // A two-byte character, used to test cuts that would split one.
    const std::string cjk = "\xD6\xD0";
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"short", "game", "game"},
        {"empty", "", ""},
        {"127 bytes kept", std::string(127, 'a'), std::string(127, 'a')},
        {"128 bytes cut to 127", std::string(128, 'a'), std::string(127, 'a')},
        {"double-byte character across the limit dropped whole", std::string(126, 'a') + cjk, std::string(126, 'a')},
        {"double-byte character ending at the limit kept", std::string(125, 'a') + cjk + "b",
         std::string(125, 'a') + cjk},
        {"all double-byte",
         [&] {
             std::string s;
             // 100 two-byte characters make 200 bytes. The expected 63 of them, 126 bytes, is the
             // most that fits, since the 64th would end at byte 128.
             for (int i = 0; i < 100; ++i) s += cjk;
             return s;
         }(),
         [&] {
             std::string s;
             for (int i = 0; i < 63; ++i) s += cjk;
             return s;
         }()},
        {"embedded NUL ends the text", std::string("ab\0cd", 5), "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // TrayTip keeps at most 127 bytes and stops at an embedded NUL. It drops a two-byte
        // character whole when its second byte would pass the limit.
        const std::string tip = TrayTip(c.in);
        EXPECT_EQ(tip, c.out);
        // The 127-byte cap is checked for every case, not just the long ones.
        EXPECT_LE(tip.size(), 127u);
    }
}
