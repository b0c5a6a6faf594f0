#pragma once
// The browser host's reload rule: the first top-level document to complete is only
// remembered; every later one is reloaded once. A reload is not a new document, so its own
// completion, on an engine that reports one, never asks for another reload.

#include <string>
#include <string_view>

namespace gs {

// Whether the engine reports the completion of a reload like that of a new document.
enum class ReloadCompletion { Silent, Reported };

class DocumentReload {
public:
    explicit DocumentReload(ReloadCompletion engine) : m_engine(engine) {}

    // A top-level document completed at `url`. True: reload the page once (and call
    // ReloadStarted for that reload).
    bool DocumentCompleted(std::string_view url);
    // The host asked its engine to reload the page, for this rule or for anyone else.
    void ReloadStarted();

    // Empty until a first completion with an address; fixed from then on.
    const std::string& FirstUrl() const { return m_first_url; }

private:
    ReloadCompletion m_engine;
    std::string m_first_url;
    bool m_reload_pending = false;
};

}  // namespace gs
