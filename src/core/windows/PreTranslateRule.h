#pragma once
// The game window's filter over every queued message meant for it or a window inside it.

#include <cstdint>

namespace gs {

constexpr uint32_t kWmKeyDown = 0x0100;
constexpr uint32_t kWmKeyUp = 0x0101;
constexpr uint32_t kWmHotKey = 0x0312;
constexpr uint32_t kWmLButtonDown = 0x0201;
constexpr uint32_t kWmLButtonUp = 0x0202;
constexpr uint32_t kWmRButtonDown = 0x0204;
constexpr uint32_t kWmRButtonUp = 0x0205;
constexpr uint32_t kWmForwardMsg = 0x037F;
constexpr uintptr_t kVkF5 = 0x74;
constexpr uintptr_t kVkEscapeParam = 27;

enum class PreTranslateAction {
    Reload,        // F5 down: reload the game page; consumed
    HotKey,        // the hot-key toggle; consumed
    Swallow,       // wParam 27 (Esc, or the same bits in any message); consumed
    ForwardKey,    // key message: send WM_FORWARDMSG to the window, return its answer
    PassOn,        // base pre-translation (tool tips only), not consumed
};

struct PreTranslateDecision {
    PreTranslateAction action = PreTranslateAction::PassOn;
    // The message number to leave in the message: right-button presses become left ones.
    uint32_t message = 0;
};

PreTranslateDecision PreTranslate(uint32_t message, uintptr_t wparam);

}  // namespace gs
