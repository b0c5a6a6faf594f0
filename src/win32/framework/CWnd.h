#pragma once
// A window object attached to one HWND. Each class's message map is its WindowProc: a switch
// that cracks the message into typed handlers and passes the rest to its base class; CWnd's
// own WindowProc reflects child notifications and otherwise runs Default().

#include "win32/Win32.h"

#include <string>

// Notifications a parent offers to the child's own object first: WM_REFLECT_BASE + message.
constexpr UINT WM_REFLECT_BASE = 0xBC00;

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // The object attached to `hwnd`, or nullptr.
    static CWnd* FromHandle(HWND hwnd);

    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // `cls` null: a plain window class of this layer (double clicks, arrow cursor).
    BOOL Create(LPCSTR cls, LPCSTR name, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL CreateEx(DWORD ex_style, LPCSTR cls, LPCSTR name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void* param = nullptr);
    BOOL DestroyWindow();

    virtual BOOL PreTranslateMessage(MSG* msg);

    // Thin wrappers.
    BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
    void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
    BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) {
        return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
    }
    void GetClientRect(RECT* r) const { ::GetClientRect(m_hWnd, r); }
    void GetWindowRect(RECT* r) const { ::GetWindowRect(m_hWnd, r); }
    void ScreenToClient(POINT* p) const { ::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(RECT* r) const;
    void ClientToScreen(POINT* p) const { ::ClientToScreen(m_hWnd, p); }
    void ClientToScreen(RECT* r) const;
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(const RECT* r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    // Style changes; with swp_flags the frame is refreshed through SetWindowPos.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swp_flags = 0) {
        return ModifyStyleOf(m_hWnd, GWL_STYLE, remove, add, swp_flags);
    }
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swp_flags = 0) {
        return ModifyStyleOf(m_hWnd, GWL_EXSTYLE, remove, add, swp_flags);
    }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }
    LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return ::SendMessageA(m_hWnd, msg, wp, lp); }
    BOOL PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return ::PostMessageA(m_hWnd, msg, wp, lp); }
    void SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }
    std::string GetWindowText() const;
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK) {
        return ::MessageBoxA(m_hWnd, text, caption, type);
    }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    void SetFont(HFONT font, BOOL redraw = TRUE) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }
    HDC GetDC() { return ::GetDC(m_hWnd); }
    int ReleaseDC(HDC dc) { return ::ReleaseDC(m_hWnd, dc); }

    static BOOL ModifyStyleOf(HWND hwnd, int index, DWORD remove, DWORD add, UINT swp_flags);
    // The window's client area is all of it: no border, caption, menu or scroll bar, so the
    // default non-client paint would draw nothing (and still take a device context for it).
    bool HasNoFrame() const;

protected:
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
    // Default processing of the message being handled now.
    LRESULT Default();
    virtual void PreSubclassWindow() {}
    // After WM_NCDESTROY; the object is already detached.
    virtual void PostNcDestroy() {}

    // Offers a child notification to the child's object as WM_REFLECT_BASE + msg.
    // True when the child handled it; `result` then holds its answer.
    bool ReflectToChild(HWND child, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
    // Called by WindowProc of a child that does not handle a reflected message.
    void MarkReflectUnhandled() { m_reflect_unhandled = true; }

    // Runs WindowProc for one message with Default() bound to it.
    LRESULT Dispatch(UINT msg, WPARAM wp, LPARAM lp);

    friend class CDialog;
    static LRESULT CALLBACK StdWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    // The next window this thread creates (through the hooks of Create/CDialog) attaches to `wnd`.
    struct PendingAttach {
        explicit PendingAttach(CWnd* wnd);
        ~PendingAttach();
        PendingAttach(const PendingAttach&) = delete;
        PendingAttach& operator=(const PendingAttach&) = delete;
        CWnd* m_previous;
        HHOOK* m_previous_hook;
        HHOOK m_hook;
    };

private:
    void Attach(HWND hwnd, WNDPROC super);
    void Detach();
    void OnNcDestroy();
    static LRESULT CALLBACK CbtHook(int code, WPARAM wp, LPARAM lp);

    WNDPROC m_super = nullptr;
    struct Current {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
    };
    const Current* m_current = nullptr;
    bool m_reflect_unhandled = false;
};
