#include "core/windows/FullScreenState.h"

namespace gs {

FullScreenStep Next(bool on, FullScreenEvent) { return {on, FullScreenAction::None}; }

}  // namespace gs
