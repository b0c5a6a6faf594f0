#pragma once
// The machine's side of the rendering-mode rule: what is probed (render nodes and their
// drivers, forced software GL, an earlier run's fallback remembered under the cache folder),
// the engine variables set before the engine starts (never one the user set), the views'
// hardware-acceleration policy, WebGL without antialiasing where the CPU draws GL, and the one
// fallback to the safe path.

#include "core/browser/RenderMode.h"

#include <webkit2/webkit2.h>

#include <string>

namespace gsgtk {

class RenderSetup {
public:
    // Probes and sets the engine's variables; call before the engine starts.
    explicit RenderSetup(const std::string& cache_folder);

    gs::RenderMode Mode() const { return m_mode; }
    void ApplyTo(WebKitWebView* view) const;
    // Scripts a view's pages get from the rendering mode; call once per content manager.
    void PrepareContent(WebKitUserContentManager* content) const;
    // A page's process died or the first page never loaded: the safe path from now on, and
    // in later runs. False when already on it.
    bool FallBack();

private:
    std::string m_memory;  // the file whose presence means "fell back before"
    gs::RenderMode m_mode = gs::RenderMode::Accelerated;
    bool m_gl_drawn_by_cpu = false;
};

}  // namespace gsgtk
