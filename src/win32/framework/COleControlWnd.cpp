/*
 * Wraps a hosted ActiveX control's own window in a CWnd. CreateControl makes a COleControlSite on
 * the parent, lets it create and activate the control, then subclasses the control's window.
 * DestroyControl closes and releases the site and destroys any window left behind.
 */
#include "win32/framework/COleControlWnd.h"

#include "win32/framework/COleControlSite.h"

COleControlWnd::~COleControlWnd() { DestroyControl(); }

BOOL COleControlWnd::CreateControl(REFCLSID clsid, const char* name, DWORD style, const RECT& rect, CWnd* parent,
                                   UINT id) {
    // Each object takes one control, and the parent must have a live window because the site needs
    // its handle.
    if (m_site || m_hWnd || !parent || !parent->m_hWnd) return FALSE;
    m_site = new COleControlSite(parent->m_hWnd);
    if (FAILED(m_site->CreateControl(clsid, rect))) {
        DestroyControl();
        return FALSE;
    }
    HWND hwnd = m_site->ControlWindow();
    ::SetWindowLongPtrA(hwnd, GWLP_ID, static_cast<LONG_PTR>(id));
    if (name) ::SetWindowTextA(hwnd, name);
    if (!SubclassWindow(hwnd)) {
        DestroyControl();
        return FALSE;
    }
    if ((style & WS_VISIBLE) && !IsWindowVisible()) ShowWindow(SW_SHOWNA);
    return TRUE;
}

IUnknown* COleControlWnd::GetControlUnknown() const { return m_site ? m_site->Control() : nullptr; }

void COleControlWnd::DestroyControl() {
    if (!m_site) return;
    COleControlSite* site = m_site;
    // Cleared first, so a DestroyControl reached again during teardown returns at once.
    m_site = nullptr;
    site->CloseControl();
    site->Release();
    // A control that leaves its window behind still loses it.
    if (m_hWnd) DestroyWindow();
}

void COleControlWnd::MoveControl(int x, int y, int cx, int cy) {
    const RECT r{x, y, x + cx, y + cy};
    if (m_site) {
        m_site->MoveControl(r);
    } else if (m_hWnd) {
        MoveWindow(x, y, cx, cy, TRUE);
    }
}
