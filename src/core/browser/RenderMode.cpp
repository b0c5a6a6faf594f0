#include "core/browser/RenderMode.h"

#include <algorithm>

namespace gs {
namespace {

// Render nodes without a 3-D engine of their own: rendering on them is Mesa's software path.
bool NoGpu(const std::string& driver) {
    static const char* const kSoftware[] = {"vgem", "vkms", "simpledrm", "udl", "evdi"};
    return std::find(std::begin(kSoftware), std::end(kSoftware), driver) != std::end(kSoftware);
}

// Drivers with which the engine's DMA-BUF renderer shows blank or broken pages.
bool FailsWithDmabuf(const std::string& driver) { return driver == "nvidia" || driver == "nvidia-drm"; }

// The node the engine renders on: the first usable one with a GPU behind it.
const std::string* GpuDriver(const RenderProbe& probe) {
    if (probe.software_gl_forced) return nullptr;
    const auto gpu = std::find_if(probe.render_drivers.begin(), probe.render_drivers.end(),
                                  [](const std::string& d) { return !NoGpu(d); });
    return gpu == probe.render_drivers.end() ? nullptr : &*gpu;
}

}  // namespace

RenderMode ChooseRenderMode(const RenderProbe& probe) {
    if (probe.fell_back_before) return RenderMode::Safe;
    const std::string* gpu = GpuDriver(probe);
    if (!gpu) return RenderMode::Software;
    return FailsWithDmabuf(*gpu) ? RenderMode::AcceleratedNoDmabuf : RenderMode::Accelerated;
}

bool GlDrawnByCpu(const RenderProbe& probe) { return GpuDriver(probe) == nullptr; }

RenderSettings SettingsOf(RenderMode mode) {
    switch (mode) {
    case RenderMode::Accelerated: return {false, true};
    case RenderMode::AcceleratedNoDmabuf: return {true, true};
    // Without a GPU the DMA-BUF renderer is what is slow: it puts every frame through
    // software GL (four times the CPU per 2-D canvas frame). Without it, the "never" policy
    // and the engine's own CPU-painting switches changed nothing measurable, so compositing
    // stays as the engine has it (WebGL's cost there is its antialiasing: GlDrawnByCpu).
    case RenderMode::Software: return {true, true};
    case RenderMode::Safe: return {true, false};
    }
    return {true, false};
}

RenderMode FallbackOf(RenderMode) { return RenderMode::Safe; }

const char* NameOf(RenderMode mode) {
    switch (mode) {
    case RenderMode::Accelerated: return "accelerated";
    case RenderMode::AcceleratedNoDmabuf: return "accelerated-no-dmabuf";
    case RenderMode::Software: return "software";
    case RenderMode::Safe: return "safe";
    }
    return "safe";
}

}  // namespace gs
