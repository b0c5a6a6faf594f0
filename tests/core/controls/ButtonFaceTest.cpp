#include "core/controls/ButtonFace.h"

#include <gtest/gtest.h>

using namespace gs;

TEST(ButtonFace, VisualStateTable) {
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

    EXPECT_EQ(CaptionRect({0, 0, 60, 20}, 0), (Rect{2, 0, 58, 20}));
    EXPECT_EQ(CaptionRect({10, 5, 60, 20}, 3), (Rect{15, 5, 55, 20}));
}

TEST(ButtonFace, KindAndCheckRules) {
    EXPECT_EQ(ButtonKindForStyle(0x50010000), ButtonKind::Push);
    EXPECT_EQ(ButtonKindForStyle(0x3), ButtonKind::Check);   // BS_AUTOCHECKBOX
    EXPECT_EQ(ButtonKindForStyle(0x9), ButtonKind::Radio);   // BS_AUTORADIOBUTTON
    EXPECT_EQ(ButtonKindForStyle(0xB), ButtonKind::Check);   // owner-draw bits read as check
    EXPECT_EQ(ButtonKindForStyle(0x2), ButtonKind::Push);

    EXPECT_FALSE(CheckStateAfterSet(ButtonKind::Push, 1));
    EXPECT_TRUE(CheckStateAfterSet(ButtonKind::Check, 7));
    EXPECT_FALSE(CheckStateAfterSet(ButtonKind::Radio, 0));
    EXPECT_EQ(ToggleCheckArgument(ButtonKind::Check, true), 0u);
    EXPECT_EQ(ToggleCheckArgument(ButtonKind::Check, false), 1u);
    EXPECT_EQ(ToggleCheckArgument(ButtonKind::Radio, true), 1u);
    EXPECT_TRUE(UnchecksGroup(ButtonKind::Radio, true));
    EXPECT_FALSE(UnchecksGroup(ButtonKind::Check, true));
}

class ButtonTracking : public ::testing::Test {
protected:
    uint32_t Feed(ButtonEventKind kind, bool over = false) {
        const ButtonStep step = Next(m_state, {kind, over});
        m_state = step.state;
        if (step.effects & kArmLeaveTracking) m_state = Next(m_state, {ButtonEventKind::LeaveTrackingArmed}).state;
        return step.effects;
    }
    ButtonTrack m_state;
};

TEST_F(ButtonTracking, ClickThenNormalFaceUntilNextMove) {
    EXPECT_EQ(Feed(ButtonEventKind::MouseMove, true), uint32_t{kArmLeaveTracking});
    EXPECT_TRUE(m_state.hover);
    EXPECT_EQ(Feed(ButtonEventKind::MouseMove, true), 0u);  // already armed: nothing new

    EXPECT_EQ(Feed(ButtonEventKind::LeftDown, true),
              uint32_t{kCancelLeaveTracking | kCaptureMouse | kSetPushed | kTakeFocus | kInvalidate});
    EXPECT_EQ(m_state, (ButtonTrack{false, true, true, true}));

    EXPECT_EQ(Feed(ButtonEventKind::LeftUp, true), uint32_t{kClick | kReleaseCapture | kSetPushed | kInvalidate});
    EXPECT_EQ(m_state, ButtonTrack{});  // hover stays off until the next move re-arms it
    Feed(ButtonEventKind::MouseMove, true);
    EXPECT_TRUE(m_state.hover);
}

TEST_F(ButtonTracking, DragOffAndBack) {
    Feed(ButtonEventKind::LeftDown, true);
    EXPECT_EQ(Feed(ButtonEventKind::MouseMove, false), uint32_t{kSetPushed | kInvalidate});
    EXPECT_FALSE(m_state.pushed);
    EXPECT_EQ(Feed(ButtonEventKind::MouseMove, false), 0u);
    EXPECT_EQ(Feed(ButtonEventKind::MouseMove, true), uint32_t{kSetPushed | kInvalidate});
    EXPECT_TRUE(m_state.pushed);
    Feed(ButtonEventKind::MouseMove, false);
    const uint32_t up = Feed(ButtonEventKind::LeftUp, false);  // released off the button
    EXPECT_EQ(up & kClick, 0u);
    EXPECT_EQ(m_state, ButtonTrack{});
}

TEST_F(ButtonTracking, DoubleClickIsASecondPressAndFocusLossReleases) {
    Feed(ButtonEventKind::LeftDown, true);
    EXPECT_NE(Feed(ButtonEventKind::LeftUp, true) & kClick, 0u);
    Feed(ButtonEventKind::LeftDown, true);  // the double-click arrives as a press
    EXPECT_NE(Feed(ButtonEventKind::LeftUp, true) & kClick, 0u);

    Feed(ButtonEventKind::LeftDown, true);
    EXPECT_EQ(Feed(ButtonEventKind::FocusLost), uint32_t{kReleaseCapture | kSetPushed | kInvalidate});
    EXPECT_EQ(m_state, ButtonTrack{});
    EXPECT_EQ(Feed(ButtonEventKind::FocusLost), 0u);
    EXPECT_EQ(Feed(ButtonEventKind::LeftUp, true) & kClick, 0u);  // no capture, no click

    Feed(ButtonEventKind::MouseMove, true);
    EXPECT_EQ(Feed(ButtonEventKind::MouseLeave), uint32_t{kInvalidate});
    EXPECT_FALSE(m_state.hover);
}
