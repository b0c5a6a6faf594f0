#pragma once
// The Windows shell's edge to the core: Windows messages, key codes, style bits and
// identifiers read in the core's own words, and the core's answers turned back into
// Windows values. Nothing else in the shell translates between the two.

#include "core/controls/ButtonFace.h"
#include "core/controls/LabelText.h"
#include "core/windows/GameLayout.h"
#include "core/windows/PreTranslateRule.h"
#include "core/windows/TrayHotKey.h"
#include "win32/Win32.h"

#include <cstdint>
#include <optional>

namespace corewin {

// The class library's message that hands a key message to a window's own pre-translation.
constexpr UINT kWmForwardMsg = 0x037F;

// The game window's tray icon: its identifier and the message that carries its pointer
// events (wParam = icon identifier, lParam = the mouse message).
constexpr UINT kTrayIconId = 1000101;
constexpr UINT kWmTrayNotify = 0x07E9;
// Identifier of the game window's global hot key.
constexpr int kHotKeyId = 2182;

// Kind of a queued message, for the game window's filter.
gs::InputKind InputKindOf(UINT message);
// The message that carries `kind`; `message` itself when the filter left the kind alone.
UINT MessageFor(gs::InputKind kind, UINT message);
// Windows messages carry a key code in their word parameter, and the filter reads that
// parameter as a key code whatever the message is (so mouse key-state flags that happen to
// equal Esc's code name Esc).
gs::Key KeyOfParam(WPARAM wp);
UINT VirtualKeyOf(gs::Key key);

// Pointer events on a tray icon, from the mouse message in lParam.
gs::TrayPointer TrayPointerOf(LPARAM mouse_message);
// The tray notification handler's result: 1 for another icon, else 0.
LRESULT TrayNotifyResult(gs::TrayNotifyAction action);
// Menu item identifiers of the tray commands: Close is the dialog's cancel, Open is 24.
UINT MenuIdOf(gs::TrayCommand command);
std::optional<gs::TrayCommand> TrayCommandOf(UINT menu_id);

// A button's kind from its window style: check box when style & 3 == 3, radio when
// style & 9 == 9.
gs::ButtonKind ButtonKindOf(DWORD style);

// The label's style from the static control's style bits, and its text format as DrawText
// flags.
gs::LabelStyle LabelStyleOf(DWORD static_style);
UINT DrawTextFlagsOf(uint32_t text_format);

// The game window's buttons and their control identifiers in dialog template 100.
int ControlIdOf(gs::GameButton button);
std::optional<gs::GameButton> GameButtonOfControlId(UINT id);

// The hit-test code the game window keeps for the part of the band under the pointer.
int HitTestCodeOf(gs::HitZone zone);
// A client point as mouse messages carry it in lParam: low word x, high word y.
LPARAM PackPoint(int x, int y);

// The user gesture behind a page's new-window request, from the control's NWMF flags: the
// first window of a user action starts a new gesture, a further one of the same action
// shares it, and a request no user action made has none. `last` numbers the gestures.
std::optional<uint64_t> NewWindowGesture(DWORD flags, uint64_t& last);

}  // namespace corewin
