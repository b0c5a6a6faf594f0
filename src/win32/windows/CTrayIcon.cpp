#include "win32/windows/CTrayIcon.h"

#include "core/windows/TrayHotKey.h"
#include "win32/app/CoreEvents.h"

#include <cstring>
#include <string>

static_assert(sizeof(NOTIFYICONDATAA{}.szTip) == gs::kTrayTipField, "tip field size");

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
    return ::Shell_NotifyIconA(NIM_ADD, &m_nid);
}

BOOL CTrayIcon::Remove(HWND owner) {
    m_nid.cbSize = sizeof m_nid;
    m_nid.hWnd = owner;
    m_nid.uID = corewin::kTrayIconId;
    return ::Shell_NotifyIconA(NIM_DELETE, &m_nid);
}

void CTrayIcon::TrackMenu(HWND owner) {
    POINT pt{};
    ::GetCursorPos(&pt);
    HMENU menu = ::CreatePopupMenu();
    if (!menu) return;
    for (const gs::TrayMenuItem& item : gs::kTrayMenu) {
        ::AppendMenuA(menu, MF_STRING, corewin::MenuIdOf(item.command), item.text);
    }
    ::TrackPopupMenu(menu, 0, pt.x, pt.y, 0, owner, nullptr);
    ::DestroyMenu(menu);
}
