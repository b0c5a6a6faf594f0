#pragma once
// What a browser does when the engine process behind its page dies: the first death reloads
// the page in a new process; a second one soon after the last shows a plain message in the
// page's place instead of reloading again (a page that kills its process on every load would
// otherwise reload forever). A death long after the last one counts as a first again, and a
// reload the player asks for tries the page again. The two browsers may share one engine
// process, so one death can reach both; each applies the rule to its own page.

#include <cstdint>
#include <optional>

namespace gs {

// Two deaths closer than this are one page that keeps failing.
constexpr int64_t kPageCrashWindowMs = 30000;

enum class PageCrashAction { Reload, ShowMessage };

struct PageCrashState {
    std::optional<int64_t> last_crash_ms;
    bool showing_message = false;
};

// One death of the page's process at now_ms (a monotonic clock).
PageCrashAction OnPageProcessGone(PageCrashState& state, int64_t now_ms);

// The player asked for a reload: true when the page was given up and is tried again.
bool OnPlayerReload(PageCrashState& state);

}  // namespace gs
