// The baseline of the Windows start-up benchmark: the least a Win32 program does to show a
// dialog (one template built in memory, DialogBoxIndirect), started the same way as
// gameshell.exe. It runs until it is told to close.
#include <windows.h>

#include <cstring>

namespace {

INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        EndDialog(hwnd, 0);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // DLGTEMPLATE, then empty menu, class and title (three words), word aligned.
    alignas(4) WORD buffer[32] = {};
    auto* t = reinterpret_cast<DLGTEMPLATE*>(buffer);
    t->style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER;
    t->cx = 300;
    t->cy = 200;
    return static_cast<int>(DialogBoxIndirectParamA(instance, t, nullptr, &Proc, 0));
}
