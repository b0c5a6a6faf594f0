#include "win32/windows/CTrayIcon.h"

#include "core/windows/TrayHotKey.h"
#include "core/windows/TrayMenu.h"
#include "win32/app/CoreEvents.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static_assert(sizeof(NOTIFYICONDATAA{}.szTip) == gs::kTrayTipField, "tip field size");

namespace {

// Windows whose icon the tray shows now. exit() skips every window's end, so the icons left
// here are deleted from an exit handler instead.
std::vector<HWND>& IconsUp() {
    static std::vector<HWND>* up = new std::vector<HWND>;  // outlives static destruction
    return *up;
}

void DeleteIconsLeftUp() {
    for (HWND owner : IconsUp()) {
        NOTIFYICONDATAA nid{};
        nid.cbSize = sizeof nid;
        nid.hWnd = owner;
        nid.uID = corewin::kTrayIconId;
        ::Shell_NotifyIconA(NIM_DELETE, &nid);
    }
    IconsUp().clear();
}

void NoteIconUp(HWND owner) {
    static const bool handler = std::atexit(&DeleteIconsLeftUp) == 0;
    (void)handler;
    std::vector<HWND>& up = IconsUp();
    for (HWND h : up)
        if (h == owner) return;
    up.push_back(owner);
}

void NoteIconGone(HWND owner) {
    std::vector<HWND>& up = IconsUp();
    for (size_t i = 0; i < up.size(); ++i) {
        if (up[i] == owner) {
            up.erase(up.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

}  // namespace

BOOL CTrayIcon::Add(HWND owner, HICON icon, std::string_view tips) {
    m_nid = NOTIFYICONDATAA{};
    m_nid.cbSize = sizeof m_nid;
    m_nid.hWnd = owner;
    m_nid.uID = corewin::kTrayIconId;
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_nid.uCallbackMessage = corewin::kWmTrayNotify;
    m_nid.hIcon = icon;
    // At most 127 bytes at a character boundary, so the terminator always fits.
    const std::string tip = gs::TrayTip(tips);
    std::memcpy(m_nid.szTip, tip.data(), tip.size());
    m_nid.szTip[tip.size()] = '\0';
    // An add fails for an icon the tray already has; changing it succeeds only then.
    NOTIFYICONDATAA copy = m_nid;
    const BOOL shown = ::Shell_NotifyIconA(NIM_ADD, &copy) || ::Shell_NotifyIconA(NIM_MODIFY, &copy);
    if (shown) NoteIconUp(owner);
    return shown;
}

BOOL CTrayIcon::Remove(HWND owner) {
    m_nid.cbSize = sizeof m_nid;
    m_nid.hWnd = owner;
    m_nid.uID = corewin::kTrayIconId;
    NoteIconGone(owner);
    NOTIFYICONDATAA copy = m_nid;
    return ::Shell_NotifyIconA(NIM_DELETE, &copy);
}

void CTrayIcon::TrackMenu(HWND owner) {
    POINT pt{};
    ::GetCursorPos(&pt);
    HMENU menu = ::CreatePopupMenu();
    if (!menu) return;
    for (const gs::TrayMenuItem& item : gs::kTrayMenu) {
        ::AppendMenuA(menu, MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED), corewin::MenuIdOf(item.command),
                      item.text);
    }
    ::TrackPopupMenu(menu, 0, pt.x, pt.y, 0, owner, nullptr);
    ::DestroyMenu(menu);
}
