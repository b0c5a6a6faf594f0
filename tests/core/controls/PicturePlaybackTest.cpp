// Playback of an animated picture: frame timing, disposal order, the clear after each loop,
// and no wake-ups while the picture is not shown.
#include "core/controls/PicturePlayback.h"

#include <gtest/gtest.h>

#include <vector>

using namespace gs;

namespace {

using O = SurfaceOpKind;
using Ops = std::vector<SurfaceOp>;

SurfaceOp Fill(const Box& b) { return {O::FillBox, 0, b}; }
SurfaceOp FillFrame(size_t i, const Box& b) { return {O::FillBox, i, b}; }
SurfaceOp Save(size_t i, const Box& b) { return {O::SaveBox, i, b}; }
SurfaceOp Restore(size_t i, const Box& b) { return {O::RestoreBox, i, b}; }
SurfaceOp Draw(size_t i, const Box& b) { return {O::DrawFrame, i, b}; }

const Box kA{0, 0, 40, 30};
const Box kB{5, 6, 10, 12};
const Box kC{20, 1, 8, 8};
const Box kAll{0, 0, 40, 30};

}  // namespace

TEST(PicturePlayback, FrameDelays) {
    struct Case {
        uint32_t delay;
        uint32_t ms;
    };
    const Case cases[] = {
        {0, 100},
        {1, 100},
        {4, 100},  // the short-delay rule
        {5, 50},
        {50, 500},
        {65535, 655350},
        {0xFFFFFFFFu, 100},          // a frame without timing
        {0xFFFFFFFEu, 0xFFFFFFFFu},  // saturates instead of wrapping
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        EXPECT_EQ(FrameDelayMs(c.delay), c.ms);
    }
}

TEST(PicturePlayback, StepsOfTwoLoops) {
    // Three frames: plain, restore to background, restore to previous.
    PicturePlayback p;
    p.Load(40, 30, {{kA, 0, 1}, {kB, 50, 2}, {kC, 7, 3}});
    struct Expect {
        const char* name;
        Ops ops;
        uint32_t wake_ms;
    };
    const Expect steps[] = {
        {"start: the first frame, shown for the short delay", {Draw(0, kA)}, 100},
        {"second frame", {Draw(1, kB)}, 500},
        {"second disposed to background, third drawn over a saved area",
         {FillFrame(1, kB), Save(2, kC), Draw(2, kC)},
         70},
        {"end of the loop: the third is restored, everything cleared, the first again",
         {Restore(2, kC), Fill(kAll), Draw(0, kA)},
         100},
        {"second loop is the same", {Draw(1, kB)}, 500},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].name);
        const PlaybackStep step = i == 0 ? p.Start() : p.Tick();
        EXPECT_EQ(step.ops, steps[i].ops);
        EXPECT_EQ(step.wake, WakeChange::Arm);
        EXPECT_EQ(step.wake_after_ms, steps[i].wake_ms);
    }
    EXPECT_EQ(p.Current(), 1u);
}

TEST(PicturePlayback, StopAndRestartGoOnAtTheFrameWhereItStopped) {
    PicturePlayback p;
    p.Load(40, 30, {{kA, 10, 0}, {kB, 10, 2}, {kC, 10, 3}});
    p.Start();
    p.Tick();
    EXPECT_EQ(p.Stop().wake, WakeChange::Cancel);
    EXPECT_FALSE(p.Playing());
    EXPECT_TRUE(p.Tick().ops.empty());  // a wake-up already on its way does nothing
    // The restart first disposes of the frame it stopped at.
    PlaybackStep step = p.Start();
    EXPECT_EQ(step.ops, (Ops{FillFrame(1, kB), Draw(1, kB)}));
    // Starting what already plays changes nothing, the wake-up included.
    step = p.Start();
    EXPECT_TRUE(step.ops.empty());
    EXPECT_EQ(step.wake, WakeChange::Keep);

    // Stopped while a "restore to previous" frame is up: the restart puts back what was
    // under it once, and keeps the area again before drawing it.
    p.Tick();
    p.Stop();
    EXPECT_EQ(p.Start().ops, (Ops{Restore(2, kC), Save(2, kC), Draw(2, kC)}));
}

TEST(PicturePlayback, OneFrameIsDrawnOnceAndNothingPlays) {
    PicturePlayback p;
    EXPECT_TRUE(p.Start().ops.empty());  // nothing loaded
    p.Load(40, 30, {{kB, 0, 3}});
    PlaybackStep step = p.Start();
    EXPECT_EQ(step.ops, (Ops{Draw(0, kB)}));
    EXPECT_EQ(step.wake, WakeChange::Keep);
    EXPECT_FALSE(p.Playing());
}

TEST(PicturePlayback, NoFrameIsDueWhileNotShown) {
    PicturePlayback p;
    p.Load(40, 30, {{kA, 20, 0}, {kB, 30, 0}});
    EXPECT_TRUE(p.SetShown(false).ops.empty());
    // Playing while hidden draws the frame into the surface but asks for no wake-up.
    PlaybackStep step = p.Start();
    EXPECT_EQ(step.ops, (Ops{Draw(0, kA)}));
    EXPECT_EQ(step.wake, WakeChange::Cancel);
    // A stray wake-up advances nothing.
    step = p.Tick();
    EXPECT_TRUE(step.ops.empty());
    EXPECT_EQ(step.wake, WakeChange::Cancel);
    EXPECT_EQ(p.Current(), 0u);
    // Shown: the frame on the surface gets its whole delay, then playback goes on.
    step = p.SetShown(true);
    EXPECT_TRUE(step.ops.empty());
    EXPECT_EQ(step.wake, WakeChange::Arm);
    EXPECT_EQ(step.wake_after_ms, 200u);
    EXPECT_EQ(p.Tick().ops, (Ops{Draw(1, kB)}));
    // Hidden mid-loop: the wake-up is cancelled, and showing twice arms once.
    EXPECT_EQ(p.SetShown(false).wake, WakeChange::Cancel);
    EXPECT_EQ(p.SetShown(true).wake_after_ms, 300u);
    EXPECT_EQ(p.SetShown(true).wake, WakeChange::Keep);
    // Shown or hidden while stopped arms nothing.
    p.Stop();
    EXPECT_NE(p.SetShown(false).wake, WakeChange::Arm);
    EXPECT_NE(p.SetShown(true).wake, WakeChange::Arm);
}

TEST(PicturePlayback, LoadStartsOverAndKeepsWhetherShown) {
    PicturePlayback p;
    p.SetShown(false);
    p.Load(40, 30, {{kA, 0, 0}, {kC, 0, 3}});
    p.Start();
    p.SetShown(true);
    p.Tick();  // frame 1 keeps the area under it
    p.Load(40, 30, {{kA, 0, 3}, {kB, 0, 0}});
    EXPECT_FALSE(p.Playing());
    EXPECT_TRUE(p.Shown());
    EXPECT_EQ(p.Current(), 0u);
    // Nothing kept from the old picture is restored into the new one.
    EXPECT_EQ(p.Start().ops, (Ops{Save(0, kA), Draw(0, kA)}));
}
