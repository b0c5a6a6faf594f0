// Skin-button press tracking over arbitrary event sequences. Each byte is one event; with its
// top bit set, the platform's capture and pushed look are copied in first (as a shell whose
// platform button keeps them does). No sequence may reach a state the button cannot be in,
// or ask for an effect that contradicts the state it leaves.
#include "core/controls/ButtonFace.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kKinds = 9;

void Check(bool ok) {
    if (!ok) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using K = gs::ButtonEventKind;
    gs::ButtonTrack s;
    bool platform = false;  // the state has ever been copied in from a platform
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        if (b & 0x80) {
            platform = true;
            s.captured = b & 0x40;
            s.pushed = b & 0x20;
        }
        const auto kind = static_cast<K>((b & 0x1F) % kKinds);
        const bool over = (b >> 4) & 1;
        const gs::ButtonTrack before = s;
        const gs::ButtonStep step = gs::Next(s, {kind, over});
        const gs::ButtonTrack& a = step.state;
        const uint32_t e = step.effects;

        // Hover only comes with armed tracking, and goes with a leave or a cancel.
        if (a.hover && !before.hover) Check(kind == K::LeaveTrackingArmed);
        if (!a.hover && before.hover) Check(kind == K::MouseLeave || kind == K::LeaveTrackingCancelled);
        if (e & gs::kArmLeaveTracking) Check(!before.hover && kind == K::MouseMove);
        if (e & gs::kCancelLeaveTracking) Check(before.hover && kind == K::LeftDown);
        // A click needs a press that held the capture, released over the button.
        if (e & gs::kClick) Check(kind == K::LeftUp && before.captured && over);
        if (e & gs::kReleaseCapture) Check(before.captured && !a.captured);
        if (e & gs::kCaptureMouse) Check(kind == K::LeftDown && a.captured);
        // The pushed look changes only with an effect that tells the shell.
        if (a.pushed != before.pushed) Check((e & gs::kSetPushed) != 0);
        if ((e & gs::kSetPushed) && kind != K::LeftDown) Check(a.pushed != before.pushed);
        if (e & gs::kSkipPaint) Check(kind == K::Paint && (e & gs::kSetPushed));
        // Whatever came before, a release, focus loss or disabling leaves nothing captured.
        if (kind == K::LeftUp || kind == K::Disabled) Check(!a.captured && !a.pushed && !a.pressed);
        if (kind == K::FocusLost) Check(!a.captured);
        if (kind == K::LeftDown) Check(a.pressed && a.pushed && a.captured);
        // Kept by the core alone, a pushed look belongs to a held press with the capture.
        if (!platform) {
            Check(a.captured == a.pressed);
            if (a.pushed) Check(a.pressed);
        }
        s = a;
    }
    return 0;
}
