#pragma once
// Which page a script call on window.external comes from. The script engine hands the call a
// service provider of the calling script; its window service names the window whose script
// made the call, whatever frame that is. The window's document is compared with the host's
// top-level document, and a frame's own address is read from its document.

#include "win32/Win32.h"

#include <servprov.h>
#include <unknwn.h>

#include <string>

struct CallingPage {
    // Unknown: no caller was given (a plain IDispatch call) or it names no window.
    enum class Kind { Unknown, Top, Frame };
    Kind kind = Kind::Unknown;
    std::string address;  // a frame's own document address, narrow text
};

// `top_document` is the host's current top-level document (null when it has none).
CallingPage IdentifyCallingPage(IServiceProvider* caller, IUnknown* top_document);
