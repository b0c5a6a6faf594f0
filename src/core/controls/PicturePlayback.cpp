#include "core/controls/PicturePlayback.h"

#include <utility>

namespace gs {

namespace {

constexpr uint32_t kUntimed = 0xFFFFFFFFu;  // a frame without a graphic control extension
constexpr uint32_t kShortDelayMs = 100;

}  // namespace

uint32_t FrameDelayMs(uint32_t delay) {
    // An untimed frame gets the short delay too, rather than standing still for weeks.
    if (delay < 5 || delay == kUntimed) return kShortDelayMs;
    const uint64_t ms = uint64_t{delay} * 10;
    return ms > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(ms);
}

void PicturePlayback::Load(int width, int height, std::vector<PlaybackFrame> frames) {
    m_frames = std::move(frames);
    m_picture = {0, 0, width, height};
    m_current = 0;
    m_playing = false;
    m_kept = false;
}

PlaybackStep PicturePlayback::Due() const {
    PlaybackStep step;
    if (m_playing && m_shown) {
        step.wake = WakeChange::Arm;
        step.wake_after_ms = FrameDelayMs(m_frames[m_current].delay);
    } else {
        step.wake = WakeChange::Cancel;
    }
    return step;
}

void PicturePlayback::Dispose(std::vector<SurfaceOp>& ops) {
    const PlaybackFrame& f = m_frames[m_current];
    if (f.disposal == 2) {
        ops.push_back({SurfaceOpKind::FillBox, m_current, f.box});
    } else if (f.disposal == 3 && m_kept) {
        ops.push_back({SurfaceOpKind::RestoreBox, m_current, f.box});
        m_kept = false;
    }
}

void PicturePlayback::Draw(std::vector<SurfaceOp>& ops) {
    const PlaybackFrame& f = m_frames[m_current];
    if (f.disposal == 3) {
        ops.push_back({SurfaceOpKind::SaveBox, m_current, f.box});
        m_kept = true;
    }
    ops.push_back({SurfaceOpKind::DrawFrame, m_current, f.box});
}

PlaybackStep PicturePlayback::Start() {
    if (m_frames.empty() || m_playing) return {};
    if (m_frames.size() == 1) {
        // Only one frame of an animation decoded: it is shown where it belongs, once.
        PlaybackStep step;
        step.ops.push_back({SurfaceOpKind::DrawFrame, 0, m_frames[0].box});
        return step;
    }
    m_playing = true;
    std::vector<SurfaceOp> ops;
    Dispose(ops);
    Draw(ops);
    PlaybackStep step = Due();
    step.ops = std::move(ops);
    return step;
}

PlaybackStep PicturePlayback::Tick() {
    // A wake-up that was on its way when playback stopped or the picture was hidden.
    if (!m_playing || !m_shown) return Due();
    std::vector<SurfaceOp> ops;
    Dispose(ops);
    if (++m_current >= m_frames.size()) {
        m_current = 0;
        ops.push_back({SurfaceOpKind::FillBox, 0, m_picture});
    }
    Draw(ops);
    PlaybackStep step = Due();
    step.ops = std::move(ops);
    return step;
}

PlaybackStep PicturePlayback::Stop() {
    m_playing = false;
    return Due();
}

PlaybackStep PicturePlayback::SetShown(bool shown) {
    if (shown == m_shown) return {};
    m_shown = shown;
    // Shown again: the current frame is still on the surface and gets its whole delay.
    return m_playing ? Due() : PlaybackStep{};
}

}  // namespace gs
