// The engine's floor of the Windows start-up benchmark: the least a Win32 program does to show
// the WebBrowser control on the shell's local page. One dialog built in memory, OLE started,
// the control hosted in place through the shell's own site class (COleControlSite, the same
// container code gameshell.exe uses) and navigated to "..\server\index.htm" under the current
// directory. No skin, no configuration, no script bridge, no event sink.
//
//   browser_floor.exe           shows the dialog with one control, as gameshell.exe's login
//   browser_floor.exe --switch  also answers the switch benchmark: a message kSwitchMessage
//                               (registered by name) opens a second control in a second
//                               dialog on the same page; both windows' titles report the
//                               navigations completed, so the driver can see them.
// It runs until it is told to close.
#include "win32/Win32.h"
#include "win32/app/ComPtr.h"
#include "win32/browser/COleControlSite.h"

#include <exdisp.h>
#include <exdispid.h>

#include <cstdio>
#include <cstring>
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

std::wstring LocalPage() {
    wchar_t cwd[MAX_PATH] = {};
    const DWORD n = ::GetCurrentDirectoryW(MAX_PATH, cwd);
    if (n == 0 || n >= MAX_PATH) return {};
    return std::wstring(cwd, n) + L"\\..\\server\\index.htm";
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
HWND g_second_dialog = nullptr;
UINT g_switch_message = 0;
bool g_switch_mode = false;

alignas(4) WORD g_template[32] = {};

const DLGTEMPLATE* Template() {
    auto* t = reinterpret_cast<DLGTEMPLATE*>(g_template);
    t->style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER;
    t->cx = 300;
    t->cy = 200;
    return t;
}

// The second dialog's title turns "complete" once its control has finished its first
// navigation; the driver watches for that title. Polled on the dialog's own thread, because
// an event sink is more than the floor needs.
void CALLBACK PollReady(HWND dialog, UINT, UINT_PTR timer, DWORD) {
    READYSTATE state = READYSTATE_UNINITIALIZED;
    VARIANT_BOOL busy = VARIANT_TRUE;
    if (!g_second.browser) return;
    g_second.browser->get_ReadyState(&state);
    g_second.browser->get_Busy(&busy);
    if (state >= READYSTATE_INTERACTIVE || busy == VARIANT_FALSE) {
        ::KillTimer(dialog, timer);
        ::SetWindowTextA(dialog, "floor second complete");
    }
}

INT_PTR CALLBACK SecondProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) {
        ::SetWindowTextA(hwnd, "floor second");
        OpenControl(hwnd, g_second, LocalPage());
        ::SetTimer(hwnd, 1, 1, &PollReady);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) {
        ::SetWindowTextA(hwnd, "floor");
        OpenControl(hwnd, g_first, LocalPage());
        return TRUE;
    }
    if (g_switch_mode && msg == g_switch_message && !g_second_dialog) {
        g_second_dialog = ::CreateDialogIndirectParamA(::GetModuleHandleA(nullptr), Template(), nullptr, &SecondProc, 0);
        return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        EndDialog(hwnd, 0);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int) {
    g_switch_mode = command_line && std::strstr(command_line, "--switch");
    g_switch_message = ::RegisterWindowMessageA("gameshell-bench-floor-switch");
    // What a container of in-place controls needs on its thread, and nothing more.
    ::OleInitialize(nullptr);
    const INT_PTR r = ::DialogBoxIndirectParamA(instance, Template(), nullptr, &Proc, 0);
    if (g_second_dialog) ::DestroyWindow(g_second_dialog);
    CloseControl(g_second);
    CloseControl(g_first);
    ::OleUninitialize();
    return static_cast<int>(r);
}
