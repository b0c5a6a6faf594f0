#pragma once
// The game window's filter over every input event meant for it or a window inside it,
// before the event reaches its target: F5 reloads the game page, the hot key toggles the
// tray, Esc never arrives anywhere, and the page sees the right button as the left one.

namespace gs {

// What an input event is, in the shell's words. Each shell maps its own events to these at
// its edge and the decision's kind back.
enum class InputKind {
    KeyDown,
    KeyUp,
    HotKey,
    LeftDown,
    LeftUp,
    RightDown,
    RightUp,
    Other,  // characters, system keys, pointer moves, everything else
};

// The key an event names. A shell whose events carry a key code in events that are not key
// presses names that key too, so such an event is judged by it as well.
enum class Key { Escape, F4, F5, Space, Other };

enum class PreTranslateAction {
    Reload,      // F5 down: reload the game page; consumed
    HotKey,      // the hot-key toggle; consumed
    Swallow,     // the event names Esc; consumed, whatever its kind
    ForwardKey,  // key event: hand it to the focused target the ordinary way
    PassOn,      // not consumed; goes on with `kind`
};

struct PreTranslateDecision {
    PreTranslateAction action = PreTranslateAction::PassOn;
    // The kind to deliver: right-button presses and releases become left ones.
    InputKind kind = InputKind::Other;
};

PreTranslateDecision PreTranslate(InputKind kind, Key key);

// The login window's filter: every key goes on to the login page, except F5 down, which
// reloads it, so that a page that failed to load (a player who started offline) gets another
// try without a restart. Its key-up goes on like any other.
PreTranslateDecision LoginPreTranslate(InputKind kind, Key key);

}  // namespace gs
