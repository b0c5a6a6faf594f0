#include "win32/Win32.h"
#include "win32/app/CMainApp.h"

// The one application object, built before the entry point.
CMainApp theApp;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return theApp.Run(); }
