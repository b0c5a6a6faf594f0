#include "core/windows/TrayChoice.h"

#include <gtest/gtest.h>

#include <vector>

#include <cstdint>

namespace gs {
namespace {

TEST(TrayChoice, StatusNotifierOnlyWithAHostBehindTheWatcher) {
    struct Case {
        TrayHosts hosts;
        TrayKind want;
    };
    const Case cases[] = {
        {{true, true, false}, TrayKind::StatusNotifier},
        {{true, true, true}, TrayKind::StatusNotifier},  // a desktop offering both
        {{true, false, true}, TrayKind::XEmbed},         // a watcher nobody shows
        {{true, false, false}, TrayKind::None},
        {{false, true, false}, TrayKind::None},  // a stale answer without a watcher
        {{false, false, true}, TrayKind::XEmbed},
        {{false, false, false}, TrayKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseTray(c.hosts), c.want) << c.hosts.watcher << c.hosts.watcher_has_host << c.hosts.xembed;
}

// Without a tray every hide path (button, F4) must leave the window reachable from the task
// bar, and F4's second press must bring it back.
TEST(TrayChoice, WithoutATrayHidingMinimisesAndShowingRestores) {
    TrayState s;
    TrayStep step = Next(s, TrayEvent::TrayButton);
    EXPECT_EQ(TrayEffectsFor(TrayKind::None, step.effects), uint32_t{kMinimiseWindow});
    EXPECT_EQ(TrayEffectsFor(TrayKind::XEmbed, step.effects), uint32_t{kAddIcon | kHideWindow});
    EXPECT_EQ(TrayEffectsFor(TrayKind::StatusNotifier, step.effects), uint32_t{kAddIcon | kHideWindow});

    step = Next(step.state, TrayEvent::HotKey);  // flag was false: hides (again)
    EXPECT_EQ(TrayEffectsFor(TrayKind::None, step.effects), uint32_t{kMinimiseWindow});
    step = Next(step.state, TrayEvent::HotKey);
    EXPECT_EQ(TrayEffectsFor(TrayKind::None, step.effects), uint32_t{kShowWindow});

    step = Next(step.state, TrayEvent::WindowDestroyed);
    EXPECT_EQ(TrayEffectsFor(TrayKind::None, step.effects), uint32_t{kRemoveIcon | kReleaseHotKey});
}

// A bus peer's id arrays: each menu id answered once, few unknown ids named back.
TEST(TrayChoice, GroupIdsAreAnsweredOnceAndUnknownOnesFew) {
    const struct {
        const char* name;
        std::vector<int32_t> ids;
        std::vector<int32_t> known, unknown;
    } cases[] = {
        {"as a panel asks", {0, 1, 2}, {0, 1, 2}, {}},
        {"order of first asking, repeats dropped", {2, 2, 1, 2, 0, 1}, {2, 1, 0}, {}},
        {"unknown ids kept in order", {7, 1, -3}, {1}, {7, -3}},
        {"nothing", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TrayMenuIds sorted = SortTrayMenuIds(c.ids.data(), c.ids.size());
        EXPECT_EQ(sorted.known, c.known);
        EXPECT_EQ(sorted.unknown, c.unknown);
    }
    // Four million ids, half of them the menu's own, half unknown.
    std::vector<int32_t> flood(4000000);
    for (size_t i = 0; i < flood.size(); ++i) flood[i] = i % 2 ? 1 : static_cast<int32_t>(100 + i);
    const TrayMenuIds sorted = SortTrayMenuIds(flood.data(), flood.size());
    EXPECT_EQ(sorted.known, (std::vector<int32_t>{1}));
    ASSERT_EQ(sorted.unknown.size(), 16u);
    EXPECT_EQ(sorted.unknown.front(), 100);
    EXPECT_EQ(sorted.unknown.back(), 130);
}

TEST(TrayChoice, HotKeyRouteNeverGrabsFromACompatibilityServer) {
    struct Case {
        HotKeyMeans means;
        HotKeyRoute want;
    };
    const Case cases[] = {
        {{true, false, false}, HotKeyRoute::DisplayGrab}, {{true, false, true}, HotKeyRoute::DisplayGrab},
        {{true, true, false}, HotKeyRoute::FocusOnly},  // XWayland, no portal
        {{true, true, true}, HotKeyRoute::Portal},      // XWayland with a portal
        {{false, true, true}, HotKeyRoute::Portal},       {{false, true, false}, HotKeyRoute::FocusOnly},
        {{false, false, false}, HotKeyRoute::FocusOnly},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseHotKeyRoute(c.means), c.want)
            << c.means.x11_display << c.means.wayland_session << c.means.portal_bound;
}

}  // namespace
}  // namespace gs
