#include "core/controls/ButtonFace.h"

namespace gs {

ButtonKind ButtonKindForStyle(uint32_t) { return ButtonKind::Push; }
bool CheckStateAfterSet(ButtonKind, uintptr_t) { return false; }
uintptr_t ToggleCheckArgument(ButtonKind, bool) { return 0; }
ButtonFace ChooseFace(const ButtonFaceInput&) { return {}; }
Rect CaptionRect(const Rect& item, int) { return item; }
ButtonStep Next(const ButtonTrack& state, const ButtonEvent&) { return {state, kButtonNoEffect}; }

}  // namespace gs
