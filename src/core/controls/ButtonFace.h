#pragma once
// Skin button decisions: which face and caption placement each visual state gets, the check
// state rules, and the hover/press tracking as a small state machine whose effects the shell
// performs.

#include <cstdint>

#include "core/controls/Rect.h"

namespace gs {

enum class ButtonKind { Push, Check, Radio };

// Check state after a request to set it: push buttons never hold a check.
bool CheckStateAfterSet(ButtonKind kind, bool requested);
// The state a click or the space bar asks a non-push button for: a check box turns over,
// a radio turns on.
bool ToggledCheck(ButtonKind kind, bool checked);
// A radio that turns on unchecks the rest of its group.
inline bool UnchecksGroup(ButtonKind kind, bool new_state) { return kind == ButtonKind::Radio && new_state; }

struct ButtonFaceInput {
    bool disabled = false;
    bool selected = false;  // the pushed state
    bool focused = false;   // has the keyboard focus
    bool checked = false;
    bool hover = false;
    bool has_normal = false;
    bool has_down = false;
    bool has_over = false;
    bool has_focus_image = false;
    bool has_disabled = false;
    bool border = false;
    int focus_margin = 0;
};

enum class FaceSource { FaceColour, NormalImage, DownImage, OverImage, FocusImage, DisabledImage };
enum class CaptionStyle { Normal, Embossed };
enum class FaceEdge { None, Raised, Sunken };

struct ButtonFace {
    FaceSource source = FaceSource::FaceColour;
    FaceEdge edge = FaceEdge::None;
    // Embossed: highlight colour at the caption rectangle, then grey text at it moved (-1, -1).
    CaptionStyle caption = CaptionStyle::Normal;
    int caption_dx = 0;  // offset of the caption rectangle (pressed faces move it by +1, +1)
    int caption_dy = 0;
    bool focus_rect = false;  // draw a focus rectangle inset by the focus margin
};

ButtonFace ChooseFace(const ButtonFaceInput& in);

// The caption rectangle: the item rectangle narrowed by focus margin + 2 on each side.
Rect CaptionRect(const Rect& item, int focus_margin);

// Hover and press tracking. `pushed` is the face's pressed look and `captured` the mouse
// capture. A shell whose platform button keeps those two itself copies them in before each
// event; a shell without one keeps them here.
struct ButtonTrack {
    bool hover = false;    // the pointer is over the control and leave-tracking is armed
    bool pressed = false;  // the left button went down here and has not come up
    bool pushed = false;
    bool captured = false;

    bool operator==(const ButtonTrack& o) const {
        return hover == o.hover && pressed == o.pressed && pushed == o.pushed && captured == o.captured;
    }
};

enum class ButtonEventKind {
    MouseMove,               // over: the point is over the control
    LeaveTrackingArmed,      // the shell armed leave-tracking as asked
    LeaveTrackingCancelled,  // the shell cancelled it as asked
    MouseLeave,
    LeftDown,   // a double-click is handled as a second press
    LeftUp,     // over: released over the control
    FocusLost,  // also: the platform took the capture away
    Disabled,
    Paint,  // over: the cursor is over the control as the face is painted
};

struct ButtonEvent {
    ButtonEventKind kind = ButtonEventKind::MouseMove;
    bool over = false;
};

// Effects for the shell, as bits.
enum ButtonEffect : uint32_t {
    kButtonNoEffect = 0,
    kArmLeaveTracking = 1u << 0,     // then feed LeaveTrackingArmed on success
    kCancelLeaveTracking = 1u << 1,  // then feed LeaveTrackingCancelled on success
    kCaptureMouse = 1u << 2,
    kReleaseCapture = 1u << 3,
    kSetPushed = 1u << 4,  // set the pushed look to the new state's `pushed`
    kTakeFocus = 1u << 5,
    kInvalidate = 1u << 6,
    kClick = 1u << 7,      // the click, to the owner
    kSkipPaint = 1u << 8,  // paint nothing now: the pushed change brings a fresh paint
};

struct ButtonStep {
    ButtonTrack state;
    uint32_t effects = kButtonNoEffect;
};

ButtonStep Next(const ButtonTrack& state, const ButtonEvent& event);

}  // namespace gs
