#include "core/windows/PreTranslateRule.h"

namespace gs {

PreTranslateDecision PreTranslate(uint32_t message, uintptr_t) { return {PreTranslateAction::PassOn, message}; }

}  // namespace gs
