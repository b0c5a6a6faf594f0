/*
 * Tracks whether this copy holds the key or must retry, and counts failed registrations in a row
 * to pace the retries.
 */
#include "core/windows/HotKeyClaim.h"

namespace gs {

int64_t HotKeyRetryDelayMs(int failures) {
    int64_t delay = kHotKeyRetryFirstMs;
    // Failures of 1, 2 and 3 give 1000, 2000 and 4000 ms; zero or fewer give 1000.
    for (int i = 1; i < failures && delay < kHotKeyRetryLongestMs; ++i) delay *= 2;
    return delay < kHotKeyRetryLongestMs ? delay : kHotKeyRetryLongestMs;
}

void HotKeyClaim::Wanted(bool registered) {
    m_failures = 0;
    Retried(registered);
}

void HotKeyClaim::Retried(bool registered) {
    if (registered) {
        m_state = HotKeyClaimState::Held;
        m_failures = 0;
        return;
    }
    m_state = HotKeyClaimState::Waiting;
    if (m_failures < 1000) ++m_failures;
}

void HotKeyClaim::Released() {
    m_state = HotKeyClaimState::Idle;
    m_failures = 0;
}

}  // namespace gs
