#include "core/windows/PreTranslateRule.h"

namespace gs {

PreTranslateDecision PreTranslate(uint32_t message, uintptr_t wparam) {
    if (message == kWmKeyDown && wparam == kVkF5) return {PreTranslateAction::Reload, message};
    if (message == kWmHotKey) return {PreTranslateAction::HotKey, message};
    // Esc's key code, in whatever message carries it (mouse key-state flags included).
    if (wparam == kVkEscapeParam) return {PreTranslateAction::Swallow, message};
    // The page never sees a right button: it gets a left press and release instead.
    if (message == kWmRButtonDown) message = kWmLButtonDown;
    else if (message == kWmRButtonUp) message = kWmLButtonUp;
    if (message == kWmKeyDown || message == kWmKeyUp) return {PreTranslateAction::ForwardKey, message};
    return {PreTranslateAction::PassOn, message};
}

}  // namespace gs
