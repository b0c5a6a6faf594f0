#pragma once
// The player's own default browser: link buttons and pages' new-window requests open their
// addresses there through the shell's "open" verb, never in a browser window of the engine.

#include "core/browser/PageTrust.h"

#include <cstdint>
#include <string>

// Opens `address` with the shell's "open" verb; the result is not examined.
void OpenInPlayersBrowser(const std::string& address);

// The new-window requests of every page of the process: which go to the player's browser
// (the page policy decides: http and https only, one per user gesture).
struct NewWindowRequests {
    gs::NewWindowGate gate;
    uint64_t last_gesture = 0;
};
NewWindowRequests& ProcessNewWindowRequests();
