// Picture playback over arbitrary frame lists and event sequences (start, wake-up, stop,
// shown, hidden, reload). The surface steps must stay within the frames, restore only what
// was kept, clear the whole picture exactly when a loop ends, and ask for a wake-up only
// while playing on screen.
#include "core/controls/PicturePlayback.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Aborts the run on any broken rule, so the fuzzer records the input that led there.
void Check(bool ok) {
    if (!ok) abort();
}

// Hands out the input one byte at a time; past the end every read gives 0, so a cut-off input
// still yields whole frames and events.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    bool Done() const { return pos >= size; }
};

// Reads a count of 0 to 5 frames, then six bytes each: left and top shifted down by 8 so boxes can
// start outside the picture, width, height, delay and disposal 0 to 8.
std::vector<gs::PlaybackFrame> Frames(Reader& in) {
    std::vector<gs::PlaybackFrame> frames(in.Byte() % 6);
    for (auto& f : frames) {
        // A braced list evaluates its reads left to right, so input bytes 3, 10, 20, 5 give a box
        // at (-5, 2) sized 20 by 5.
        f.box = {in.Byte() - 8, in.Byte() - 8, in.Byte(), in.Byte()};
        const uint8_t d = in.Byte();
        // Bytes 0xFF and 0xFE give the two largest 32-bit delays, so extreme values reach
        // FrameDelayMs.
        f.delay = d == 0xFF ? 0xFFFFFFFFu : d == 0xFE ? 0xFFFFFFFEu : d;
        f.disposal = in.Byte() % 9;
    }
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    gs::PicturePlayback p;
    std::vector<gs::PlaybackFrame> frames = Frames(in);
    // The picture's own box; a fill equal to it counts as clearing the whole picture.
    const gs::Box picture{0, 0, 40, 30};
    p.Load(picture.width, picture.height, frames);
    // True while a SaveBox has no matching RestoreBox yet; a reload forgets it.
    bool kept = false;
    while (!in.Done()) {
        const size_t before = p.Current();
        const bool was_playing = p.Playing();
        const bool was_shown = p.Shown();
        gs::PlaybackStep step;
        const uint8_t op = in.Byte() % 6;
        switch (op) {
        case 0: step = p.Start(); break;
        case 1: step = p.Tick(); break;
        case 2: step = p.Stop(); break;
        case 3: step = p.SetShown(true); break;
        case 4: step = p.SetShown(false); break;
        // A reload returns no step, so the step checks are skipped; the new list replaces `frames`
        // so later indexing follows the loaded frames.
        case 5:
            frames = Frames(in);
            p.Load(picture.width, picture.height, frames);
            kept = false;
            Check(!p.Playing() && p.Current() == 0);
            continue;
        }
        const size_t n = frames.size();
        Check(p.FrameCount() == n);
        if (n > 0) Check(p.Current() < n);
        // Playing needs at least two frames.
        Check(!p.Playing() || n > 1);
        // A wake-up only while playing on screen, for the frame now current.
        if (step.wake == gs::WakeChange::Arm) {
            Check(p.Playing() && p.Shown());
            // The requested delay comes from the frame that is current after the step, never below
            // 50 ms.
            Check(step.wake_after_ms == gs::FrameDelayMs(frames[p.Current()].delay));
            Check(step.wake_after_ms >= 50);
        }
        if (!p.Shown() || !p.Playing()) Check(step.wake != gs::WakeChange::Arm);
        if (p.Playing() && p.Shown() && op != 0) Check(step.wake != gs::WakeChange::Cancel);

        size_t fills = 0;
        bool whole_fill = false;
        size_t draws = 0;
        for (const gs::SurfaceOp& o : step.ops) {
            Check(o.frame < n);
            switch (o.kind) {
            case gs::SurfaceOpKind::FillBox:
                ++fills;
                // Any fill other than the whole picture must clear the box of a frame with
                // disposal 2.
                if (o.box == picture) whole_fill = true;
                else Check(frames[o.frame].disposal == 2 && o.box == frames[o.frame].box);
                break;
            case gs::SurfaceOpKind::SaveBox:
                Check(frames[o.frame].disposal == 3 && o.box == frames[o.frame].box);
                kept = true;
                break;
            case gs::SurfaceOpKind::RestoreBox:
                Check(kept && frames[o.frame].disposal == 3 && o.box == frames[o.frame].box);
                kept = false;
                break;
            case gs::SurfaceOpKind::DrawFrame:
                Check(o.box == frames[o.frame].box);
                ++draws;
                Check(&o == &step.ops.back());  // the frame comes last
                break;
            }
        }
        Check(draws <= 1);
        if (op == 1) {
            if (was_playing && was_shown) {
                // Every wake-up on screen draws the next frame; the loop's end clears first.
                Check(draws == 1 && step.ops.back().frame == p.Current());
                // Example: with 3 frames and `before` 2, the current frame becomes 0, so the loop
                // wrapped; if frame 2 has disposal 2 the step holds two fills, otherwise one.
                Check(p.Current() == (before + 1) % n);
                const bool wrapped = p.Current() == 0;
                Check(fills == (frames[before].disposal == 2 ? 1u : 0u) + (wrapped ? 1u : 0u));
                if (wrapped) Check(whole_fill);
            } else {
                Check(step.ops.empty() && p.Current() == before);
            }
        }
        // Stop, show and hide change which frame is current in no case and draw nothing.
        if (op >= 2) Check(step.ops.empty() && p.Current() == before);
        // Starting while already playing leaves everything as it was.
        if (op == 0 && was_playing) Check(step.ops.empty() && step.wake == gs::WakeChange::Keep);
    }
    return 0;
}
