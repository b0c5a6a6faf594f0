/*
 * Translates in both directions between Windows messages, key codes, style bits and identifiers
 * and the core's gs types. Apart from the gesture counter the caller passes in, it keeps no state.
 * Most mappings pair with an inverse (InputKindOf with MessageFor, KeyOfParam with VirtualKeyOf,
 * MenuIdOf with TrayCommandOf, ControlIdOf with GameButtonOfControlId), so values round-trip for
 * what both sides name. Unnamed values fall to Other, 0 or nullopt.
 */
#include "win32/app/CoreEvents.h"

#include "resource.h"

namespace corewin {

// Messages outside these seven, such as mouse moves, become Other.
gs::InputKind InputKindOf(UINT message) {
    switch (message) {
    case WM_KEYDOWN: return gs::InputKind::KeyDown;
    case WM_KEYUP: return gs::InputKind::KeyUp;
    case WM_HOTKEY: return gs::InputKind::HotKey;
    case WM_LBUTTONDOWN: return gs::InputKind::LeftDown;
    case WM_LBUTTONUP: return gs::InputKind::LeftUp;
    case WM_RBUTTONDOWN: return gs::InputKind::RightDown;
    case WM_RBUTTONUP: return gs::InputKind::RightUp;
    default: return gs::InputKind::Other;
    }
}

// For example, kind KeyUp with WM_KEYDOWN gives WM_KEYUP, and kind KeyDown with WM_KEYDOWN returns
// it unchanged. Other returns `message` as it came, whatever that is.
UINT MessageFor(gs::InputKind kind, UINT message) {
    if (InputKindOf(message) == kind) return message;
    switch (kind) {
    case gs::InputKind::KeyDown: return WM_KEYDOWN;
    case gs::InputKind::KeyUp: return WM_KEYUP;
    case gs::InputKind::HotKey: return WM_HOTKEY;
    case gs::InputKind::LeftDown: return WM_LBUTTONDOWN;
    case gs::InputKind::LeftUp: return WM_LBUTTONUP;
    case gs::InputKind::RightDown: return WM_RBUTTONDOWN;
    case gs::InputKind::RightUp: return WM_RBUTTONUP;
    case gs::InputKind::Other: break;
    }
    return message;
}

// The whole parameter is compared, so only these four codes name a key.
gs::Key KeyOfParam(WPARAM wp) {
    switch (wp) {
    case VK_ESCAPE: return gs::Key::Escape;
    case VK_F4: return gs::Key::F4;
    case VK_F5: return gs::Key::F5;
    case VK_SPACE: return gs::Key::Space;
    default: return gs::Key::Other;
    }
}

UINT VirtualKeyOf(gs::Key key) {
    switch (key) {
    case gs::Key::Escape: return VK_ESCAPE;
    case gs::Key::F4: return VK_F4;
    case gs::Key::F5: return VK_F5;
    case gs::Key::Space: return VK_SPACE;
    case gs::Key::Other: break;
    }
    // Other has no virtual key and gives 0.
    return 0;
}

gs::TrayPointer TrayPointerOf(LPARAM mouse_message) {
    // The cast keeps the low bits of lParam, where the mouse message lies; only a left double
    // click and a right-button release are told apart.
    switch (static_cast<UINT>(mouse_message)) {
    case WM_LBUTTONDBLCLK: return gs::TrayPointer::LeftDoubleClick;
    case WM_RBUTTONUP: return gs::TrayPointer::RightUp;
    default: return gs::TrayPointer::Other;
    }
}

LRESULT TrayNotifyResult(gs::TrayNotifyAction action) { return action == gs::TrayNotifyAction::OtherIcon ? 1 : 0; }

// Any command but Close maps to 24.
UINT MenuIdOf(gs::TrayCommand command) { return command == gs::TrayCommand::Close ? IDCANCEL : 24; }

std::optional<gs::TrayCommand> TrayCommandOf(UINT menu_id) {
    if (menu_id == IDCANCEL) return gs::TrayCommand::Close;
    if (menu_id == 24) return gs::TrayCommand::Open;
    return std::nullopt;
}

// Check is tested first. Style 3 gives Check; style 9 gives Radio because 9 & 3 is 1; style 11
// passes both tests and gives Check.
gs::ButtonKind ButtonKindOf(DWORD style) {
    if ((style & 3) == 3) return gs::ButtonKind::Check;
    if ((style & 9) == 9) return gs::ButtonKind::Radio;
    return gs::ButtonKind::Push;
}

gs::LabelStyle LabelStyleOf(DWORD style) {
    gs::LabelStyle s;
    s.centre = (style & SS_CENTER) != 0;
    s.right = (style & SS_RIGHT) != 0;
    s.no_prefix = (style & SS_NOPREFIX) != 0;
    // The ellipsis bits form one field, so exactly one kind or none is chosen; any other value
    // keeps the default.
    switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS: s.ellipsis = gs::LabelEllipsis::End; break;
    case SS_PATHELLIPSIS: s.ellipsis = gs::LabelEllipsis::Path; break;
    case SS_WORDELLIPSIS: s.ellipsis = gs::LabelEllipsis::Word; break;
    default: break;
    }
    s.centre_lines = (style & SS_CENTERIMAGE) != 0;
    return s;
}

// Each core flag maps on its own; bits it does not name are dropped.
UINT DrawTextFlagsOf(uint32_t format) {
    UINT flags = 0;
    if (format & gs::kTextCentre) flags |= DT_CENTER;
    if (format & gs::kTextRight) flags |= DT_RIGHT;
    if (format & gs::kTextNoPrefix) flags |= DT_NOPREFIX;
    if (format & gs::kTextExpandTabs) flags |= DT_EXPANDTABS;
    if (format & gs::kTextEndEllipsis) flags |= DT_END_ELLIPSIS;
    if (format & gs::kTextPathEllipsis) flags |= DT_PATH_ELLIPSIS;
    if (format & gs::kTextWordEllipsis) flags |= DT_WORD_ELLIPSIS;
    return flags;
}

int ControlIdOf(gs::GameButton button) {
    switch (button) {
    case gs::GameButton::Close: return IDC_GAME_CLOSE;
    case gs::GameButton::Cache: return IDC_GAME_CACHE;
    case gs::GameButton::Tray: return IDC_GAME_TRAY;
    case gs::GameButton::Window: return IDC_GAME_WINDOW;
    case gs::GameButton::Minimise: return IDC_GAME_MINIMIZE;
    case gs::GameButton::Pay: return IDC_GAME_PAY;
    case gs::GameButton::Web: return IDC_GAME_WEB;
    case gs::GameButton::Service: return IDC_GAME_SERVICE;
    case gs::GameButton::Forum: return IDC_GAME_FORUM;
    // Refresh, and any value not listed above, gives IDC_GAME_REFRESH.
    case gs::GameButton::Refresh: break;
    }
    return IDC_GAME_REFRESH;
}

std::optional<gs::GameButton> GameButtonOfControlId(UINT id) {
    // Only buttons in kLayoutOrder can be found; an identifier that matches none gives nullopt.
    for (gs::GameButton b : gs::kLayoutOrder) {
        if (static_cast<UINT>(ControlIdOf(b)) == id) return b;
    }
    return std::nullopt;
}

// Every zone except TopLeft gives 0.
int HitTestCodeOf(gs::HitZone zone) { return zone == gs::HitZone::TopLeft ? HTTOPLEFT : 0; }

// Casting to WORD keeps the low 16 bits, so x = -1 is stored as 0xFFFF, which a signed-short read
// of the low word returns as -1.
LPARAM PackPoint(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

std::optional<uint64_t> NewWindowGesture(DWORD flags, uint64_t& last) {
    // NWMF_USERINITED and NWMF_FIRST, as the control sets them.
    constexpr DWORD kUserInitiated = 0x2;
    constexpr DWORD kFirstOfAction = 0x4;
    // With last = 0: flags 0x6 make last 1 and return 1; then flags 0x2 return 1 again; flags 0x4
    // alone give nullopt, as do flags 0x2 before any first window.
    if (!(flags & kUserInitiated)) return std::nullopt;
    if (flags & kFirstOfAction) return ++last;
    if (last == 0) return std::nullopt;
    return last;
}

}  // namespace corewin
