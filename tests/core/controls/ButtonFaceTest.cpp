/*
 * Tests a button's drawing and input rules. ChooseFace turns which images exist and the state
 * flags into a face source, caption style and offset, edge and focus rectangle. The check helpers
 * give check and radio state. Next is a state machine: it takes a ButtonTrack and an event and
 * returns a new state plus effect bits for the shell to carry out. The shell then reports, as
 * further events, whether arming or cancelling leave tracking succeeded.
 */
#include "core/controls/ButtonFace.h"

#include <gtest/gtest.h>

#include <vector>

using namespace gs;

TEST(ButtonFace, VisualStateTable) {
    // Every image is present and no state flag is set, so each case turns on only what it tests.
    const auto all = [] {
        ButtonFaceInput in;
        in.has_normal = in.has_down = in.has_over = in.has_focus_image = in.has_disabled = true;
        return in;
    };
    struct Case {
        const char* name;
        ButtonFaceInput in;
        FaceSource source;
        CaptionStyle caption;
        int offset;
    };
    ButtonFaceInput disabled = all();
    disabled.disabled = disabled.selected = disabled.hover = disabled.focused = true;
    ButtonFaceInput disabled_no_image = disabled;
    disabled_no_image.has_disabled = false;
    ButtonFaceInput pushed = all();
    pushed.selected = pushed.hover = true;
    ButtonFaceInput pushed_no_down = pushed;
    pushed_no_down.has_down = false;
    ButtonFaceInput checked = all();
    checked.checked = true;
    ButtonFaceInput no_normal = all();
    no_normal.has_normal = false;
    no_normal.hover = no_normal.focused = true;
    ButtonFaceInput hover = all();
    hover.hover = hover.focused = true;
    ButtonFaceInput hover_no_over = hover;
    hover_no_over.has_over = false;
    ButtonFaceInput focus_no_image = hover_no_over;
    focus_no_image.has_focus_image = false;
    // Disabled comes first, with an embossed caption. Next comes pushed (selected with hover) or
    // checked, which uses the down image and moves the caption one pixel right and down. Then
    // over, then the focus image, then normal. A missing disabled or down image gives the face
    // colour. A missing over or focus image falls to the next image. Without a normal image, over
    // and focus are ignored.
    const Case cases[] = {
        {"disabled wins over everything", disabled, FaceSource::DisabledImage, CaptionStyle::Embossed, 0},
        {"disabled without image", disabled_no_image, FaceSource::FaceColour, CaptionStyle::Embossed, 0},
        {"pushed", pushed, FaceSource::DownImage, CaptionStyle::Normal, 1},
        {"pushed without down image", pushed_no_down, FaceSource::FaceColour, CaptionStyle::Normal, 1},
        {"checked", checked, FaceSource::DownImage, CaptionStyle::Normal, 1},
        {"no normal image ignores over and focus", no_normal, FaceSource::FaceColour, CaptionStyle::Normal, 0},
        {"hover before focus", hover, FaceSource::OverImage, CaptionStyle::Normal, 0},
        {"focus image when no over image", hover_no_over, FaceSource::FocusImage, CaptionStyle::Normal, 0},
        {"normal", focus_no_image, FaceSource::NormalImage, CaptionStyle::Normal, 0},
        {"resting", all(), FaceSource::NormalImage, CaptionStyle::Normal, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ButtonFace f = ChooseFace(c.in);
        EXPECT_EQ(f.source, c.source);
        EXPECT_EQ(f.caption, c.caption);
        EXPECT_EQ(f.caption_dx, c.offset);
        EXPECT_EQ(f.caption_dy, c.offset);
        EXPECT_EQ(f.edge, FaceEdge::None);
        EXPECT_FALSE(f.focus_rect);  // margin 0
    }
}

// A border is raised, sunken when selected, and raised again once disabled. A focus rectangle
// needs focus and a margin above 0, and is never drawn while disabled.
TEST(ButtonFace, BorderFocusRectAndCaptionRect) {
    ButtonFaceInput in;
    in.has_normal = true;
    in.border = true;
    in.focused = true;
    in.focus_margin = 3;
    EXPECT_EQ(ChooseFace(in).edge, FaceEdge::Raised);
    EXPECT_TRUE(ChooseFace(in).focus_rect);
    in.selected = true;
    EXPECT_EQ(ChooseFace(in).edge, FaceEdge::Sunken);
    EXPECT_TRUE(ChooseFace(in).focus_rect);
    in.disabled = true;
    EXPECT_EQ(ChooseFace(in).edge, FaceEdge::Raised);
    EXPECT_FALSE(ChooseFace(in).focus_rect);

    // The left and right edges move in by the margin plus 2: margin 0 turns 0..60 into 2..58, and
    // margin 3 turns 10..60 into 15..55. Top and bottom stay put.
    EXPECT_EQ(CaptionRect({0, 0, 60, 20}, 0), (Rect{2, 0, 58, 20}));
    EXPECT_EQ(CaptionRect({10, 5, 60, 20}, 3), (Rect{15, 5, 55, 20}));
}

// A push button never keeps a check. Setting a check box checks it. A click flips a check box but
// leaves a checked radio checked. Checking a radio unchecks its group.
TEST(ButtonFace, CheckRules) {
    EXPECT_FALSE(CheckStateAfterSet(ButtonKind::Push, true));
    EXPECT_TRUE(CheckStateAfterSet(ButtonKind::Check, true));
    EXPECT_FALSE(CheckStateAfterSet(ButtonKind::Radio, false));
    EXPECT_FALSE(ToggledCheck(ButtonKind::Check, true));
    EXPECT_TRUE(ToggledCheck(ButtonKind::Check, false));
    EXPECT_TRUE(ToggledCheck(ButtonKind::Radio, true));
    EXPECT_TRUE(UnchecksGroup(ButtonKind::Radio, true));
    EXPECT_FALSE(UnchecksGroup(ButtonKind::Check, true));
}

namespace {

using E = ButtonEventKind;

// One event and what the shell must do for it; the shell's answers to arming and cancelling
// leave-tracking (success) are fed back as the shells do.
struct Feed {
    ButtonEventKind kind;
    // Whether the pointer is over the button when the event arrives.
    bool over;
    uint32_t effects;
};

struct TrackCase {
    const char* name;
    std::vector<Feed> feeds;
    ButtonTrack end;  // hover, pressed, pushed, captured
};

// A press inside captures the mouse, shows the pushed look, takes focus and repaints; kRelease
// undoes the capture and the pushed look.
constexpr uint32_t kPress = kCaptureMouse | kSetPushed | kTakeFocus | kInvalidate;
constexpr uint32_t kRelease = kReleaseCapture | kSetPushed | kInvalidate;

}  // namespace

TEST(ButtonTracking, EventTable) {
    // A press cancels leave tracking only if hover was on. A click needs the release inside while
    // the press is still held. Dragging off or back changes the pushed look only on the move that
    // crosses the edge. Losing focus or being disabled drops the press, so the later release
    // clicks nothing.
    const TrackCase cases[] = {
        {"hover arms once, click, then the normal face until the next move",
         {{E::MouseMove, true, kArmLeaveTracking},
          {E::MouseMove, true, 0},
          {E::LeftDown, true, kCancelLeaveTracking | kPress},
          {E::LeftUp, true, kClick | kRelease}},
         {false, false, false, false}},
        {"the next move after a click re-arms hover",
         {{E::LeftDown, true, kPress}, {E::LeftUp, true, kClick | kRelease}, {E::MouseMove, true, kArmLeaveTracking}},
         {true, false, false, false}},
        {"drag off raises, back on presses again, release inside clicks",
         {{E::LeftDown, true, kPress},
          {E::MouseMove, false, kSetPushed | kInvalidate},
          {E::MouseMove, false, 0},
          {E::MouseMove, true, kSetPushed | kInvalidate},
          {E::MouseMove, true, 0},
          {E::LeftUp, true, kClick | kRelease}},
         {false, false, false, false}},
        {"release outside: no click, the face was already raised",
         {{E::LeftDown, true, kPress},
          {E::MouseMove, false, kSetPushed | kInvalidate},
          {E::LeftUp, false, kReleaseCapture}},
         {false, false, false, false}},
        {"a double-click arrives as a second press and clicks again",
         {{E::LeftDown, true, kPress},
          {E::LeftUp, true, kClick | kRelease},
          {E::LeftDown, true, kPress},
          {E::LeftUp, true, kClick | kRelease}},
         {false, false, false, false}},
        {"focus loss while held releases the capture; the release then clicks nothing",
         {{E::LeftDown, true, kPress},
          {E::FocusLost, false, kRelease},
          {E::FocusLost, false, 0},
          {E::MouseMove, true, kArmLeaveTracking},
          {E::LeftUp, true, 0}},
         {true, false, false, false}},
        {"focus loss without a press changes nothing",
         {{E::MouseMove, true, kArmLeaveTracking}, {E::FocusLost, false, 0}},
         {true, false, false, false}},
        {"disabled while held: press abandoned, no click",
         {{E::LeftDown, true, kPress}, {E::Disabled, false, kRelease}, {E::LeftUp, true, 0}},
         {false, false, false, false}},
        {"disabled while dragged off: capture released, face already raised",
         {{E::LeftDown, true, kPress},
          {E::MouseMove, false, kSetPushed | kInvalidate},
          {E::Disabled, false, kReleaseCapture}},
         {false, false, false, false}},
        {"disabled after the capture went elsewhere still drops the press",
         {{E::LeftDown, true, kPress}, {E::FocusLost, false, kRelease}, {E::Disabled, false, 0}},
         {false, false, false, false}},
        {"leave clears hover and repaints",
         {{E::MouseMove, true, kArmLeaveTracking}, {E::MouseLeave, false, kInvalidate}},
         {false, false, false, false}},
        {"paint corrects a stale pushed look before painting",
         {{E::LeftDown, true, kPress},
          {E::Paint, false, kSetPushed | kSkipPaint},
          {E::Paint, false, 0},
          {E::Paint, true, kSetPushed | kSkipPaint}},
         {false, true, true, true}},
        {"paint without a press paints",
         {{E::Paint, true, 0}, {E::MouseMove, true, kArmLeaveTracking}, {E::Paint, false, 0}},
         {true, false, false, false}},
    };
    for (const TrackCase& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonTrack state;
        for (size_t i = 0; i < c.feeds.size(); ++i) {
            SCOPED_TRACE(i);
            // The returned state replaces the old one before any feedback is applied.
            const ButtonStep step = Next(state, {c.feeds[i].kind, c.feeds[i].over});
            EXPECT_EQ(step.effects, c.feeds[i].effects);
            state = step.state;
            // Hover turns on only after LeaveTrackingArmed and off only after
            // LeaveTrackingCancelled, as the shell would report them.
            if (step.effects & kArmLeaveTracking) state = Next(state, {E::LeaveTrackingArmed, false}).state;
            if (step.effects & kCancelLeaveTracking) state = Next(state, {E::LeaveTrackingCancelled, false}).state;
        }
        // In the paint case, Paint brings the pushed look back in line with whether the pointer is
        // over and skips that paint, so the press and capture survive.
        EXPECT_EQ(state, c.end);
    }
}

TEST(ButtonTracking, TrackingThatCannotBeArmedOrCancelledKeepsHoverAsItWas) {
    // Arming failed: no LeaveTrackingArmed, hover stays off and the next move asks again.
    ButtonStep step = Next(ButtonTrack{}, {E::MouseMove, true});
    EXPECT_FALSE(step.state.hover);
    EXPECT_EQ(Next(step.state, {E::MouseMove, true}).effects, uint32_t{kArmLeaveTracking});
    // Cancelling failed on a press: hover stays on under the pressed face.
    ButtonTrack hovering;
    hovering.hover = true;
    step = Next(hovering, {E::LeftDown, true});
    EXPECT_TRUE(step.state.hover);
    EXPECT_TRUE(step.state.pressed);
}
