/*
 * Pure choices for a desktop: ChooseTray picks the icon kind, TrayEffectsFor and WithWayBack
 * rewrite a step's effects when no icon can bring the window back, TrayHostChanged answers the
 * tray leaving or returning, and ChooseHotKeyRoute picks how F4 arrives.
 */
#include "core/windows/TrayChoice.h"

namespace gs {

TrayKind ChooseTray(const TrayHosts& hosts) {
    if (hosts.watcher && hosts.watcher_has_host) return TrayKind::StatusNotifier;
    if (hosts.xembed) return TrayKind::XEmbed;
    return TrayKind::None;
}

uint32_t TrayEffectsFor(TrayKind kind, uint32_t effects) {
    if (kind != TrayKind::None) return effects;
    // For example, kAddIcon|kHideWindow becomes kMinimiseWindow alone, while a kShowWindow bit
    // passes through unchanged.
    uint32_t out = effects & ~(kAddIcon | kHideWindow);
    if (effects & kHideWindow) out |= kMinimiseWindow;
    return out;
}

uint32_t WithWayBack(uint32_t effects, bool icon_shown) {
    return icon_shown ? effects : TrayEffectsFor(TrayKind::None, effects);
}

TrayStep TrayHostChanged(const TrayState& state, TrayHostChange change) {
    TrayStep step{state, kTrayNoEffect};
    // With no icon up, losing or regaining the tray changes nothing.
    if (!state.icon_added) return step;
    if (change == TrayHostChange::Back) {
        step.effects = kAddIcon;
        return step;
    }
    // The dead icon is dropped on our side too, so that the next add makes a fresh one.
    step.effects = kRemoveIcon;
    // A window already shown stays as it is; only a hidden one is remapped minimised and marked
    // visible.
    if (!state.window_visible) {
        step.effects |= kMinimiseWindow;
        step.state.window_visible = true;
    }
    return step;
}

HotKeyRoute ChooseHotKeyRoute(const HotKeyMeans& means) {
    if (means.x11_display && !means.wayland_session) return HotKeyRoute::DisplayGrab;
    if (means.portal_bound) return HotKeyRoute::Portal;
    return HotKeyRoute::FocusOnly;
}

}  // namespace gs
