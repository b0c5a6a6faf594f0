#pragma once
// Which rendering path the engine gets, from what the machine has. A machine without GPU
// acceleration (no DRM render node, or only a driver with no 3-D engine of its own, or
// software GL forced) draws fastest without the engine's DMA-BUF renderer; a driver known to
// fail with the DMA-BUF renderer keeps acceleration but not that renderer; anything else keeps
// the engine's defaults. Once a run
// fell back (its page's process died or its first page never loaded), later runs take the
// safe path straight away.

#include <string>
#include <vector>

namespace gs {

struct RenderProbe {
    // Kernel driver names of the usable render nodes (/dev/dri/renderD*).
    std::vector<std::string> render_drivers;
    bool software_gl_forced = false;  // LIBGL_ALWAYS_SOFTWARE and the like
    bool fell_back_before = false;    // remembered from an earlier run
};

enum class RenderMode {
    Accelerated,          // the engine's defaults
    AcceleratedNoDmabuf,  // GPU compositing without the DMA-BUF renderer
    Software,             // the fast path without a GPU
    Safe,                 // after a failure: no DMA-BUF renderer, no accelerated compositing
};

struct RenderSettings {
    bool disable_dmabuf_renderer = false;
    bool hardware_acceleration = true;  // false: the engine's "never" policy
};

RenderMode ChooseRenderMode(const RenderProbe& probe);
// True when the engine's GL is drawn by the CPU (no GPU node, or software GL forced). There a
// WebGL page's request for antialiasing is declined: multisampling on the CPU cost more than
// the rest of a sprite scene's frame together, and a WebGL context is free to grant less than
// it was asked (the page sees what it got in its context's attributes).
bool GlDrawnByCpu(const RenderProbe& probe);
RenderSettings SettingsOf(RenderMode mode);
// The mode a failure moves to; Safe stays Safe (the fallback happens once).
RenderMode FallbackOf(RenderMode mode);
const char* NameOf(RenderMode mode);

}  // namespace gs
