/*
 * The creation result is ignored: a failure only means no preload, and any object made is let go
 * when `control` leaves scope.
 */
#include "win32/browser/BrowserEngine.h"

#include "win32/Win32.h"
#include "win32/app/ComPtr.h"

#include <objbase.h>

namespace {

// {8856F961-340A-11D0-A96B-00C04FD705A2}
const CLSID kClsidWebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};

}  // namespace

void PreloadBrowserEngine() {
    ComPtr<IUnknown> control;
    ::CoCreateInstance(kClsidWebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, control.PutVoid());
}
