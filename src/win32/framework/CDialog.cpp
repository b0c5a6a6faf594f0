/*
 * Runs template dialogs with a loop of its own instead of the platform's modal loop. Creation
 * calls CreateDialogIndirectParam with a stub dialog procedure inside a PendingAttach scope, and
 * counts only when the object ends up holding the new handle. DoModal disables the owner's
 * top-level window and pumps messages, offering each to PreTranslateMessage from its target up to
 * the dialog. It shows a hidden dialog once the queue first runs dry and stops on EndDialog or a
 * quit. CreateAhead builds the window early, and DoModal then only calls OnModalStart.
 */
#include "win32/framework/CDialog.h"

#include "core/windows/GameLayout.h"
#include "win32/framework/CWinApp.h"
#include "win32/framework/GdiObject.h"
#include "win32/framework/MessageLoopCount.h"

#include <cstdint>
#include <cstring>

namespace {

// Position and style from either template form.
struct TemplateHeader {
    DWORD style = 0;
    short x = 0;
    short y = 0;
};

TemplateHeader ReadTemplateHeader(const void* data) {
    TemplateHeader h;
    const auto* words = static_cast<const WORD*>(data);
    // An extended template begins with version 1 and signature 0xFFFF; its style lies at byte 12
    // and x, y at bytes 18 and 20, read by memcpy without assuming alignment.
    if (words[0] == 1 && words[1] == 0xFFFF) {  // DLGTEMPLATEEX
        const auto* bytes = static_cast<const uint8_t*>(data);
        std::memcpy(&h.style, bytes + 12, sizeof h.style);
        std::memcpy(&h.x, bytes + 18, sizeof h.x);
        std::memcpy(&h.y, bytes + 20, sizeof h.y);
    } else {
        const auto* t = static_cast<const DLGTEMPLATE*>(data);
        h.style = t->style;
        h.x = t->x;
        h.y = t->y;
    }
    return h;
}

}  // namespace

CDialog::CDialog(UINT id_template, CWnd* parent) : m_pParentWnd(parent), m_nIDTemplate(id_template) {}

CDialog::~CDialog() = default;

const void* CDialog::TemplateData() const {
    // An in-memory template from CreateIndirect or InitModalIndirect wins; otherwise the dialog
    // resource m_nIDTemplate of the application module is used, null when it is not found or does
    // not load.
    if (m_template_data) return m_template_data;
    HINSTANCE inst = AfxGetInstanceHandle();
    HRSRC res = ::FindResourceA(inst, MAKEINTRESOURCEA(m_nIDTemplate), reinterpret_cast<LPCSTR>(RT_DIALOG));
    if (!res) return nullptr;
    HGLOBAL mem = ::LoadResource(inst, res);
    return mem ? ::LockResource(mem) : nullptr;
}

INT_PTR CALLBACK CDialog::DlgProc(HWND, UINT msg, WPARAM, LPARAM) {
    // The object's WindowProc sees every message first; this only keeps the dialog manager's
    // focus default for WM_INITDIALOG.
    return msg == WM_INITDIALOG;
}

BOOL CDialog::CreateFromTemplate(const void* data, HWND owner) {
    // Refuses a missing template and an object that already has a window; success also needs
    // m_hWnd to have become the returned handle during creation.
    if (!data || m_hWnd) return FALSE;
    HWND hwnd;
    {
        PendingAttach pending(this);
        hwnd = ::CreateDialogIndirectParamA(AfxGetInstanceHandle(), static_cast<LPCDLGTEMPLATEA>(data), owner,
                                            &CDialog::DlgProc, 0);
    }
    return hwnd != nullptr && m_hWnd == hwnd;
}

BOOL CDialog::Create(UINT id_template, CWnd* parent) {
    m_nIDTemplate = id_template;
    // A null parent keeps the one given to the constructor.
    if (parent) m_pParentWnd = parent;
    return CreateFromTemplate(TemplateData(), m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr);
}

BOOL CDialog::CreateIndirect(const void* dialog_template, CWnd* parent) {
    m_template_data = dialog_template;
    if (parent) m_pParentWnd = parent;
    return CreateFromTemplate(dialog_template, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr);
}

HWND CDialog::OwnerRoot() const {
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    return owner ? ::GetAncestor(owner, GA_ROOT) : nullptr;
}

BOOL CDialog::CreateAhead() {
    const void* data = TemplateData();
    if (!data || m_hWnd) return FALSE;
    // Raised only for the length of creation, so OnInitDialog sees CreatingAhead() as true. The
    // owner is OwnerRoot, the same window DoModal later disables.
    m_creating_ahead = true;
    const BOOL created = CreateFromTemplate(data, OwnerRoot());
    m_creating_ahead = false;
    m_created_ahead = created != FALSE;
    return created;
}

INT_PTR CDialog::DoModal() {
    const void* data = TemplateData();
    const bool ahead = CreatedAhead();
    // Clearing the flag here means only this DoModal reuses the early window; any other existing
    // window is refused with -1.
    m_created_ahead = false;
    if (!data || (m_hWnd && !ahead)) return -1;
    HWND owner = OwnerRoot();
    bool owner_disabled = false;
    // Only an owner that was enabled is disabled, and only that one is re-enabled and activated at
    // the end, so an owner already disabled by an outer dialog stays disabled.
    if (owner && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        owner_disabled = true;
    }

    m_end_modal = false;
    m_modal_result = -1;
    m_in_modal = true;
    // For a window made ahead, OnModalStart stands in for creation. Its FALSE skips the loop, and
    // the window is still destroyed below, with the result left at -1.
    if (ahead ? OnModalStart() : CreateFromTemplate(data, owner)) {
        HWND hwnd = m_hWnd;
        // A dialog left hidden by its template is shown only when no message is waiting, so what
        // was already queued is handled first.
        bool show_when_idle = !(GetStyle() & WS_VISIBLE);
        MSG msg;
        // The loop also stops if the window was destroyed or the object now holds another handle.
        while (!m_end_modal && ::IsWindow(hwnd) && m_hWnd == hwnd) {
            if (show_when_idle && !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
                show_when_idle = false;
                ::ShowWindow(hwnd, SW_SHOWNORMAL);
                ::UpdateWindow(hwnd);
                // OnShownByLoop is skipped if showing the window destroyed or replaced it.
                if (m_hWnd == hwnd) OnShownByLoop();
                continue;
            }
            const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
            if (got == -1) break;
            loopcount::Count(msg);
            if (got == 0) {
                // Ours ends here; the enclosing loops must see the quit as well.
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                m_modal_result = -1;
                break;
            }
            // The target's object first, then each parent up to this dialog.
            bool eaten = false;
            // The walk stops at the dialog. For a target outside the dialog it runs until
            // GetParent returns null.
            for (HWND h = msg.hwnd; h; h = ::GetParent(h)) {
                CWnd* wnd = FromHandle(h);
                if (wnd && wnd->PreTranslateMessage(&msg)) {
                    eaten = true;
                    break;
                }
                if (h == hwnd) break;
            }
            if (!eaten) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
        }
    }
    m_in_modal = false;
    // Give activation back to the owner before the dialog disappears.
    if (owner_disabled) ::EnableWindow(owner, TRUE);
    if (m_hWnd) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        DestroyWindow();
    }
    if (owner && ::IsWindow(owner) && owner_disabled) ::SetActiveWindow(owner);
    return m_modal_result;
}

void CDialog::EndDialog(int result) {
    // Inside the loop only flags are set, and the posted WM_NULL wakes a waiting GetMessage so the
    // loop condition is checked again.
    if (m_in_modal) {
        m_modal_result = result;
        m_end_modal = true;
        if (m_hWnd) PostMessage(WM_NULL);  // wake the loop
    } else if (m_hWnd) {
        ::EndDialog(m_hWnd, result);
    }
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    // Only keyboard messages are passed to IsDialogMessage; everything else is dispatched
    // normally.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hWnd) return ::IsDialogMessageA(m_hWnd, msg);
    return FALSE;
}

BOOL CDialog::OnInitDialog() {
    DoDataExchange();
    return TRUE;
}

// Centres only when nothing else placed the dialog. It must have been hidden before initialisation
// and be still hidden and top-level, its position unchanged, with no enabled owner and no
// centring, absolute alignment or position in its template.
void CDialog::CentreIfAutomatic(const RECT& before, DWORD style_before) {
    if (!m_hWnd || (style_before & WS_VISIBLE)) return;
    if (GetStyle() & (WS_VISIBLE | WS_CHILD)) return;
    RECT now;
    GetWindowRect(&now);
    if (now.left != before.left || now.top != before.top) return;
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    // During CreateAhead the owner is still enabled, so a window made early is never centred here.
    if (owner && ::IsWindowEnabled(owner)) return;
    const void* data = TemplateData();
    if (!data) return;
    const TemplateHeader h = ReadTemplateHeader(data);
    if ((h.style & (DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN)) || h.x != 0 || h.y != 0) return;

    // Over a disabled owner, else in the work area of the nearest monitor.
    RECT area;
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    ::GetMonitorInfoA(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &mi);
    if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) {
        ::GetWindowRect(owner, &area);
    } else {
        area = mi.rcWork;
    }
    const int w = now.right - now.left;
    const int hgt = now.bottom - now.top;
    // E.g. a 300x200 dialog over an owner at (100,100)-(900,700): x = 500 - 150 = 350, y = 400 -
    // 100 = 300.
    int x = (area.left + area.right) / 2 - w / 2;
    int y = (area.top + area.bottom) / 2 - hgt / 2;
    // Stay on the work area.
    if (x + w > mi.rcWork.right) x = mi.rcWork.right - w;
    if (x < mi.rcWork.left) x = mi.rcWork.left;
    if (y + hgt > mi.rcWork.bottom) y = mi.rcWork.bottom - hgt;
    if (y < mi.rcWork.top) y = mi.rcWork.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CDialog::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: {
        RECT before;
        GetWindowRect(&before);
        // The window's own WS_VISIBLE is dropped, so the dialog counts as visible beforehand only
        // when its template says so.
        const DWORD style_before = GetStyle() & ~WS_VISIBLE;  // visible only if the template said so
        const DWORD template_visible = TemplateData() ? (ReadTemplateHeader(TemplateData()).style & WS_VISIBLE) : 0;
        Default();
        // Centring comes after OnInitDialog, so a move that OnInitDialog makes is kept.
        const BOOL r = OnInitDialog();
        CentreIfAutomatic(before, style_before | template_visible);
        return r;
    }
    case WM_COMMAND: {
        // Children first (reflection), then the two standard commands.
        LRESULT r = 0;
        // When ReflectToChild reports that the sending control handled the command, the dialog
        // does nothing more with it.
        if (lp && ReflectToChild(reinterpret_cast<HWND>(lp), msg, wp, lp, &r)) return 0;
        const WORD id = LOWORD(wp);
        const WORD code = HIWORD(wp);
        // Only clicks and accelerator commands reach OnOK and OnCancel; other notifications with
        // those ids go to Default.
        if (code == BN_CLICKED || code == 1 /* accelerator */) {
            if (id == IDOK) {
                OnOK();
                return 0;
            }
            if (id == IDCANCEL) {
                OnCancel();
                return 0;
            }
        }
        return Default();
    }
    default: return CWnd::WindowProc(msg, wp, lp);
    }
}

void DDX_Control(CDialog* dlg, int id, CWnd& ctl) {
    // Does nothing without a dialog or when the control is already bound, so DoDataExchange may
    // safely run again.
    if (!dlg || ctl.m_hWnd) return;
    ctl.SubclassDlgItem(static_cast<UINT>(id), dlg);
}

void CDialog::PaintIconic(HICON icon) {
    CPaintDC dc(m_hWnd);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.Get()), 0);
    RECT client{};
    GetClientRect(&client);
    // The core places the icon from the client size and the system icon size; a null icon leaves
    // only the erased background.
    const gs::Point at = gs::MinimisedIconPos(client.right - client.left, client.bottom - client.top,
                                              ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON));
    if (icon) ::DrawIcon(dc, at.x, at.y, icon);
}
