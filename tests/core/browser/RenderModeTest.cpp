/*
 * Tests how rendering is chosen from what was probed. ChooseRenderMode maps render-node driver
 * names and two flags to a mode. SettingsOf gives that mode's DMA-BUF and acceleration settings.
 * GlDrawnByCpu tells whether GL runs on the CPU.
 */
#include "core/browser/RenderMode.h"

#include <gtest/gtest.h>

using namespace gs;

TEST(RenderMode, ChosenFromWhatWasProbed) {
    struct Case {
        const char* name;
        RenderProbe probe;
        RenderMode want;
        bool no_dmabuf;
        bool acceleration;
        bool cpu_gl;  // WebGL antialiasing declined
    };
    // The probe reads {driver names, software GL forced, earlier fallback}. An earlier fallback
    // gives Safe. Otherwise forced software, or only virtual drivers, gives Software. Any other
    // name, unknown or empty, counts as a GPU. Two listed names keep acceleration but turn DMA-BUF
    // off.
    const Case cases[] = {
        {"no render node (a VM, a remote desktop)", {{}, false, false}, RenderMode::Software, true, true, true},
        {"only a virtual GEM node, no 3-D engine", {{"vgem"}, false, false}, RenderMode::Software, true, true, true},
        {"virtual KMS and simpledrm", {{"vkms", "simpledrm"}, false, false}, RenderMode::Software, true, true, true},
        {"an Intel GPU", {{"i915"}, false, false}, RenderMode::Accelerated, false, true, false},
        {"an AMD GPU", {{"amdgpu"}, false, false}, RenderMode::Accelerated, false, true, false},
        {"a virtio GPU with 3-D", {{"virtio_gpu"}, false, false}, RenderMode::Accelerated, false, true, false},
        {"a GPU behind a virtual node", {{"vgem", "i915"}, false, false}, RenderMode::Accelerated, false, true, false},
        {"the NVIDIA driver keeps acceleration without DMA-BUF",
         {{"nvidia"}, false, false},
         RenderMode::AcceleratedNoDmabuf,
         true,
         true,
         false},
        {"nvidia-drm likewise", {{"nvidia-drm"}, false, false}, RenderMode::AcceleratedNoDmabuf, true, true, false},
        {"nouveau is accelerated", {{"nouveau"}, false, false}, RenderMode::Accelerated, false, true, false},
        {"software GL forced over a GPU", {{"i915"}, true, false}, RenderMode::Software, true, true, true},
        {"an earlier fallback wins over a GPU", {{"amdgpu"}, false, true}, RenderMode::Safe, true, false, false},
        {"an earlier fallback wins over no GPU", {{}, true, true}, RenderMode::Safe, true, false, true},
        {"an unknown driver name is taken as a GPU",
         {{"xe"}, false, false},
         RenderMode::Accelerated,
         false,
         true,
         false},
        {"an empty driver name is taken as a GPU", {{""}, false, false}, RenderMode::Accelerated, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderMode mode = ChooseRenderMode(c.probe);
        EXPECT_EQ(mode, c.want);
        EXPECT_EQ(SettingsOf(mode).disable_dmabuf_renderer, c.no_dmabuf);
        EXPECT_EQ(SettingsOf(mode).hardware_acceleration, c.acceleration);
        // GlDrawnByCpu reads the probe, not the mode, so Safe over a GPU reports GPU-drawn GL and
        // Safe over no GPU reports CPU-drawn.
        EXPECT_EQ(GlDrawnByCpu(c.probe), c.cpu_gl);
    }
}

// Every mode falls back to Safe, Safe included, so a second fallback changes nothing.
TEST(RenderMode, FallbackIsSafeAndHappensOnce) {
    for (RenderMode m :
         {RenderMode::Accelerated, RenderMode::AcceleratedNoDmabuf, RenderMode::Software, RenderMode::Safe}) {
        SCOPED_TRACE(NameOf(m));
        EXPECT_EQ(FallbackOf(m), RenderMode::Safe);
    }
    EXPECT_STREQ(NameOf(RenderMode::Safe), "safe");
    EXPECT_STREQ(NameOf(RenderMode::Software), "software");
}
