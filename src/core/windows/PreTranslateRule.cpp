/*
 * Two pure filters that map an input kind and key to an action and the kind to deliver; the game
 * window's checks run in order, so F5 and the hot key win over Esc.
 */
#include "core/windows/PreTranslateRule.h"

namespace gs {

PreTranslateDecision PreTranslate(InputKind kind, Key key) {
    if (kind == InputKind::KeyDown && key == Key::F5) return {PreTranslateAction::Reload, kind};
    if (kind == InputKind::HotKey) return {PreTranslateAction::HotKey, kind};
    // Any kind naming Esc ends here, pointer events included, before the button remapping below.
    if (key == Key::Escape) return {PreTranslateAction::Swallow, kind};
    // The page never sees a right button: it gets a left press and release instead.
    if (kind == InputKind::RightDown) kind = InputKind::LeftDown;
    else if (kind == InputKind::RightUp) kind = InputKind::LeftUp;
    if (kind == InputKind::KeyDown || kind == InputKind::KeyUp) return {PreTranslateAction::ForwardKey, kind};
    return {PreTranslateAction::PassOn, kind};
}

PreTranslateDecision LoginPreTranslate(InputKind kind, Key key) {
    if (kind == InputKind::KeyDown && key == Key::F5) return {PreTranslateAction::Reload, kind};
    return {PreTranslateAction::PassOn, kind};
}

}  // namespace gs
