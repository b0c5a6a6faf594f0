#include "core/windows/TrayHotKey.h"

namespace gs {

const TrayMenuItem kTrayMenu[2] = {{"", 2}, {"", kTrayOpenCommand}};
TrayStep Next(const TrayState& state, TrayEvent) { return {state, kTrayNoEffect}; }
TrayNotifyAction TrayNotify(uintptr_t, uintptr_t) { return TrayNotifyAction::Ignore; }
std::string TrayTip(std::string_view) { return {}; }

}  // namespace gs
