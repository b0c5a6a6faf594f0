/*
 * Keeps the bridge's name-to-id and id-to-method maps, which AddMethod fills together, so a name
 * and its id are present or absent as a pair. Invoke looks the id up, checks the caller and the
 * argument count, and reverses the arguments into script order. It then runs home, clear_cache and
 * get_mini_ver at once, and every other action only when the method's target matches the port's
 * owner window. Both InvokeBridge overloads share Invoke; only the one with a context applies
 * BridgeCallAllowed and ShowGameAddress.
 */
#include "core/browser/BridgeTable.h"

namespace gs {

// A function-local static, built on the first call and shared by every table.
const std::vector<BridgeMethod>& StandardBridgeMethods() {
    static const std::vector<BridgeMethod> methods = {
        {"home", 0, BridgeTarget::Either, BridgeAction::Home},
        {"set_name", 1, BridgeTarget::Game, BridgeAction::SetName},
        {"show_game", 1, BridgeTarget::Login, BridgeAction::ShowGame},
        {"close_login", 0, BridgeTarget::Login, BridgeAction::CloseLogin},
        {"show_login", 0, BridgeTarget::Login, BridgeAction::ShowLogin},
        {"clear_cache", 0, BridgeTarget::Either, BridgeAction::ClearCache},
        {"full_screen", 0, BridgeTarget::Game, BridgeAction::FullScreen},
        {"set_window", 0, BridgeTarget::Game, BridgeAction::SetWindow},
        {"get_mini_ver", 0, BridgeTarget::Either, BridgeAction::MiniVer},
    };
    return methods;
}

bool BridgeTable::AddMethod(const BridgeMethod& method) {
    // A null name is stored as the empty name, so a second null-named method is refused as a
    // duplicate.
    const std::string_view name = method.name != nullptr ? method.name : "";
    if (m_name_to_id.find(name) != m_name_to_id.end()) return false;
    // The id comes from the count of names, which only grows. E.g. show_game, the third standard
    // method, gets 1002.
    const int id = kFirstDispatchId + static_cast<int>(m_name_to_id.size());
    m_name_to_id.emplace(std::string(name), id);
    m_id_to_method[id] = method;
    return true;
}

void BridgeTable::RegisterStandardMethods() {
    // AddMethod's false for a name already present is ignored, which is why repeated calls change
    // nothing.
    for (const auto& method : StandardBridgeMethods()) AddMethod(method);
}

std::optional<int> BridgeTable::IdOfName(std::optional<std::string_view> name) const {
    if (!name) return std::nullopt;
    const auto it = m_name_to_id.find(*name);
    if (it == m_name_to_id.end()) return std::nullopt;
    return it->second;
}

const BridgeMethod* BridgeTable::MethodOf(int id) const {
    const auto it = m_id_to_method.find(id);
    return it == m_id_to_method.end() ? nullptr : &it->second;
}

namespace {

bool ActsOn(BridgeTarget target, BridgeWindow owner) {
    switch (target) {
    case BridgeTarget::Either: return true;
    case BridgeTarget::Login: return owner == BridgeWindow::Login;
    case BridgeTarget::Game: return owner == BridgeWindow::Game;
    }
    return false;
}

}  // namespace

namespace {

BridgeResult Invoke(const BridgeTable& table, int id, const std::vector<BridgeArg>& args, BridgePort& port,
                    const BridgeContext* context) {
    const BridgeMethod* method = table.MethodOf(id);
    // Checks run in order: an unknown id is reported before the caller is judged, and a refused
    // caller before a wrong argument count.
    if (method == nullptr) return {BridgeStatus::UnknownId, std::nullopt};
    if (context && !BridgeCallAllowed(context->caller, context->top_document, context->frame_origins))
        return {BridgeStatus::Refused, std::nullopt};
    // A negative arg_count makes every call fail with BadArgCount.
    if (method->arg_count < 0 || args.size() != static_cast<size_t>(method->arg_count))
        return {BridgeStatus::BadArgCount, std::nullopt};

    // Script order is the reverse of the dispatch array's.
    std::vector<std::string_view> texts;
    texts.reserve(args.size());
    for (size_t k = 0; k < args.size(); ++k) {
        // E.g. the script call f(a, b) arrives as [b, a]; at k=0 this reads args[1], which is a.
        const BridgeArg& arg = args[args.size() - 1 - k];
        // One unconvertible argument fails the whole call before the port is touched.
        if (arg.state == BridgeArg::State::Unconvertible) return {BridgeStatus::BadArgument, std::nullopt};
        // A null argument becomes empty text. The views point into args' strings, so they stay
        // valid for the whole call.
        texts.push_back(arg.state == BridgeArg::State::Text ? std::string_view(arg.text) : std::string_view());
    }

    BridgeResult result;
    // Only the first script argument is ever used; a method with none sees empty text.
    const std::string_view first = texts.empty() ? std::string_view() : texts[0];
    switch (method->action) {
    // These three run whatever the owner window is, even when it is gone.
    case BridgeAction::Home:
        port.Home();  // the calling page's own host; needs no window
        return result;
    case BridgeAction::ClearCache: port.ClearCache(); return result;
    case BridgeAction::MiniVer: result.value = MiniVersionText(port.Version()); return result;
    default: break;
    }
    // A method meant for the other window, or a call whose window is gone, does nothing.
    if (!ActsOn(method->target, port.OwnerWindow())) return result;
    switch (method->action) {
    case BridgeAction::SetName: port.SetName(first); break;
    case BridgeAction::ShowGame: {
        // Without a context, the address is the script's text as given.
        std::optional<std::string> address(std::in_place, first);
        if (context) {
            // The calling page: the frame's own document, or the top document.
            address = ShowGameAddress(first, context->caller.document);
            if (!address) return {BridgeStatus::Refused, std::nullopt};
        }
        // When ShowGameOpensWindow answers false, the call still returns Ok without opening a
        // window.
        if (ShowGameOpensWindow(port.GameWindowUp())) port.ShowGame(*address);
        break;
    }
    case BridgeAction::CloseLogin: port.CloseLogin(); break;
    case BridgeAction::ShowLogin: port.ShowLogin(); break;
    case BridgeAction::FullScreen: port.FullScreen(); break;
    case BridgeAction::SetWindow: port.SetWindow(); break;
    // Already handled by the first switch; listed here so this switch names every action.
    case BridgeAction::Home:
    case BridgeAction::ClearCache:
    case BridgeAction::MiniVer: break;
    }
    return result;
}

}  // namespace

BridgeResult InvokeBridge(const BridgeTable& table, int id, const std::vector<BridgeArg>& args, BridgePort& port) {
    return Invoke(table, id, args, port, nullptr);
}

BridgeResult InvokeBridge(const BridgeTable& table, int id, const std::vector<BridgeArg>& args, BridgePort& port,
                          const BridgeContext& context) {
    return Invoke(table, id, args, port, &context);
}

// Cuts at the first embedded NUL; a version without one is returned whole.
std::string MiniVersionText(std::string_view version) {
    const size_t nul = version.find('\0');
    return std::string(nul == std::string_view::npos ? version : version.substr(0, nul));
}

}  // namespace gs
