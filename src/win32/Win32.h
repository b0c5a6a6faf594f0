#pragma once
// The one way into <windows.h> for the Windows shell: narrow (ANSI) API, strict handles,
// Windows 7 as the oldest target.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef STRICT
#define STRICT
#endif
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601
#endif
#ifndef WINVER
#define WINVER 0x0601
#endif
#ifndef _WIN32_IE
#define _WIN32_IE 0x0800
#endif
#undef UNICODE
#undef _UNICODE

#include <windows.h>
