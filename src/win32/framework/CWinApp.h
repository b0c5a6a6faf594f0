#pragma once
// The process's application object: one per process, registered when constructed.

#include "win32/Win32.h"
#include "win32/framework/ComSession.h"

#include <optional>

class CWnd;

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // InitInstance; a plain message loop only when it returned TRUE; then ExitInstance.
    int Run();

    CWnd* m_pMainWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;

protected:
    // Where settings would go; nothing reads or writes under it.
    void SetRegistryKey(const char* key);
    const char* RegistryKey() const { return m_registry_key; }

    // OLE on the GUI thread, held from AfxEnableControlContainer until the application goes
    // or lets it go here.
    void ReleaseControlContainer() { m_ole.reset(); }

private:
    friend void AfxEnableControlContainer();
    std::optional<OleSession> m_ole;
    const char* m_registry_key = nullptr;
    int m_quit_code = 0;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
// Control-container support: the browser control is hosted by hand, so this only makes sure
// OLE is ready on the GUI thread.
void AfxEnableControlContainer();
