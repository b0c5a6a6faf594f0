#include "core/browser/DocumentReload.h"

namespace gs {

bool DocumentReload::DocumentCompleted(std::string_view url) {
    if (m_reload_pending) {
        m_reload_pending = false;  // the completion of a reload, not a new document
        return false;
    }
    // A completion without an address is not remembered: the next one is still the first.
    if (m_first_url.empty()) {
        m_first_url = std::string(url);
        return false;
    }
    return true;
}

void DocumentReload::ReloadStarted() {
    if (m_engine == ReloadCompletion::Reported) m_reload_pending = true;
}

}  // namespace gs
