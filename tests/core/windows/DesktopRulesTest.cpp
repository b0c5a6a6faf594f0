/*
 * Tests desktop rules: which monitor holds a window and where it is kept, placements on a chosen
 * monitor, tray hiding that always leaves a way back, the hot-key claim's slowing retries, the
 * login page's key pre-translation and the folder each running copy caches into. MonitorChoice
 * draws its cases from a shared fixture file and the rest from inline tables. Box is an origin
 * with a size, Rect is four edges, and the two helpers convert fixture boxes into each.
 */
#include "core/browser/CacheSlots.h"
#include "core/windows/HotKeyClaim.h"
#include "core/windows/MonitorChoice.h"
#include "core/windows/PreTranslateRule.h"
#include "core/windows/TrayChoice.h"

#include "../../common/MonitorCases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gs {
namespace {

Box ToBox(const gstest::MonitorCaseBox& b) { return {b.x, b.y, b.width, b.height}; }
// Width and height become far edges: x 10, y 20 and size 30 x 40 give the Rect 10, 20, 40, 60.
Rect ToRect(const gstest::MonitorCaseBox& b) { return {b.x, b.y, b.x + b.width, b.y + b.height}; }

TEST(MonitorChoice, SharedTable) {
    const auto cases = gstest::LoadMonitorCases(std::string(GS_SOURCE_DIR) + "/tests/fixtures/desktops/monitors.txt");
    // An empty or missing fixture would otherwise pass with no case checked.
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        std::vector<Monitor> monitors;
        for (const auto& m : c.monitors) monitors.push_back({ToRect(m.bounds), ToRect(m.work_area)});
        const Box window = ToBox(c.window);
        const std::optional<size_t> chosen = MonitorFor(monitors, window, c.primary);
        // This is asserted rather than expected because the next line dereferences the choice.
        ASSERT_TRUE(chosen.has_value()) << c.name;
        EXPECT_EQ(*chosen, c.chosen) << c.name;
        // The flag picks the filling placement when true and the window-mode one when false, and
        // each is compared with its own fixture column.
        EXPECT_EQ(KeepOnMonitors(monitors, window, true, c.primary), ToBox(c.kept_filling)) << c.name;
        EXPECT_EQ(KeepOnMonitors(monitors, window, false, c.primary), ToBox(c.kept_window_mode)) << c.name;
    }
}

TEST(MonitorChoice, PlacementsOnAMonitorAndNoMonitorAtAll) {
    // Each Monitor is its bounds followed by a work area 30 pixels shorter.
    const Monitor left{{0, 0, 1280, 1024}, {0, 0, 1280, 994}};
    const Monitor right{{1280, 0, 2560, 1024}, {1280, 0, 2560, 994}};
    // The second monitor's own placements, never the primary's.
    EXPECT_EQ(WindowModeTargetOn(true, right), (Box{1280, 0, 1280, 994}));
    // The 1000 x 800 window is centred in the work area and offset by its origin: 1280 + (1280 -
    // 1000) / 2 = 1420 and (994 - 800) / 2 = 97.
    EXPECT_EQ(WindowModeTargetOn(false, right), (Box{1420, 97, 1000, 800}));
    // Full screen covers the monitor's bounds, not its work area, which is why the box is 1024
    // high.
    EXPECT_EQ(FullScreenTargetOn(right), (Box{1280, 0, 1280, 1024}));
    // One monitor at the origin: the single-screen placements.
    EXPECT_EQ(WindowModeTargetOn(false, left), (Box{140, 97, 1000, 800}));
    EXPECT_EQ(FullScreenTargetOn(left), (Box{0, 0, 1280, 1024}));
    // A monitor smaller than the window: centred, off its corner as the single screen does.
    EXPECT_EQ(WindowModeTargetOn(false, Monitor{{100, 0, 900, 600}, {100, 0, 900, 600}}), (Box{0, -100, 1000, 800}));

    EXPECT_FALSE(MonitorFor({}, {0, 0, 10, 10}).has_value());
    // With no monitors, nothing is chosen and keeping leaves the window as it was. Both calls
    // leave the primary index at its default.
    EXPECT_EQ(KeepOnMonitors({}, {5, 6, 7, 8}, true), (Box{5, 6, 7, 8}));
    // Monitor edges are exclusive: a window starting at 1280 misses a monitor ending there, but
    // one column of overlap at 1279 counts.
    EXPECT_FALSE(OnAnyMonitor({left}, {1280, 0, 100, 100}));  // touching the edge is not on it
    EXPECT_TRUE(OnAnyMonitor({left}, {1279, 0, 100, 100}));
}

// A hide path never leaves the window with nothing to bring it back.
TEST(TrayWayBack, HidesOnlyIntoAShownIcon) {
    struct Case {
        const char* name;
        TrayEvent event;
        bool icon_shown;
        uint32_t want;
    };
    const Case cases[] = {
        {"tray button, icon up", TrayEvent::TrayButton, true, kAddIcon | kHideWindow},
        {"tray button, icon refused", TrayEvent::TrayButton, false, kMinimiseWindow},
        {"F4, icon up", TrayEvent::HotKey, true, kAddIcon | kHideWindow},
        {"F4, icon refused", TrayEvent::HotKey, false, kMinimiseWindow},
        {"double-click", TrayEvent::IconDoubleClick, false, kShowWindow},
        {"destroyed", TrayEvent::WindowDestroyed, false, kRemoveIcon | kReleaseHotKey},
    };
    // Each case starts from a default TrayState. WithWayBack swaps a hide for a minimise when the
    // icon could not be shown.
    for (const Case& c : cases)
        EXPECT_EQ(WithWayBack(Next(TrayState{}, c.event).effects, c.icon_shown), c.want) << c.name;
}

TEST(TrayWayBack, ATrayThatComesAndGoesTenTimesGetsTheIconBackEachTime) {
    TrayState s;
    EXPECT_EQ(TrayHostChanged(s, TrayHostChange::Back).effects, uint32_t{kTrayNoEffect});  // never had one
    EXPECT_EQ(TrayHostChanged(s, TrayHostChange::Lost).effects, uint32_t{kTrayNoEffect});
    s = Next(s, TrayEvent::TrayButton).state;  // hidden into the icon
    for (int round = 0; round < 10; ++round) {
        // Losing the tray host maps the window again and removes the icon, yet icon_added stays
        // set so that the host's return adds the icon back.
        const TrayStep lost = TrayHostChanged(s, TrayHostChange::Lost);
        // Hidden the first time: mapped minimised; after that it is already on the task bar.
        EXPECT_EQ(lost.effects, round == 0 ? uint32_t{kRemoveIcon | kMinimiseWindow} : uint32_t{kRemoveIcon}) << round;
        EXPECT_TRUE(lost.state.window_visible);
        EXPECT_TRUE(lost.state.icon_added) << "the icon is still wanted";
        const TrayStep back = TrayHostChanged(lost.state, TrayHostChange::Back);
        EXPECT_EQ(back.effects, uint32_t{kAddIcon}) << round;
        s = back.state;
    }
    // F4 from the hidden-by-tray-button state, after all that: hides into the icon again.
    EXPECT_EQ(Next(s, TrayEvent::HotKey).effects, uint32_t{kAddIcon | kHideWindow});
    // Gone with the window: nothing comes back.
    s = Next(s, TrayEvent::WindowDestroyed).state;
    // After WindowDestroyed the icon is no longer wanted, so a returning host adds nothing.
    EXPECT_EQ(TrayHostChanged(s, TrayHostChange::Back).effects, uint32_t{kTrayNoEffect});
}

TEST(HotKeyClaim, WaitsSlowlyAndTakesTheKeyWhenFree) {
    EXPECT_EQ(HotKeyRetryDelayMs(1), 1000);
    EXPECT_EQ(HotKeyRetryDelayMs(2), 2000);
    EXPECT_EQ(HotKeyRetryDelayMs(3), 4000);
    EXPECT_EQ(HotKeyRetryDelayMs(50), 4000);
    // The delay doubles from 1000 ms with each attempt up to a cap of 4000 ms. Attempts of zero or
    // below count as the first.
    EXPECT_EQ(HotKeyRetryDelayMs(0), 1000);
    EXPECT_EQ(HotKeyRetryDelayMs(-7), 1000);

    HotKeyClaim claim;
    EXPECT_EQ(claim.State(), HotKeyClaimState::Idle);
    claim.Wanted(false);  // another copy holds F4
    EXPECT_EQ(claim.State(), HotKeyClaimState::Waiting);
    EXPECT_EQ(claim.RetryDelayMs(), 1000);
    // However many failures pile up, the delay stays at the cap.
    for (int i = 0; i < 100000; ++i) claim.Retried(false);  // a program that never lets go
    EXPECT_EQ(claim.RetryDelayMs(), 4000);
    claim.Retried(true);  // the holder exited
    EXPECT_TRUE(claim.Held());
    claim.Released();
    EXPECT_EQ(claim.State(), HotKeyClaimState::Idle);
    claim.Wanted(true);
    EXPECT_TRUE(claim.Held());
    // Wanted(false) after a release starts the backoff again from its shortest step.
    claim.Wanted(false);  // a fresh window starts its waits from the shortest
    EXPECT_EQ(claim.RetryDelayMs(), 1000);
}

TEST(LoginPreTranslate, F5DownReloadsEverythingElseReachesThePage) {
    struct Case {
        InputKind kind;
        Key key;
        PreTranslateAction want;
    };
    const Case cases[] = {
        {InputKind::KeyDown, Key::F5, PreTranslateAction::Reload},
        {InputKind::KeyUp, Key::F5, PreTranslateAction::PassOn},
        {InputKind::KeyDown, Key::Escape, PreTranslateAction::PassOn},  // the game window swallows it
        {InputKind::KeyDown, Key::F4, PreTranslateAction::PassOn},
        {InputKind::KeyDown, Key::Space, PreTranslateAction::PassOn},
        {InputKind::RightDown, Key::Other, PreTranslateAction::PassOn},
        {InputKind::HotKey, Key::Other, PreTranslateAction::PassOn},
    };
    for (const Case& c : cases) {
        // Only a key-down F5 reloads. Unlike the game window's rules, the input kind comes back as
        // it went in, right button included.
        const PreTranslateDecision d = LoginPreTranslate(c.kind, c.key);
        EXPECT_EQ(d.action, c.want) << static_cast<int>(c.kind) << "/" << static_cast<int>(c.key);
        EXPECT_EQ(d.kind, c.kind) << "the login page keeps its right button";
    }
}

TEST(CacheSlots, OneCopyKeepsItsFolderOthersGetTheirOwn) {
    // Slot 0 keeps the base folder. Slots 1 to 31 add copy-N without doubling a trailing slash,
    // and 32 or a negative slot fall back to the base.
    EXPECT_EQ(CacheSlotFolder("/home/p/.cache/gameshell", 0), "/home/p/.cache/gameshell");
    EXPECT_EQ(CacheSlotFolder("/home/p/.cache/gameshell", 1), "/home/p/.cache/gameshell/copy-1");
    EXPECT_EQ(CacheSlotFolder("/c/", 31), "/c/copy-31");
    EXPECT_EQ(CacheSlotFolder("/c", 32), "/c");
    EXPECT_EQ(CacheSlotFolder("/c", -1), "/c");
}

}  // namespace
}  // namespace gs
