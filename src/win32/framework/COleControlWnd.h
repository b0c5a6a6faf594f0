#pragma once
// A window object over an in-place ActiveX control's own window: CreateControl builds the
// control inside `parent` through a site of ours and attaches this object to its window.

#include "win32/framework/CWnd.h"

#include <unknwn.h>

class COleControlSite;

class COleControlWnd : public CWnd {
public:
    COleControlWnd() = default;
    ~COleControlWnd() override;

    // `rect` in the parent's client coordinates; the control's window takes identifier `id`.
    BOOL CreateControl(REFCLSID clsid, const char* name, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Null until the control exists; no reference added.
    IUnknown* GetControlUnknown() const;
    // Closes the control; its window goes with it.
    void DestroyControl();
    // Moves the control (and so its window) in the parent's client coordinates.
    void MoveControl(int x, int y, int cx, int cy);

private:
    COleControlSite* m_site = nullptr;
};
