#pragma once
// The application object. It has no message loop of its own: InitInstance starts the
// process-wide services, loads the configuration and runs the login window as a modal
// dialog, whose loop is the process's outer loop; then it returns FALSE and ExitInstance
// lets GDI+, COM and OLE go. The confirmed close button and the client launch end the process at
// once with exit(0) instead.

#include "win32/framework/CWinApp.h"
#include "win32/framework/ComSession.h"
#include "win32/framework/GdiplusSession.h"

#include <optional>

class CMainApp : public CWinApp {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;

private:
    // Started in this order in InitInstance (OLE by the base class), released in reverse.
    std::optional<ComSession> m_com;
    std::optional<GdiplusSession> m_gdiplus;
};
