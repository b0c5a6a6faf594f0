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
    };
    const Case cases[] = {
        {"no render node (a VM, a remote desktop)", {{}, false, false}, RenderMode::Software, true, true},
        {"only a virtual GEM node, no 3-D engine", {{"vgem"}, false, false}, RenderMode::Software, true, true},
        {"virtual KMS and simpledrm", {{"vkms", "simpledrm"}, false, false}, RenderMode::Software, true, true},
        {"an Intel GPU", {{"i915"}, false, false}, RenderMode::Accelerated, false, true},
        {"an AMD GPU", {{"amdgpu"}, false, false}, RenderMode::Accelerated, false, true},
        {"a virtio GPU with 3-D", {{"virtio_gpu"}, false, false}, RenderMode::Accelerated, false, true},
        {"a GPU behind a virtual node", {{"vgem", "i915"}, false, false}, RenderMode::Accelerated, false, true},
        {"the NVIDIA driver keeps acceleration without DMA-BUF", {{"nvidia"}, false, false},
         RenderMode::AcceleratedNoDmabuf, true, true},
        {"nvidia-drm likewise", {{"nvidia-drm"}, false, false}, RenderMode::AcceleratedNoDmabuf, true, true},
        {"nouveau is accelerated", {{"nouveau"}, false, false}, RenderMode::Accelerated, false, true},
        {"software GL forced over a GPU", {{"i915"}, true, false}, RenderMode::Software, true, true},
        {"an earlier fallback wins over a GPU", {{"amdgpu"}, false, true}, RenderMode::Safe, true, false},
        {"an earlier fallback wins over no GPU", {{}, true, true}, RenderMode::Safe, true, false},
        {"an unknown driver name is taken as a GPU", {{"xe"}, false, false}, RenderMode::Accelerated, false, true},
        {"an empty driver name is taken as a GPU", {{""}, false, false}, RenderMode::Accelerated, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderMode mode = ChooseRenderMode(c.probe);
        EXPECT_EQ(mode, c.want);
        EXPECT_EQ(SettingsOf(mode).disable_dmabuf_renderer, c.no_dmabuf);
        EXPECT_EQ(SettingsOf(mode).hardware_acceleration, c.acceleration);
    }
}

TEST(RenderMode, FallbackIsSafeAndHappensOnce) {
    for (RenderMode m : {RenderMode::Accelerated, RenderMode::AcceleratedNoDmabuf,
                         RenderMode::Software, RenderMode::Safe}) {
        SCOPED_TRACE(NameOf(m));
        EXPECT_EQ(FallbackOf(m), RenderMode::Safe);
    }
    EXPECT_STREQ(NameOf(RenderMode::Safe), "safe");
    EXPECT_STREQ(NameOf(RenderMode::Software), "software");
}
