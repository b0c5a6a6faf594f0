#include "core/browser/BridgeTable.h"

namespace gs {

const std::vector<BridgeMethod>& StandardBridgeMethods() { static const std::vector<BridgeMethod> m; return m; }
bool BridgeTable::AddMethod(const BridgeMethod&) { return false; }
void BridgeTable::RegisterStandardMethods() {}
std::optional<int> BridgeTable::IdOfName(std::optional<std::string_view>) const { return std::nullopt; }
const BridgeMethod* BridgeTable::MethodOf(int) const { return nullptr; }
BridgeResult InvokeBridge(const BridgeTable&, int, const std::vector<BridgeArg>&, BridgePort&) { return {BridgeStatus::UnknownId, {}}; }
std::string MiniVersionText(std::string_view) { return {}; }

}  // namespace gs
