#pragma once
// A dialog from a template: modal through its own loop, or modeless.

#include "win32/windows/CWnd.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT id_template, CWnd* parent = nullptr);
    ~CDialog() override;

    // Creates the dialog modeless with its owner disabled and runs the loop until EndDialog or
    // a quit message (posted again for the enclosing loops); returns the EndDialog result, or -1.
    virtual INT_PTR DoModal();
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
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    bool InModalLoop() const { return m_in_modal; }

private:
    const void* TemplateData() const;
    BOOL CreateFromTemplate(const void* data, HWND owner);
    void CentreIfAutomatic(const RECT& before, DWORD style_before);
    static INT_PTR CALLBACK DlgProc(HWND, UINT msg, WPARAM, LPARAM);

    const void* m_template_data = nullptr;
    bool m_in_modal = false;
    bool m_end_modal = false;
    INT_PTR m_modal_result = -1;
};

// Binds the template control `id` of `dlg` to `ctl` (subclassing), once.
void DDX_Control(CDialog* dlg, int id, CWnd& ctl);
