#pragma once
// Reading the arguments of a DWebBrowserEvents2 event as the control fires them: in-out
// parameters arrive as VT_BYREF | VT_VARIANT pointing at the value, strings as VT_BSTR.
// Nothing here trusts a type it has not checked.

#include "win32/Win32.h"

#include <oaidl.h>

#include <cstdint>
#include <string>
#include <vector>

// The argument at `index` in the event's declared order; null when the event has fewer.
const VARIANT* EventArg(const DISPPARAMS* params, UINT index);
// A VARIANT* parameter: what a VT_BYREF | VT_VARIANT argument points to, else the argument.
const VARIANT* VariantParam(const VARIANT* arg);
// An object parameter (pDisp); null for any other type.
IDispatch* DispatchParam(const VARIANT* arg);
// A VARIANT* parameter's text: only a VT_BSTR value has one; anything else is empty.
std::string VariantParamText(const VARIANT* arg);
// A string parameter (VT_BSTR, also by reference); empty for anything else.
std::string StringParamText(const VARIANT* arg);
// A 32-bit number parameter, converted as a dispatch call would; 0 when it has no such form.
int32_t LongParam(const VARIANT* arg);
// The Cancel out-parameter (VT_BOOL | VT_BYREF); null for anything else.
VARIANT_BOOL* CancelParam(const VARIANT* arg);
// BeforeNavigate2's post data: taken only from a VT_BYREF | VT_VARIANT parameter that points
// at a non-empty byte array; a copy of dimension 1's bytes.
std::vector<uint8_t> PostDataBytes(const VARIANT* arg);
