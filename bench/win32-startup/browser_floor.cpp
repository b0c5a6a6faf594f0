// The engine's floor of the Windows start-up benchmark: the least a Win32 program does to show
// the WebBrowser control on the shell's local page. One dialog built in memory, OLE started,
// the control hosted in place through the shell's own site class (COleControlSite, the same
// container code gameshell.exe uses) and navigated to "..\server\index.htm" under the current
// directory. No skin, no configuration, no script bridge, no event sink.
//
//   browser_floor.exe                  shows the dialog with one control, as gameshell.exe's
//                                      login window
//   browser_floor.exe --switch-work-area FILE
//                                      the floor of the switch to the game: once the first
//                                      dialog is up, opens a second, plain dialog (no caption,
//                                      nothing in it but the control) over the work area, where
//                                      the game window goes, with a second control that fills it
//                                      and navigates to the game page ("..\server\game.htm"),
//                                      shows and paints it, and writes to FILE the milliseconds
//                                      from that start to the second dialog shown ("switch_ms
//                                      N"), seen by the same 1 ms thread timer gameshell-drive
//                                      uses; then ends. A game window covers the work area, and
//                                      Wine's time to map and first paint a window grows with
//                                      its size, so only a window of that size is a fair floor.
//   browser_floor.exe --switch FILE    the same with the earlier, smaller floor: a 300 x 200
//                                      unit captioned dialog (about 450 x 330 pixels), centred,
//                                      whose control opens the login page again
// It runs until it is told to close.
#include "win32/Win32.h"
#include "win32/framework/ComPtr.h"
#include "win32/framework/COleControlSite.h"

#include <exdisp.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// {8856F961-340A-11D0-A96B-00C04FD705A2}
const CLSID kClsidWebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
// {D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}
const IID kIidWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};

struct Host {
    COleControlSite* site = nullptr;
    IWebBrowser2* browser = nullptr;
};

// `name` in the shell's page folder beside the current directory.
std::wstring LocalPage(const wchar_t* name = L"index.htm") {
    wchar_t cwd[MAX_PATH] = {};
    const DWORD n = ::GetCurrentDirectoryW(MAX_PATH, cwd);
    if (n == 0 || n >= MAX_PATH) return {};
    return std::wstring(cwd, n) + L"\\..\\server\\" + name;
}

bool OpenControl(HWND dialog, Host& host, const std::wstring& page) {
    RECT rect;
    ::GetClientRect(dialog, &rect);
    host.site = new COleControlSite(dialog);
    if (FAILED(host.site->CreateControl(kClsidWebBrowser, rect))) return false;
    if (FAILED(host.site->Control()->QueryInterface(kIidWebBrowser2, reinterpret_cast<void**>(&host.browser))))
        return false;
    BSTR address = ::SysAllocString(page.c_str());
    VARIANT empty;
    ::VariantInit(&empty);
    host.browser->Navigate(address, &empty, &empty, &empty, &empty);
    ::SysFreeString(address);
    return true;
}

void CloseControl(Host& host) {
    if (host.browser) host.browser->Release();
    host.browser = nullptr;
    if (host.site) {
        host.site->CloseControl();
        host.site->Release();
    }
    host.site = nullptr;
}

Host g_first;
Host g_second;
HWND g_first_dialog = nullptr;
HWND g_second_dialog = nullptr;
std::wstring g_switch_report;
bool g_work_area = false;  // the second dialog goes over the work area, as a game window
LARGE_INTEGER g_switch_start{};
UINT_PTR g_probe = 0;

alignas(4) WORD g_template[32] = {};
alignas(4) WORD g_plain_template[32] = {};

const DLGTEMPLATE* Template() {
    auto* t = reinterpret_cast<DLGTEMPLATE*>(g_template);
    t->style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER;
    t->cx = 300;
    t->cy = 200;
    return t;
}

// Border-less and hidden until placed, as the game window's template.
const DLGTEMPLATE* PlainTemplate() {
    auto* t = reinterpret_cast<DLGTEMPLATE*>(g_plain_template);
    t->style = WS_POPUP | WS_CLIPCHILDREN;
    t->cx = 300;
    t->cy = 200;
    return t;
}

INT_PTR CALLBACK SecondProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) {
        OpenControl(hwnd, g_second, LocalPage());
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK WorkAreaProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) {
        RECT area{};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        ::MoveWindow(hwnd, area.left, area.top, area.right - area.left, area.bottom - area.top, FALSE);
        OpenControl(hwnd, g_second, LocalPage(L"game.htm"));
        return TRUE;
    }
    return FALSE;
}

HWND OpenSecondDialog() {
    const HINSTANCE instance = ::GetModuleHandleA(nullptr);
    if (!g_work_area) return ::CreateDialogIndirectParamA(instance, Template(), nullptr, &SecondProc, 0);
    HWND dialog = ::CreateDialogIndirectParamA(instance, PlainTemplate(), nullptr, &WorkAreaProc, 0);
    if (dialog) {
        ::ShowWindow(dialog, SW_SHOWNORMAL);
        ::UpdateWindow(dialog);
    }
    return dialog;
}

void CALLBACK OnProbe(HWND, UINT, UINT_PTR, DWORD) {
    if (!g_second_dialog) {
        if (!g_first_dialog || !::IsWindowVisible(g_first_dialog)) return;
        ::QueryPerformanceCounter(&g_switch_start);
        g_second_dialog = OpenSecondDialog();
        return;
    }
    if (!::IsWindowVisible(g_second_dialog) || !g_second.browser) return;
    LARGE_INTEGER now, freq;
    ::QueryPerformanceCounter(&now);
    ::QueryPerformanceFrequency(&freq);
    if (FILE* f = _wfopen(g_switch_report.c_str(), L"w")) {
        std::fprintf(
            f, "switch_ms %.2f\n",
            static_cast<double>(now.QuadPart - g_switch_start.QuadPart) * 1000.0 / static_cast<double>(freq.QuadPart));
        std::fclose(f);
    }
    ::KillTimer(nullptr, g_probe);
    ::PostMessageA(g_first_dialog, WM_COMMAND, IDCANCEL, 0);
}

INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) {
        g_first_dialog = hwnd;
        OpenControl(hwnd, g_first, LocalPage());
        return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        EndDialog(hwnd, 0);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv && argc == 3 &&
        (std::wcscmp(argv[1], L"--switch") == 0 || std::wcscmp(argv[1], L"--switch-work-area") == 0)) {
        g_switch_report = argv[2];
        g_work_area = std::wcscmp(argv[1], L"--switch-work-area") == 0;
    }
    if (argv) ::LocalFree(argv);
    // What a container of in-place controls needs on its thread, and nothing more.
    ::OleInitialize(nullptr);
    if (!g_switch_report.empty()) g_probe = ::SetTimer(nullptr, 0, 1, &OnProbe);
    const INT_PTR r = ::DialogBoxIndirectParamA(instance, Template(), nullptr, &Proc, 0);
    if (g_second_dialog) ::DestroyWindow(g_second_dialog);
    CloseControl(g_second);
    CloseControl(g_first);
    ::OleUninitialize();
    return static_cast<int>(r);
}
