#pragma once
// Playback of an animated picture: which frame is drawn, what happens to the surface between
// frames (each frame's disposal, the clear at the end of every loop) and when the next frame
// is due. The shell keeps the decoded frames and the surface, does what each step names, in
// order, and wakes the playback when it says so. While the picture is not shown no frame is
// ever due, so a hidden picture costs no wake-ups; it goes on where it was once shown again.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/controls/Rect.h"

namespace gs {

struct PlaybackFrame {
    Box box;             // where the frame goes on the surface
    uint32_t delay = 0;  // hundredths of a second; GifFrameFile::kNoDelay when untimed
    int disposal = 0;    // 2: back to the background, 3: back to what was under it
};

// How long a frame stays: 100 ms for a delay below 5 or an untimed frame, else delay x 10 ms.
uint32_t FrameDelayMs(uint32_t delay);

enum class SurfaceOpKind {
    FillBox,     // fill `box` with the background colour
    SaveBox,     // keep the pixels under `box`, replacing whatever was kept
    RestoreBox,  // put the kept pixels back at `box` (if any were kept), then drop them
    DrawFrame,   // render frame `frame` into `box`
};

struct SurfaceOp {
    SurfaceOpKind kind = SurfaceOpKind::FillBox;
    size_t frame = 0;
    Box box;

    bool operator==(const SurfaceOp& o) const { return kind == o.kind && frame == o.frame && box == o.box; }
};

// What the shell does with its one wake-up timer after a step.
enum class WakeChange {
    Keep,    // leave it as it is
    Cancel,  // no frame is due
    Arm,     // the next frame is due after `wake_after_ms`, replacing any armed wake-up
};

struct PlaybackStep {
    std::vector<SurfaceOp> ops;  // in order
    WakeChange wake = WakeChange::Keep;
    uint32_t wake_after_ms = 0;
};

class PicturePlayback {
public:
    // A new picture of `width` x `height` with its frames in file order. Playback stops and
    // starts over at the first frame; whether the picture is shown is kept.
    void Load(int width, int height, std::vector<PlaybackFrame> frames);

    // Several frames: starts playing at the current frame, after applying its disposal (a
    // restart goes on where the last stop left off). One frame: draws it, nothing more.
    // While already playing: nothing.
    PlaybackStep Start();
    // The wake-up came: the current frame is disposed of, the next one drawn; after the last
    // frame the whole surface is cleared and the first comes again, for ever.
    PlaybackStep Tick();
    // Stops; the current frame stays current.
    PlaybackStep Stop();
    // The picture (or a window holding it) was shown or hidden.
    PlaybackStep SetShown(bool shown);

    bool Playing() const { return m_playing; }
    bool Shown() const { return m_shown; }
    size_t Current() const { return m_current; }
    size_t FrameCount() const { return m_frames.size(); }

private:
    PlaybackStep Due() const;
    void Dispose(std::vector<SurfaceOp>& ops);
    void Draw(std::vector<SurfaceOp>& ops);

    std::vector<PlaybackFrame> m_frames;
    Box m_picture;
    size_t m_current = 0;
    bool m_playing = false;
    bool m_shown = true;
    bool m_kept = false;  // pixels under the current frame are kept for its disposal
};

}  // namespace gs
