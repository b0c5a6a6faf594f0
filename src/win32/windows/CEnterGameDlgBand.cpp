#include "win32/windows/CEnterGameDlg.h"

#include "win32/app/CoreEvents.h"

// The pointer on the game window's band: the top-left corner sizes the window, the rest of
// the band moves it (a double-click switches the window mode, in the message map).

void CEnterGameDlg::OnMouseMove(int x, int y) {
    RECT client{};
    GetClientRect(&client);
    m_nHitZone = corewin::HitTestCodeOf(gs::HitZoneAt(x, y, {client.left, client.top, client.right, client.bottom}));
    const LPCSTR cursor =
        m_nHitZone == HTTOPLEFT ? reinterpret_cast<LPCSTR>(IDC_SIZENWSE) : reinterpret_cast<LPCSTR>(IDC_ARROW);
    ::SetCursor(::LoadCursorA(nullptr, cursor));
}

void CEnterGameDlg::OnLButtonDown(int x, int y) {
    const LPARAM point = corewin::PackPoint(x, y);
    if (m_nHitZone == HTTOPLEFT) {
        ::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_SIZENWSE)));
        SendMessage(WM_SYSCOMMAND, SC_SIZE + WMSZ_TOPLEFT, point);
    } else {
        PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, point);
    }
}
