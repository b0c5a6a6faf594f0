#pragma once
// F4 is one key for the whole desktop: the first copy of the shell (or any program) to register
// it holds it. A copy that finds it taken keeps trying on a slow timer while its game window
// lives, so the key passes to a waiting copy once the holder exits or lets it go. The window
// system says nothing when a grab is released, so a retry is the only way to learn it; at most
// one short request every few seconds costs nothing a player would notice.

#include <cstdint>

namespace gs {

constexpr int64_t kHotKeyRetryFirstMs = 1000;
constexpr int64_t kHotKeyRetryLongestMs = 4000;

// The wait before the next try after `failures` failed registrations in a row (1 for the
// first): it doubles from a second up to four, then stays there.
int64_t HotKeyRetryDelayMs(int failures);

enum class HotKeyClaimState {
    Idle,     // not wanted: no window, or the route is not a registration
    Held,     // registered by this copy
    Waiting,  // taken elsewhere: a retry is due
};

class HotKeyClaim {
public:
    // The window wants F4; `registered` is what the first registration answered.
    void Wanted(bool registered);
    // A retry answered.
    void Retried(bool registered);
    // The window ends: the key is released (if held) and no retry follows.
    void Released();
    HotKeyClaimState State() const { return m_state; }
    bool Held() const { return m_state == HotKeyClaimState::Held; }
    // The wait before the next retry; meaningful while Waiting.
    int64_t RetryDelayMs() const { return HotKeyRetryDelayMs(m_failures); }

private:
    HotKeyClaimState m_state = HotKeyClaimState::Idle;
    int m_failures = 0;
};

}  // namespace gs
