#pragma once
// The game window's placement while the window system is still carrying out what it was
// asked. One request is out at a time: a newer one waits until the last is answered (the
// window reported at the asked placement) or has had its time, replacing any request already
// waiting. Until then the toolkit's own idea of the window's size is stale, and a second
// request sent at once can be dropped as "no change". The window's placement, as full screen
// saves it, is the newest request, else the last one reported.

#include <cstdint>
#include <optional>

#include "core/controls/Rect.h"

namespace gs {

// A request the window manager changed (or never answered) is taken as done after this. Long
// enough for a busy machine: a request sent before the answer risks being dropped as stale.
constexpr int64_t kPlacementAnswerMs = 2000;

class PlacementRequests {
public:
    // The shell wants the window at box: returns what to send now, or nullopt (it waits).
    std::optional<Box> Request(const Box& box, int64_t now_ms);
    // The window system reports the window at box: returns a waiting request to send now.
    std::optional<Box> Reported(const Box& box, int64_t now_ms);
    // Time passes: a request out too long counts as answered; returns one to send now.
    std::optional<Box> Tick(int64_t now_ms);
    // Whether the shell still needs Tick calls.
    bool Busy() const { return m_out.has_value(); }
    Box Placement() const;

private:
    std::optional<Box> SendNext(int64_t now_ms);

    std::optional<Box> m_out;  // sent, not yet answered
    int64_t m_out_since = 0;
    std::optional<Box> m_waiting;  // to send once m_out is answered
    Box m_reported;
};

}  // namespace gs
