#pragma once
// A tool tip control window: one tip window per owner, tools registered by owner and id.

#include "win32/framework/CWnd.h"

#include <commctrl.h>

class CToolTipCtrl : public CWnd {
public:
    // A pop-up tip window owned by `parent`'s top-level window.
    BOOL Create(CWnd* parent, DWORD style = 0);
    // One tool covering `wnd`'s whole client area (no rectangle given) under `id`.
    BOOL AddTool(CWnd* wnd, const char* text, const RECT* rect = nullptr, UINT_PTR id = 0);
    void UpdateTipText(const char* text, CWnd* wnd, UINT_PTR id = 0);
    void Activate(BOOL active) { SendMessage(TTM_ACTIVATE, active); }
    void RelayEvent(MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
    int GetToolCount() { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
    // The text of the tool `id` of `wnd`, empty when there is none.
    std::string GetText(CWnd* wnd, UINT_PTR id = 0);
};
