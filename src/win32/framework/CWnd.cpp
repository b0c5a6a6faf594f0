/*
 * Binds window handles to CWnd objects and routes each window's messages through its object. A
 * process-wide map guarded by a reader-writer lock ties each HWND to its object, and StdWndProc
 * looks the object up through FromHandle on every message. An object is attached either by
 * subclassing an existing window or, in CreateEx, through a thread-local pending object and a CBT
 * hook that attach the window while it is being created. Dispatch records the current message so
 * that Default can pass it on to the procedure that was replaced. Parents reflect control
 * notifications to child objects as WM_REFLECT_BASE plus the message, and WM_NCDESTROY detaches
 * the object.
 */
#include "win32/framework/CWnd.h"

#include "win32/framework/CWinApp.h"

#include <unordered_map>
#include <vector>

namespace {

const char kPlainClass[] = "GsWnd";

// The object that the next window created on this thread belongs to; PendingAttach sets it and
// CbtHook takes it.
thread_local CWnd* t_pending = nullptr;
// The hook that waits for t_pending's window.
thread_local HHOOK* t_pending_hook = nullptr;

// Which object each window has, kept in the process rather than in a window property: under
// Wine every property read is a round trip to the window server, and the lookup runs for every
// message (a game window's creation and first paint made some 250 of them).
SRWLOCK g_objects_lock = SRWLOCK_INIT;
// Never destroyed: window objects with static lifetime may detach during the process's exit.
std::unordered_map<HWND, CWnd*>& Objects() {
    static auto* objects = new std::unordered_map<HWND, CWnd*>;
    return *objects;
}

LPCSTR PlainClass() {
    // The class is registered on first use. If registration fails, the atom stays 0 and the next
    // call tries again.
    static ATOM s_atom = 0;
    if (!s_atom) {
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS;
        // DefWindowProcA is the class procedure, which the hook replaces with StdWndProc, and
        // Default falls back to it through m_super.
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.lpszClassName = kPlainClass;
        s_atom = ::RegisterClassA(&wc);
    }
    return kPlainClass;
}

}  // namespace

CWnd::~CWnd() {
    CWinApp* app = AfxGetApp();
    // A main window object that is going away is unregistered, so the application does not keep a
    // pointer to it.
    if (app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
    if (m_hWnd) {
        // The window outlives its object: hand it back to its own procedure, then end it.
        HWND hwnd = UnsubclassWindow();
        if (hwnd && ::IsWindow(hwnd)) ::DestroyWindow(hwnd);
    }
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    ::AcquireSRWLockShared(&g_objects_lock);
    const auto it = Objects().find(hwnd);
    CWnd* wnd = it == Objects().end() ? nullptr : it->second;
    ::ReleaseSRWLockShared(&g_objects_lock);
    return wnd;
}

void CWnd::Attach(HWND hwnd, WNDPROC super) {
    m_hWnd = hwnd;
    m_super = super;
    ::AcquireSRWLockExclusive(&g_objects_lock);
    Objects()[hwnd] = this;
    ::ReleaseSRWLockExclusive(&g_objects_lock);
}

void CWnd::Detach() {
    if (m_hWnd) {
        ::AcquireSRWLockExclusive(&g_objects_lock);
        const auto it = Objects().find(m_hWnd);
        if (it != Objects().end() && it->second == this) Objects().erase(it);
        ::ReleaseSRWLockExclusive(&g_objects_lock);
    }
    m_hWnd = nullptr;
    m_super = nullptr;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    // Fails for an object that is already attached, for a dead handle, and for a window that
    // another object owns.
    if (m_hWnd || !hwnd || !::IsWindow(hwnd) || FromHandle(hwnd)) return FALSE;
    Attach(hwnd, nullptr);
    // PreSubclassWindow may detach the object, and in that case the window's procedure is left
    // untouched.
    PreSubclassWindow();
    if (!m_hWnd) return FALSE;
    // SetWindowLongPtr returns the previous procedure, which Default then calls for messages that
    // are not handled.
    m_super = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::StdWndProc)));
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!parent || !parent->m_hWnd) return FALSE;
    return SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() {
    HWND hwnd = m_hWnd;
    if (!hwnd) return nullptr;
    // The old procedure is put back only while StdWndProc is still installed, so a procedure
    // installed later is not overwritten.
    if (m_super && ::IsWindow(hwnd) &&
        ::GetWindowLongPtrA(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&CWnd::StdWndProc)) {
        ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_super));
    }
    Detach();
    return hwnd;
}

// The previous pending object and hook are saved so that nested creations on one thread get them
// back in the destructor.
CWnd::PendingAttach::PendingAttach(CWnd* wnd) : m_previous(t_pending), m_previous_hook(t_pending_hook) {
    t_pending = wnd;
    m_hook = ::SetWindowsHookExA(WH_CBT, &CWnd::CbtHook, nullptr, ::GetCurrentThreadId());
    t_pending_hook = &m_hook;
}

CWnd::PendingAttach::~PendingAttach() {
    // The hook is already null here when CbtHook removed it after attaching.
    if (m_hook) ::UnhookWindowsHookEx(m_hook);
    t_pending = m_previous;
    t_pending_hook = m_previous_hook;
}

LRESULT CALLBACK CWnd::CbtHook(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_CREATEWND && t_pending) {
        CWnd* wnd = t_pending;
        // Cleared before attaching, so a window created during the attach is not claimed by this
        // object.
        t_pending = nullptr;
        HWND hwnd = reinterpret_cast<HWND>(wp);
        // Attached before WM_NCCREATE, so the object sees every message of its window.
        const auto super = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::StdWndProc)));
        wnd->Attach(hwnd, super);
        // Its work is done: a dialog's controls, created next, need not pass through it.
        if (t_pending_hook && *t_pending_hook) {
            ::UnhookWindowsHookEx(*t_pending_hook);
            *t_pending_hook = nullptr;
        }
    }
    return ::CallNextHookEx(nullptr, code, wp, lp);
}

BOOL CWnd::Create(LPCSTR cls, LPCSTR name, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, cls, name, style, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD ex_style, LPCSTR cls, LPCSTR name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                    void* param) {
    if (m_hWnd) return FALSE;
    if (!cls) cls = PlainClass();
    // For a child window the menu argument carries the control ID; for any other window it stays
    // null.
    HMENU menu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
    HWND hwnd;
    {
        PendingAttach pending(this);
        hwnd = ::CreateWindowExA(ex_style, cls, name, style, rect.left, rect.top, rect.right - rect.left,
                                 rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, menu,
                                 AfxGetInstanceHandle(), param);
    }
    // A window that the hook did not attach to this object counts as a failure, even though
    // CreateWindowEx returned a handle.
    return hwnd != nullptr && m_hWnd == hwnd;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

bool CWnd::HasNoFrame() const {
    RECT window{}, client{};
    if (!::GetWindowRect(m_hWnd, &window) || !::GetClientRect(m_hWnd, &client)) return false;
    // The window is frame-less when its outer size equals its client size; for example, a 640x480
    // window rectangle with a 640x480 client area has no border or caption.
    return window.right - window.left == client.right && window.bottom - window.top == client.bottom;
}

// A RECT is two POINTs in a row, so mapping two points converts both corners.
void CWnd::ScreenToClient(RECT* r) const { ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(r), 2); }

void CWnd::ClientToScreen(RECT* r) const { ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(r), 2); }

std::string CWnd::GetWindowText() const {
    const int n = ::GetWindowTextLengthA(m_hWnd);
    if (n <= 0) return {};
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    const int got = ::GetWindowTextA(m_hWnd, buf.data(), n + 1);
    // The copy uses the length GetWindowText reports, which may be shorter than the length
    // measured before it.
    return std::string(buf.data(), got > 0 ? static_cast<size_t>(got) : 0);
}

BOOL CWnd::ModifyStyleOf(HWND hwnd, int index, DWORD remove, DWORD add, UINT swp_flags) {
    const DWORD old_style = static_cast<DWORD>(::GetWindowLongA(hwnd, index));
    // For example, old 0b1010 with remove 0b0010 and add 0b0100 gives 0b1100.
    const DWORD new_style = (old_style & ~remove) | add;
    if (old_style == new_style) return FALSE;
    ::SetWindowLongA(hwnd, index, static_cast<LONG>(new_style));
    // SetWindowPos runs only when flags are given, and it keeps size, position, Z order and
    // activation unchanged apart from those flags.
    if (swp_flags) {
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swp_flags);
    }
    return TRUE;
}

LRESULT CWnd::Dispatch(UINT msg, WPARAM wp, LPARAM lp) {
    const Current cur{msg, wp, lp};
    // Saved and restored around WindowProc, so a message sent while another is being handled does
    // not lose the outer message for Default.
    const Current* saved = m_current;
    m_current = &cur;
    LRESULT r = 0;
    try {
        r = WindowProc(msg, wp, lp);
    } catch (...) {
        r = 0;  // nothing may unwind through the system's window procedure
    }
    m_current = saved;
    return r;
}

LRESULT CWnd::Default() {
    if (!m_current || !m_hWnd) return 0;
    const Current& c = *m_current;
    // Reflected messages exist only inside this framework, so they never reach the original
    // procedure or DefWindowProc.
    if (c.msg >= WM_REFLECT_BASE && c.msg < WM_REFLECT_BASE + 0x400) return 0;
    if (m_super) return ::CallWindowProcA(m_super, m_hWnd, c.msg, c.wp, c.lp);
    return ::DefWindowProcA(m_hWnd, c.msg, c.wp, c.lp);
}

bool CWnd::ReflectToChild(HWND child, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    if (!child || child == m_hWnd) return false;
    CWnd* wnd = FromHandle(child);
    if (!wnd) return false;
    // The base WindowProc sets this flag for a reflected message it did not handle, and the parent
    // then processes the original itself.
    wnd->m_reflect_unhandled = false;
    const LRESULT r = wnd->Dispatch(WM_REFLECT_BASE + msg, wp, lp);
    if (wnd->m_reflect_unhandled) return false;
    // A colour request counts as answered only with a brush.
    if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC && r == 0) return false;
    *result = r;
    return true;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg >= WM_REFLECT_BASE && msg < WM_REFLECT_BASE + 0x400) {
        MarkReflectUnhandled();
        return 0;
    }
    LRESULT r = 0;
    switch (msg) {
    case WM_COMMAND:
        // A control's WM_COMMAND carries its handle in lParam, while menu and accelerator commands
        // have lParam 0 and are not reflected.
        if (lp && ReflectToChild(reinterpret_cast<HWND>(lp), msg, wp, lp, &r)) return 0;
        break;
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
        if (hdr && ReflectToChild(hdr->hwndFrom, msg, wp, lp, &r)) return r;
        break;
    }
    case WM_DRAWITEM: {
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        // Owner-draw menus have no child window, so they are not reflected.
        if (dis && dis->CtlType != ODT_MENU && ReflectToChild(dis->hwndItem, msg, wp, lp, &r)) return TRUE;
        break;
    }
    case WM_MEASUREITEM: {
        const auto* mis = reinterpret_cast<const MEASUREITEMSTRUCT*>(lp);
        // WM_MEASUREITEM carries no window handle, so the child is found by its ID among this
        // window's dialog items.
        if (mis && mis->CtlType != ODT_MENU &&
            ReflectToChild(::GetDlgItem(m_hWnd, static_cast<int>(mis->CtlID)), msg, wp, lp, &r))
            return TRUE;
        break;
    }
    case WM_DELETEITEM: {
        const auto* del = reinterpret_cast<const DELETEITEMSTRUCT*>(lp);
        if (del && ReflectToChild(del->hwndItem, msg, wp, lp, &r)) return TRUE;
        break;
    }
    case WM_COMPAREITEM: {
        const auto* cmp = reinterpret_cast<const COMPAREITEMSTRUCT*>(lp);
        if (cmp && ReflectToChild(cmp->hwndItem, msg, wp, lp, &r)) return r;
        break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (lp && ReflectToChild(reinterpret_cast<HWND>(lp), msg, wp, lp, &r)) return 0;
        break;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        if (ReflectToChild(reinterpret_cast<HWND>(lp), msg, wp, lp, &r)) return r;
        break;
    default: break;
    }
    // Messages that are not reflected, or that the child did not handle, go to the replaced
    // procedure or to DefWindowProc.
    return Default();
}

void CWnd::OnNcDestroy() {
    HWND hwnd = m_hWnd;
    // The original procedure is put back before Detach, so later messages to the window do not
    // pass through StdWndProc.
    if (m_super && ::IsWindow(hwnd)) ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_super));
    Detach();
    // The registered main window going away ends the enclosing loops.
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    // PostNcDestroy runs last, once the object can no longer be found through FromHandle.
    PostNcDestroy();
}

LRESULT CALLBACK CWnd::StdWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    CWnd* wnd = FromHandle(hwnd);
    // A window with no object in the map gets default processing.
    if (!wnd) return ::DefWindowProcA(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        const LRESULT r = wnd->Dispatch(msg, wp, lp);
        // OnNcDestroy runs only if the handler did not already detach this object or hand the
        // window to another one.
        if (FromHandle(hwnd) == wnd) wnd->OnNcDestroy();
        return r;
    }
    return wnd->Dispatch(msg, wp, lp);
}
