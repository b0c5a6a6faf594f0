#include "win32/framework/CToolTipCtrl.h"

#include "win32/framework/CWinApp.h"

#include <commctrl.h>

#include <vector>

namespace {

// Tool id 0 names the window itself: the tool is the whole window, wherever it moves.
TOOLINFOA ToolFor(CWnd* wnd, UINT_PTR id) {
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    HWND hwnd = wnd ? wnd->m_hWnd : nullptr;
    if (id == 0) {
        ti.uFlags = TTF_IDISHWND;
        ti.hwnd = ::GetParent(hwnd);
        ti.uId = reinterpret_cast<UINT_PTR>(hwnd);
    } else {
        ti.hwnd = hwnd;
        ti.uId = id;
    }
    return ti;
}

}  // namespace

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    const RECT none{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
    if (!CreateEx(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | style, none, parent, 0)) return FALSE;
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, const char* text, const RECT* rect, UINT_PTR id) {
    if (!m_hWnd || !wnd || !wnd->m_hWnd) return FALSE;
    // No TTF_SUBCLASS: the owner relays its mouse messages itself.
    TOOLINFOA ti = ToolFor(wnd, id);
    if (rect) {
        ti.rect = *rect;
    } else if (id != 0) {
        ::GetClientRect(wnd->m_hWnd, &ti.rect);
    }
    ti.hinst = AfxGetInstanceHandle();
    ti.lpszText = const_cast<char*>(text ? text : "");
    return SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)) != FALSE;
}

void CToolTipCtrl::UpdateTipText(const char* text, CWnd* wnd, UINT_PTR id) {
    if (!m_hWnd) return;
    TOOLINFOA ti = ToolFor(wnd, id);
    ti.hinst = AfxGetInstanceHandle();
    ti.lpszText = const_cast<char*>(text ? text : "");
    SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
}

std::string CToolTipCtrl::GetText(CWnd* wnd, UINT_PTR id) {
    if (!m_hWnd) return {};
    // Tip texts are short; the buffer size is given where the control accepts it.
    std::vector<char> buf(1024, '\0');
    TOOLINFOA ti = ToolFor(wnd, id);
    ti.lpszText = buf.data();
    SendMessage(TTM_GETTEXTA, buf.size(), reinterpret_cast<LPARAM>(&ti));
    buf.back() = '\0';
    return buf.data();
}
