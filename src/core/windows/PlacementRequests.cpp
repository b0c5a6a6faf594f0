/*
 * Keeps at most one placement request out and one waiting: Request sends or parks a box, Reported
 * and Tick retire the one out and promote the waiting one through SendNext, and Placement gives
 * the newest intent.
 */
#include "core/windows/PlacementRequests.h"

namespace gs {

std::optional<Box> PlacementRequests::Request(const Box& box, int64_t now_ms) {
    Tick(now_ms);
    if (m_out) {
        m_waiting = box;
        return std::nullopt;
    }
    // Where the window already is, no answer will come.
    if (box == m_reported) return box;
    m_out = box;
    m_out_since = now_ms;
    return box;
}

std::optional<Box> PlacementRequests::Reported(const Box& box, int64_t now_ms) {
    m_reported = box;
    if (m_out && *m_out == box) return SendNext(now_ms);
    return Tick(now_ms);
}

std::optional<Box> PlacementRequests::Tick(int64_t now_ms) {
    // Sent at 1000, a request ends at a Tick of 3000; a clock that went backwards ends it too.
    if (m_out && (now_ms - m_out_since >= kPlacementAnswerMs || now_ms < m_out_since)) return SendNext(now_ms);
    return std::nullopt;
}

std::optional<Box> PlacementRequests::SendNext(int64_t now_ms) {
    m_out.reset();
    if (!m_waiting) return std::nullopt;
    m_out = m_waiting;
    m_out_since = now_ms;
    m_waiting.reset();
    return m_out;
}

Box PlacementRequests::Placement() const {
    if (m_waiting) return *m_waiting;
    if (m_out) return *m_out;
    return m_reported;
}

}  // namespace gs
