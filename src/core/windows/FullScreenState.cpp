#include "core/windows/FullScreenState.h"

namespace gs {

FullScreenStep Next(bool on, FullScreenEvent event) {
    if (event == FullScreenEvent::Enter) {
        // A second enter keeps the placement saved by the first.
        return on ? FullScreenStep{true, FullScreenAction::None} : FullScreenStep{true, FullScreenAction::SaveAndCover};
    }
    return on ? FullScreenStep{false, FullScreenAction::Restore} : FullScreenStep{false, FullScreenAction::None};
}

}  // namespace gs
