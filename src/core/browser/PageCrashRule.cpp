/*
 * Keeps the time of one page's last death and whether its message is showing. A death reloads,
 * unless it falls within the window after the last death or the message is already up. Only
 * OnPlayerReload takes the message down.
 */
#include "core/browser/PageCrashRule.h"

namespace gs {

PageCrashAction OnPageProcessGone(PageCrashState& state, int64_t now_ms) {
    // A clock reading earlier than the last death never counts as soon. Deaths at 1000 and 20000
    // are 19000 apart, so the second shows the message.
    const bool soon =
        state.last_crash_ms && now_ms - *state.last_crash_ms < kPageCrashWindowMs && now_ms >= *state.last_crash_ms;
    state.last_crash_ms = now_ms;
    state.showing_message = soon || state.showing_message;
    return state.showing_message ? PageCrashAction::ShowMessage : PageCrashAction::Reload;
}

bool OnPlayerReload(PageCrashState& state) {
    const bool was = state.showing_message;
    state.showing_message = false;
    return was;
}

}  // namespace gs
