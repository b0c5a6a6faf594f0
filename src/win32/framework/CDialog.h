#pragma once
// A dialog from a template: modal through its own loop, or modeless.

#include "win32/framework/CWnd.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT id_template, CWnd* parent = nullptr);
    ~CDialog() override;

    // Creates the dialog modeless with its owner disabled and runs the loop until EndDialog or
    // a quit message (posted again for the enclosing loops); returns the EndDialog result, or -1.
    // A dialog made by CreateAhead is not created again: OnModalStart runs instead, and its
    // FALSE ends DoModal with -1. Any other dialog that already has its window gets -1.
    virtual INT_PTR DoModal();
    // Creates the modal dialog's window from its template before DoModal is called, hidden
    // (unless the template says visible), so that the work of its initialisation is done
    // while nothing waits for it. OnInitDialog runs now and sees CreatingAhead().
    BOOL CreateAhead();
    bool CreatedAhead() const { return m_created_ahead && m_hWnd; }
    BOOL Create(UINT id_template, CWnd* parent = nullptr);
    // For templates built in memory (tests, generated dialogs).
    BOOL CreateIndirect(const void* dialog_template, CWnd* parent);
    void InitModalIndirect(const void* dialog_template) { m_template_data = dialog_template; }

    void EndDialog(int result);
    BOOL PreTranslateMessage(MSG* msg) override;

    CWnd* m_pParentWnd = nullptr;
    UINT m_nIDTemplate = 0;

protected:
    virtual BOOL OnInitDialog();
    // The modal loop has shown and painted the dialog (once, when its queue first ran dry).
    virtual void OnShownByLoop() {}
    virtual void DoDataExchange() {}
    // The minimised dialog's face: its background, then `icon` centred as the system draws it.
    void PaintIconic(HICON icon);
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    bool InModalLoop() const { return m_in_modal; }
    // Inside CreateAhead: initialisation that must wait for DoModal is left to OnModalStart.
    bool CreatingAhead() const { return m_creating_ahead; }
    // DoModal of a dialog made by CreateAhead: what its initialisation left for this moment.
    virtual BOOL OnModalStart() { return TRUE; }

private:
    const void* TemplateData() const;
    // The window that owns this dialog: its parent's top-level window, if any.
    HWND OwnerRoot() const;
    BOOL CreateFromTemplate(const void* data, HWND owner);
    void CentreIfAutomatic(const RECT& before, DWORD style_before);
    static INT_PTR CALLBACK DlgProc(HWND, UINT msg, WPARAM, LPARAM);

    const void* m_template_data = nullptr;
    bool m_in_modal = false;
    bool m_creating_ahead = false;
    bool m_created_ahead = false;
    bool m_end_modal = false;
    INT_PTR m_modal_result = -1;
};

// Binds the template control `id` of `dlg` to `ctl` (subclassing), once.
void DDX_Control(CDialog* dlg, int id, CWnd& ctl);
