#pragma once
// The page side of window.external: a user script, run at document start in every frame,
// that defines the registered methods. Each method checks its argument count and the kind
// of each argument, throwing an Error (the script's view of E_FAIL) for a wrong count or a
// value with no text form; then it posts [key, [name, kind, value, ...], [top, origin]] to
// the "gameshell" message handler, and Parse turns each value into text under the core's
// rule; Caller reads which document called (the shell judges it by the core's rule). The key is
// the view's secret, so what the page posts to the handler itself is never a call.
// get_mini_ver answers from a value baked into the script, since the version is known before
// any page starts and the answer must be synchronous.

#include "core/browser/BridgeTable.h"

#include <jsc/jsc.h>

#include <optional>
#include <string>
#include <vector>

namespace gsgtk {

constexpr char kBridgeHandlerName[] = "gameshell";

struct BridgeCall {
    std::string name;                 // CP936
    std::vector<gs::BridgeArg> args;  // dispatch order: last script argument first
};

class BridgeScript {
public:
    // version is the CP936 "version" value; key, a secret of the view, goes with every
    // message the script posts, with the calling document (top or frame, and its origin).
    static std::string Source(const std::string& version, const std::string& key);
    // The message inside what was posted, or null (not ours to unref) when it does not carry
    // the key: the page itself posted it. A returned value is the caller's to unref.
    static JSCValue* Unwrap(JSCValue* posted, const std::string& key);
    // The document that posted it, as the script saw it when the call was made: top or frame,
    // and its origin's text. A message without it reads as a frame of no origin.
    static gs::BridgeCaller Caller(JSCValue* posted);
    // Reads one posted message; nullopt for anything that is not [string, (kind, value)*].
    static std::optional<BridgeCall> Parse(JSCValue* message);
};

}  // namespace gsgtk
