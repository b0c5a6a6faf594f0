/*
 * Pure tray logic: Next maps the current state and an event to a new state plus effect bits for
 * the shell to carry out, TrayNotify sorts pointer events on icons, and TrayTip trims the tip text
 * for its fixed field.
 */
#include "core/windows/TrayHotKey.h"

#include "core/app/ConfigText.h"

namespace gs {

TrayStep Next(const TrayState& state, TrayEvent event) {
    TrayStep step{state, kTrayNoEffect};
    TrayState& s = step.state;
    const auto hide = [&] {
        // Adding an icon that is already there fails without effect.
        step.effects |= kAddIcon | kHideWindow;
        s.icon_added = true;
        s.window_visible = false;
    };
    switch (event) {
    case TrayEvent::TrayButton: hide(); break;
    case TrayEvent::HotKey:
        // The hot key toggles only what it hid itself: after a tray-button hide the flag is still
        // clear, so the next F4 hides again rather than showing.
        if (!s.hidden_by_hot_key) {
            hide();
            s.hidden_by_hot_key = true;
        } else {
            step.effects |= kShowWindow;
            s.window_visible = true;
            s.hidden_by_hot_key = false;
        }
        break;
    case TrayEvent::IconDoubleClick:
        step.effects |= kShowWindow;
        s.window_visible = true;
        break;
    case TrayEvent::WindowDestroyed:
        // Every ending path releases the hot key here too, including the tray menu's close,
        // which ends the window without the ordinary close.
        step.effects |= kRemoveIcon | kReleaseHotKey;
        s.icon_added = false;
        s.window_visible = false;
        break;
    }
    return step;
}

TrayNotifyAction TrayNotify(bool our_icon, TrayPointer pointer) {
    if (!our_icon) return TrayNotifyAction::OtherIcon;
    if (pointer == TrayPointer::LeftDoubleClick) return TrayNotifyAction::ShowWindow;
    if (pointer == TrayPointer::RightUp) return TrayNotifyAction::ShowMenu;
    return TrayNotifyAction::Ignore;
}

std::string TrayTip(std::string_view tips) {
    const size_t nul = tips.find('\0');
    if (nul != std::string_view::npos) tips = tips.substr(0, nul);
    const size_t limit = kTrayTipField - 1;
    size_t pos = 0;
    while (pos < tips.size()) {
        const auto b = static_cast<uint8_t>(tips[pos]);
        size_t len = 1;
        // A lead byte counts as a two-byte character only when a byte in the trail range follows;
        // otherwise it is taken alone, so a cut never splits a pair.
        if (IsLeadByte(b) && pos + 1 < tips.size()) {
            const auto t = static_cast<uint8_t>(tips[pos + 1]);
            if (t >= 0x40 && t <= 0xFE && t != 0x7F) len = 2;
        }
        // A pair that would straddle the limit, say at bytes 126 and 127, is dropped whole,
        // leaving 126 bytes.
        if (pos + len > limit) break;
        pos += len;
    }
    return std::string(tips.substr(0, pos));
}

}  // namespace gs
