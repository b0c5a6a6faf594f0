#pragma once
// The window.external method table: names, dispatch ids from 1000 in registration order,
// argument counts and which window each method acts on, plus the invoke rules. The shells
// only convert script values to narrow text and back.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/browser/BridgePort.h"
#include "core/browser/PageTrust.h"

namespace gs {

enum class BridgeAction { Home, SetName, ShowGame, CloseLogin, ShowLogin, ClearCache, FullScreen, SetWindow, MiniVer };

// Which window a method acts on. A method called from the other window's page does nothing
// and still succeeds, the same answer as a call whose owner window is gone. home (the calling
// page's own host), clear_cache and get_mini_ver need no window.
enum class BridgeTarget { Either, Login, Game };

struct BridgeMethod {
    const char* name = "";  // static text
    int arg_count = 0;
    BridgeTarget target = BridgeTarget::Either;
    BridgeAction action = BridgeAction::Home;
};

constexpr int kFirstDispatchId = 1000;

// The nine methods in registration order (ids 1000..1008).
const std::vector<BridgeMethod>& StandardBridgeMethods();

class BridgeTable {
public:
    // False, changing nothing, when the name is already registered. Ids are 1000 plus the
    // number of names registered before and are never reused.
    bool AddMethod(const BridgeMethod& method);
    // Adds the nine standard methods; after the first call every name is present and
    // nothing changes.
    void RegisterStandardMethods();

    // Exact, case-sensitive, byte-wise lookup; nullopt for an unknown or null name.
    std::optional<int> IdOfName(std::optional<std::string_view> name) const;
    const BridgeMethod* MethodOf(int id) const;
    size_t Size() const { return m_id_to_method.size(); }

private:
    std::map<int, BridgeMethod> m_id_to_method;
    std::map<std::string, int, std::less<>> m_name_to_id;
};

// One argument as the shell converted it. Null: a null or unconvertible string, read as
// empty text. Unconvertible: the value could not be turned into a string at all; the call
// then fails without running the method.
struct BridgeArg {
    enum class State { Text, Null, Unconvertible };
    State state = State::Null;
    std::string text;

    static BridgeArg Text(std::string t) { return {State::Text, std::move(t)}; }
    static BridgeArg Null() { return {State::Null, {}}; }
    static BridgeArg Unconvertible() { return {State::Unconvertible, {}}; }
};

// Refused: the calling document may not use the bridge, or show_game's address is not one it
// opens; nothing happened, and the shell answers as for a wrong call.
enum class BridgeStatus { Ok, UnknownId, BadArgCount, BadArgument, Refused };

struct BridgeResult {
    BridgeStatus status = BridgeStatus::Ok;
    std::optional<std::string> value;  // only get_mini_ver returns one
};

// Runs one call. `args` is in the order the dispatch array holds them (last script argument
// first); the method sees them in script order.
BridgeResult InvokeBridge(const BridgeTable& table, int id, const std::vector<BridgeArg>& args, BridgePort& port);

// What the shell knows of the calling document and the operator's trust.
struct BridgeContext {
    BridgeCaller caller;                // the calling document
    std::string top_document;           // the address of its host's top document
    std::vector<Origin> frame_origins;  // page_frame_origins
};

// As above, for a call from a page: the caller must be allowed (BridgeCallAllowed), and
// show_game opens only ShowGameAddress's address, and no window while the game window is up.
BridgeResult InvokeBridge(const BridgeTable& table, int id, const std::vector<BridgeArg>& args, BridgePort& port,
                          const BridgeContext& context);

// get_mini_ver's text: the version value as "%s" formats it (up to an embedded NUL), whole.
std::string MiniVersionText(std::string_view version);

}  // namespace gs
