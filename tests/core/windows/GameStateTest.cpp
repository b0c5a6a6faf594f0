// Full screen, message pre-translation and the tray / hot-key transitions.
#include <gtest/gtest.h>

#include <string>

#include "core/windows/FullScreenState.h"
#include "core/windows/GameTexts.h"
#include "core/windows/PreTranslateRule.h"
#include "core/windows/TrayHotKey.h"

using namespace gs;

TEST(FullScreen, Transitions) {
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
    s = Next(s.on, FullScreenEvent::Leave);
    EXPECT_FALSE(s.on);
    EXPECT_EQ(s.action, FullScreenAction::Restore);
}

TEST(PreTranslate, Rules) {
    struct Case {
        const char* name;
        uint32_t message;
        uintptr_t wparam;
        PreTranslateAction action;
        uint32_t out;
    };
    const uint32_t kMouseMove = 0x0200, kChar = 0x0102, kSysKeyDown = 0x0104;
    const Case cases[] = {
        {"F5 down reloads", kWmKeyDown, 0x74, PreTranslateAction::Reload, kWmKeyDown},
        {"F5 up goes on to its target", kWmKeyUp, 0x74, PreTranslateAction::ForwardKey, kWmKeyUp},
        {"hot key, any id", kWmHotKey, 5, PreTranslateAction::HotKey, kWmHotKey},
        {"hot key with id 27 is still the hot key", kWmHotKey, 27, PreTranslateAction::HotKey, kWmHotKey},
        {"Esc down swallowed", kWmKeyDown, 27, PreTranslateAction::Swallow, kWmKeyDown},
        {"Esc char swallowed", kChar, 27, PreTranslateAction::Swallow, kChar},
        {"mouse move with key flags 27", kMouseMove, 27, PreTranslateAction::Swallow, kMouseMove},
        {"right press becomes left", kWmRButtonDown, 2, PreTranslateAction::PassOn, kWmLButtonDown},
        {"right release becomes left", kWmRButtonUp, 0, PreTranslateAction::PassOn, kWmLButtonUp},
        {"right press with flags 27 is swallowed unchanged", kWmRButtonDown, 27, PreTranslateAction::Swallow, kWmRButtonDown},
        {"other key forwarded", kWmKeyDown, 0x0D, PreTranslateAction::ForwardKey, kWmKeyDown},
        {"char passes", kChar, 'a', PreTranslateAction::PassOn, kChar},
        {"system key passes", kSysKeyDown, 0x73, PreTranslateAction::PassOn, kSysKeyDown},
        {"mouse move passes", kMouseMove, 1, PreTranslateAction::PassOn, kMouseMove},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PreTranslateDecision d = PreTranslate(c.message, c.wparam);
        EXPECT_EQ(d.action, c.action);
        EXPECT_EQ(d.message, c.out);
    }
}

TEST(TrayHotKey, TrayButtonThenHotKeys) {
    TrayState s;
    auto step = Next(s, TrayEvent::TrayButton);
    EXPECT_EQ(step.effects, uint32_t{kAddIcon | kHideWindow});
    EXPECT_EQ(step.state, (TrayState{false, true, false}));
    // The flag was false: F4 hides again (no change) and sets it.
    step = Next(step.state, TrayEvent::HotKey);
    EXPECT_EQ(step.effects, uint32_t{kAddIcon | kHideWindow});
    EXPECT_EQ(step.state, (TrayState{false, true, true}));
    step = Next(step.state, TrayEvent::HotKey);
    EXPECT_EQ(step.effects, uint32_t{kShowWindow});
    EXPECT_EQ(step.state, (TrayState{true, true, false}));  // the icon stays
}

TEST(TrayHotKey, HotKeyThenDoubleClickThenHotKey) {
    auto step = Next(TrayState{}, TrayEvent::HotKey);
    EXPECT_EQ(step.state, (TrayState{false, true, true}));
    step = Next(step.state, TrayEvent::IconDoubleClick);
    EXPECT_EQ(step.effects, uint32_t{kShowWindow});
    EXPECT_EQ(step.state, (TrayState{true, true, true}));
    // The flag is still true: F4 shows (no change) and clears it; the next F4 hides.
    step = Next(step.state, TrayEvent::HotKey);
    EXPECT_EQ(step.effects, uint32_t{kShowWindow});
    EXPECT_EQ(step.state, (TrayState{true, true, false}));
    step = Next(step.state, TrayEvent::HotKey);
    EXPECT_EQ(step.effects, uint32_t{kAddIcon | kHideWindow});
    step = Next(step.state, TrayEvent::WindowDestroyed);
    EXPECT_EQ(step.effects, uint32_t{kRemoveIcon | kReleaseHotKey});
    EXPECT_FALSE(step.state.icon_added);
}

TEST(TrayHotKey, NotificationsAndMenu) {
    EXPECT_EQ(TrayNotify(1000101, 0x0203), TrayNotifyAction::ShowWindow);
    EXPECT_EQ(TrayNotify(1000101, 0x0205), TrayNotifyAction::ShowMenu);
    EXPECT_EQ(TrayNotify(1000101, 0x0201), TrayNotifyAction::Ignore);
    EXPECT_EQ(TrayNotify(1000102, 0x0203), TrayNotifyAction::OtherIcon);
    EXPECT_EQ(TrayNotifyResult(TrayNotifyAction::OtherIcon), 1);
    EXPECT_EQ(TrayNotifyResult(TrayNotifyAction::Ignore), 0);

    EXPECT_STREQ(kTrayMenu[0].text, "\xB9\xD8\xB1\xD5");
    EXPECT_EQ(kTrayMenu[0].command, 2u);
    EXPECT_STREQ(kTrayMenu[1].text, "\xB4\xF2\xBF\xAA");
    EXPECT_EQ(kTrayMenu[1].command, 24u);
    EXPECT_EQ(std::string(kClearCacheQuestion).back(), '?');
    EXPECT_EQ(std::string(kClearCacheQuestion).size(), 15u);
    EXPECT_STREQ(kPromptCaption, "\xCC\xE1\xCA\xBE");
}

TEST(TrayHotKey, TipFitsItsFieldWithoutHalfCharacters) {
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
        {"double-byte character ending at the limit kept", std::string(125, 'a') + cjk + "b", std::string(125, 'a') + cjk},
        {"all double-byte", [&] { std::string s; for (int i = 0; i < 100; ++i) s += cjk; return s; }(),
         [&] { std::string s; for (int i = 0; i < 63; ++i) s += cjk; return s; }()},
        {"embedded NUL ends the text", std::string("ab\0cd", 5), "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tip = TrayTip(c.in);
        EXPECT_EQ(tip, c.out);
        EXPECT_LE(tip.size(), 127u);
    }
}
