/*
 * Translates GDK key and button events into the core's input kinds and skin-button events, and
 * back into GDK button numbers and menu item data, so PreTranslate can decide and the shell can
 * deliver its answer.
 */
#include "gtk/app/CoreEvents.h"

namespace gsgtk {

gs::Key KeyOf(guint keyval) {
    switch (keyval) {
    case GDK_KEY_Escape: return gs::Key::Escape;
    case GDK_KEY_F4: return gs::Key::F4;
    case GDK_KEY_F5: return gs::Key::F5;
    case GDK_KEY_space: return gs::Key::Space;
    default: return gs::Key::Other;
    }
}

gs::InputKind InputKindOfKey(const GdkEventKey& event) {
    // F4 in our own window is the hot key where no global route carries it (and where the
    // display's grab does, the grab takes the key before any window sees it).
    constexpr guint modifiers = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK;
    // Shift, Ctrl, Alt or Super held with F4 makes it an ordinary key press, not the hot key.
    if (event.type == GDK_KEY_PRESS && event.keyval == GDK_KEY_F4 && !(event.state & modifiers))
        return gs::InputKind::HotKey;
    if (event.type == GDK_KEY_PRESS) return gs::InputKind::KeyDown;
    if (event.type == GDK_KEY_RELEASE) return gs::InputKind::KeyUp;
    return gs::InputKind::Other;
}

gs::InputKind InputKindOfButton(const GdkEventButton& event) {
    const bool press = event.type == GDK_BUTTON_PRESS;
    const bool release = event.type == GDK_BUTTON_RELEASE;
    if (event.button == GDK_BUTTON_PRIMARY) {
        if (press) return gs::InputKind::LeftDown;
        if (release) return gs::InputKind::LeftUp;
    } else if (event.button == GDK_BUTTON_SECONDARY) {
        if (press) return gs::InputKind::RightDown;
        if (release) return gs::InputKind::RightUp;
    }
    return gs::InputKind::Other;
}

guint ButtonFor(gs::InputKind kind, guint button) {
    switch (kind) {
    case gs::InputKind::LeftDown:
    case gs::InputKind::LeftUp: return GDK_BUTTON_PRIMARY;
    case gs::InputKind::RightDown:
    case gs::InputKind::RightUp: return GDK_BUTTON_SECONDARY;
    default: return button;
    }
}

guint GameWindowButton(const GdkEventButton& event) {
    // A right press maps to RightDown, PreTranslate turns it into LeftDown, and ButtonFor gives
    // back GDK_BUTTON_PRIMARY; a middle press stays Other and keeps its own number.
    return ButtonFor(gs::PreTranslate(InputKindOfButton(event), gs::Key::Other).kind, event.button);
}

std::optional<gs::ButtonEvent> ButtonEventOf(const GdkEvent& event, bool pressed, bool over) {
    using K = gs::ButtonEventKind;
    switch (event.type) {
    case GDK_MOTION_NOTIFY: return gs::ButtonEvent{K::MouseMove, over};
    case GDK_LEAVE_NOTIFY:
        if (pressed) return std::nullopt;
        return gs::ButtonEvent{K::MouseLeave, false};
    case GDK_BUTTON_PRESS:
        if (event.button.button != GDK_BUTTON_PRIMARY) return std::nullopt;
        return gs::ButtonEvent{K::LeftDown, true};
    case GDK_2BUTTON_PRESS:
        // GDK sends a second plain press before this one: a double-click is that press.
        if (event.button.button != GDK_BUTTON_PRIMARY || pressed) return std::nullopt;
        return gs::ButtonEvent{K::LeftDown, true};
    case GDK_BUTTON_RELEASE:
        if (event.button.button != GDK_BUTTON_PRIMARY) return std::nullopt;
        return gs::ButtonEvent{K::LeftUp, over};
    case GDK_FOCUS_CHANGE:
        // Only losing the focus matters; gaining it reports nothing.
        if (event.focus_change.in) return std::nullopt;
        return gs::ButtonEvent{K::FocusLost, false};
    // A broken grab ends a held press just as lost focus does.
    case GDK_GRAB_BROKEN: return gs::ButtonEvent{K::FocusLost, false};
    default: return std::nullopt;
    }
}

// Close is 1 and Open 2; TrayCommandOf reads them back, and any other value, 0 included, gives no
// command.
guint MenuDataOf(gs::TrayCommand command) { return command == gs::TrayCommand::Close ? 1 : 2; }

std::optional<gs::TrayCommand> TrayCommandOf(guint menu_data) {
    if (menu_data == 1) return gs::TrayCommand::Close;
    if (menu_data == 2) return gs::TrayCommand::Open;
    return std::nullopt;
}

}  // namespace gsgtk
