#pragma once
// The game window's icon in the notification area: one record, added when the window hides
// and deleted when the window ends. The shell knows the icon by window and id. An icon still
// up when the process ends by exit() (the login window's close, the hand-over to the client)
// is deleted on the way out, so no dead icon stays in the tray.

#include "win32/Win32.h"

#include <shellapi.h>

#include <string_view>

class CTrayIcon {
public:
    // Fills the record (id, callback message, icon, tip cut to its field) and puts the icon
    // in the tray. TRUE when the tray shows it afterwards: newly added, or already there
    // (then it takes the new tip); FALSE when the tray refused it or there is no tray.
    BOOL Add(HWND owner, HICON icon, std::string_view tips);
    // Deletes the icon of `owner` with the game window's id; harmless when there is none.
    BOOL Remove(HWND owner);
    // The tray menu's entries at the cursor; the choice reaches `owner` as WM_COMMAND.
    // Returns when the menu is dismissed.
    static void TrackMenu(HWND owner);

    const NOTIFYICONDATAA& Record() const { return m_nid; }

private:
    NOTIFYICONDATAA m_nid{};
};
