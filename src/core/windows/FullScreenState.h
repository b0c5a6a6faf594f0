#pragma once
// Full screen of the game window as a state machine. Entering saves the placement once;
// leaving restores it. The window mode is independent of it.

#include <cstdint>

namespace gs {

enum class FullScreenEvent { Enter, Leave };

// What the shell does for a step. SaveAndCover: save the window placement, move the window
// over the whole screen, then set the flag. Restore: restore the saved placement, then clear
// the flag.
enum class FullScreenAction { None, SaveAndCover, Restore };

struct FullScreenStep {
    bool on = false;
    FullScreenAction action = FullScreenAction::None;
};

FullScreenStep Next(bool on, FullScreenEvent event);

}  // namespace gs
