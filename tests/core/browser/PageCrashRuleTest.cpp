/*
 * Tests what happens when the page's process dies. OnPageProcessGone takes the death time in
 * milliseconds and answers reload or show a message. OnPlayerReload reports whether a player's
 * reload is a retry after the rule gave up. Both calls share one PageCrashState, which is fed the
 * events of each case in order.
 */
#include "core/browser/PageCrashRule.h"

#include <gtest/gtest.h>

#include <vector>

using namespace gs;

namespace {

enum class Ev { Crash, PlayerReload };
// at_ms is used only for a crash, because a player reload is passed no time.
struct Step {
    Ev event;
    int64_t at_ms;
    PageCrashAction want;  // for a crash
    bool retried;          // for a player reload
};

}  // namespace

TEST(PageCrashRule, Sequences) {
    const auto R = PageCrashAction::Reload;
    const auto M = PageCrashAction::ShowMessage;
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // A death less than 30000 ms after the previous death gives up. 1000 then 30999 is 29999 ms
    // apart, so the message shows. 31000 is exactly 30000 ms apart, so it reloads. A time earlier
    // than the last death also reloads.
    const Case cases[] = {
        {"first death reloads", {{Ev::Crash, 5000, R, false}}},
        {"second death within 30 s shows the message", {{Ev::Crash, 1000, R, false}, {Ev::Crash, 30999, M, false}}},
        {"second death 30 s or more later reloads again",
         {{Ev::Crash, 1000, R, false}, {Ev::Crash, 31000, R, false}, {Ev::Crash, 90000, R, false}}},
        {"the window runs from the last death, not the first",
         {{Ev::Crash, 0, R, false}, {Ev::Crash, 40000, R, false}, {Ev::Crash, 50000, M, false}}},
        {"once given up, later deaths keep the message",
         {{Ev::Crash, 0, R, false}, {Ev::Crash, 100, M, false}, {Ev::Crash, 100000, M, false}}},
        {"a player's reload tries again; a quick death after it gives up again",
         {{Ev::Crash, 0, R, false},
          {Ev::Crash, 100, M, false},
          {Ev::PlayerReload, 200, R, true},
          {Ev::Crash, 300, M, false}}},
        {"a player's reload long after tries again and a late death reloads",
         {{Ev::Crash, 0, R, false},
          {Ev::Crash, 100, M, false},
          {Ev::PlayerReload, 60000, R, true},
          {Ev::Crash, 70000, R, false}}},
        {"a player's reload of a live page is an ordinary reload",
         {{Ev::PlayerReload, 0, R, false}, {Ev::Crash, 10, R, false}, {Ev::PlayerReload, 20, R, false}}},
        {"a clock that went backwards is not a quick second death",
         {{Ev::Crash, 50000, R, false}, {Ev::Crash, 40000, R, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageCrashState state;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& s = c.steps[i];
            if (s.event == Ev::Crash) EXPECT_EQ(OnPageProcessGone(state, s.at_ms), s.want);
            else EXPECT_EQ(OnPlayerReload(state), s.retried);
        }
    }
}
