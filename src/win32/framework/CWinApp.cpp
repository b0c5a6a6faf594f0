/*
 * Keeps the registered application object and runs its message loop, and holds OLE for the
 * application when control containers are enabled.
 */
#include "win32/framework/CWinApp.h"

#include "win32/framework/MessageLoopCount.h"

#include <ole2.h>

namespace {
CWinApp* g_app = nullptr;
}

// The most recently constructed application object becomes the registered one.
CWinApp::CWinApp() : m_hInstance(::GetModuleHandleA(nullptr)) { g_app = this; }

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return m_quit_code; }

void CWinApp::SetRegistryKey(const char* key) { m_registry_key = key; }

int CWinApp::Run() {
    if (InitInstance()) {
        MSG msg;
        BOOL r;
        while ((r = ::GetMessageA(&msg, nullptr, 0, 0)) != 0) {
            // GetMessage returns -1 on error; the loop then stops without a quit code, and
            // ExitInstance returns whatever m_quit_code held.
            if (r == -1) break;
            loopcount::Count(msg);
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        // Only a real WM_QUIT supplies the code: its wParam, as passed to PostQuitMessage.
        if (r == 0) m_quit_code = static_cast<int>(msg.wParam);
    }
    return ExitInstance();
}

CWinApp* AfxGetApp() { return g_app; }

HINSTANCE AfxGetInstanceHandle() { return g_app ? g_app->m_hInstance : ::GetModuleHandleA(nullptr); }

void AfxEnableControlContainer() {
    // The application holds OLE for its run; without one (a test's windows) it stays up
    // for the process.
    if (g_app) {
        if (!g_app->m_ole) g_app->m_ole.emplace();
        return;
    }
    static bool s_done = false;
    if (!s_done) {
        s_done = true;
        ::OleInitialize(nullptr);
    }
}
