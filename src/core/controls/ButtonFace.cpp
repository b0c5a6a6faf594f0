#include "core/controls/ButtonFace.h"

namespace gs {

bool CheckStateAfterSet(ButtonKind kind, bool requested) { return kind != ButtonKind::Push && requested; }

bool ToggledCheck(ButtonKind kind, bool checked) { return kind == ButtonKind::Radio || !checked; }

ButtonFace ChooseFace(const ButtonFaceInput& in) {
    ButtonFace face;
    if (in.disabled) {
        face.source = in.has_disabled ? FaceSource::DisabledImage : FaceSource::FaceColour;
        face.edge = in.border ? FaceEdge::Raised : FaceEdge::None;
        face.caption = CaptionStyle::Embossed;
        return face;  // no focus rectangle on a disabled face
    }
    if (in.selected || in.checked) {
        face.source = in.has_down ? FaceSource::DownImage : FaceSource::FaceColour;
        face.caption_dx = 1;
        face.caption_dy = 1;
        face.edge = in.border ? FaceEdge::Sunken : FaceEdge::None;
    } else {
        if (!in.has_normal) {
            face.source = FaceSource::FaceColour;
        } else if (in.hover && in.has_over) {
            face.source = FaceSource::OverImage;
        } else if (in.focused && in.has_focus_image) {
            face.source = FaceSource::FocusImage;
        } else {
            face.source = FaceSource::NormalImage;
        }
        face.edge = in.border ? FaceEdge::Raised : FaceEdge::None;
    }
    face.focus_rect = in.focused && in.focus_margin > 0;
    return face;
}

Rect CaptionRect(const Rect& item, int focus_margin) {
    // Margins come from the control itself (0 in practice); clamp so nothing wraps.
    const long long inset = static_cast<long long>(focus_margin) + 2;
    const auto clamp = [](long long v) {
        return static_cast<int>(v < -0x7FFFFFFFll - 1 ? -0x7FFFFFFFll - 1 : v > 0x7FFFFFFF ? 0x7FFFFFFF : v);
    };
    return {clamp(item.left + inset), item.top, clamp(item.right - inset), item.bottom};
}

ButtonStep Next(const ButtonTrack& state, const ButtonEvent& event) {
    ButtonStep step{state, kButtonNoEffect};
    ButtonTrack& s = step.state;
    // Ends a press without a click: capture released, face raised.
    const auto abandon_press = [&] {
        if (!s.captured) return;
        s.captured = false;
        s.pressed = false;
        step.effects |= kReleaseCapture;
        if (s.pushed) {
            s.pushed = false;
            step.effects |= kSetPushed | kInvalidate;
        }
    };
    switch (event.kind) {
    case ButtonEventKind::MouseMove:
        if (s.pressed && s.captured) {
            // Dragging off the held button raises it; dragging back presses it again.
            if (event.over != s.pushed) {
                s.pushed = event.over;
                step.effects |= kSetPushed | kInvalidate;
            }
        } else if (!s.hover) {
            step.effects |= kArmLeaveTracking;
        }
        break;
    case ButtonEventKind::LeaveTrackingArmed:
        if (!s.hover) {
            s.hover = true;
            step.effects |= kInvalidate;
        }
        break;
    case ButtonEventKind::LeaveTrackingCancelled: s.hover = false; break;
    case ButtonEventKind::MouseLeave:
        s.hover = false;
        step.effects |= kInvalidate;
        break;
    case ButtonEventKind::LeftDown:
        // The press shows the down face, not the over face: hover ends with the tracking.
        if (s.hover) step.effects |= kCancelLeaveTracking;
        s.captured = true;
        s.pushed = true;
        s.pressed = true;
        step.effects |= kCaptureMouse | kSetPushed | kTakeFocus | kInvalidate;
        break;
    case ButtonEventKind::LeftUp:
        if (s.captured && event.over) step.effects |= kClick;
        if (s.captured) step.effects |= kReleaseCapture;
        if (s.pushed) step.effects |= kSetPushed | kInvalidate;
        s.pressed = false;
        s.pushed = false;
        s.captured = false;
        break;
    case ButtonEventKind::FocusLost: abandon_press(); break;
    case ButtonEventKind::Disabled:
        // A disabled button holds no press, even one whose capture has already gone.
        abandon_press();
        s.pressed = false;
        if (s.pushed) {
            s.pushed = false;
            step.effects |= kSetPushed | kInvalidate;
        }
        break;
    case ButtonEventKind::Paint:
        // A pushed look that no longer matches the cursor is corrected before anything is
        // painted, so a held button never shows a stale face.
        if (s.pressed && s.captured && event.over != s.pushed) {
            s.pushed = event.over;
            step.effects |= kSetPushed | kSkipPaint;
        }
        break;
    }
    return step;
}

}  // namespace gs
