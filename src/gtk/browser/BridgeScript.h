#pragma once
// The page side of window.external: a user script, run at document start in every frame,
// that defines the registered methods. Each method checks its argument count and turns each
// argument into text the way an automation string conversion would, throwing an Error
// (the script's view of E_FAIL) when either fails; then it posts [name, kind, text, ...] to
// the "gameshell" message handler. get_mini_ver answers from a value baked into the script,
// since the version is known before any page starts and the answer must be synchronous.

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
    // version is the CP936 "version" value.
    static std::string Source(const std::string& version);
    // Reads one posted message; nullopt for anything that is not [string, (kind, text)*].
    static std::optional<BridgeCall> Parse(JSCValue* message);
};

}  // namespace gsgtk
