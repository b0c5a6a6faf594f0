/*
 * Each helper checks the VARIANT type before reading it and returns null, empty or zero on any
 * mismatch, so a caller can chain them straight from EventArg without checks of its own. Returned
 * pointers point into the caller's DISPPARAMS.
 */
#include "win32/browser/BrowserEventArgs.h"

#include "win32/browser/AnsiText.h"

const VARIANT* EventArg(const DISPPARAMS* params, UINT index) {
    if (!params || !params->rgvarg || index >= params->cArgs) return nullptr;
    // rgvarg holds the arguments last first: with cArgs 3, index 0 reads rgvarg[2].
    return &params->rgvarg[params->cArgs - 1 - index];
}

const VARIANT* VariantParam(const VARIANT* arg) {
    if (arg && V_VT(arg) == (VT_BYREF | VT_VARIANT)) return V_VARIANTREF(arg);
    return arg;
}

IDispatch* DispatchParam(const VARIANT* arg) {
    arg = VariantParam(arg);
    if (!arg) return nullptr;
    if (V_VT(arg) == VT_DISPATCH) return V_DISPATCH(arg);
    if (V_VT(arg) == (VT_DISPATCH | VT_BYREF) && V_DISPATCHREF(arg)) return *V_DISPATCHREF(arg);
    return nullptr;
}

std::string VariantParamText(const VARIANT* arg) {
    const VARIANT* value = VariantParam(arg);
    if (!value || V_VT(value) != VT_BSTR) return {};
    // Unlike StringParamText, a BSTR held by reference gives empty here; a BSTR that does not
    // convert also gives empty.
    return NarrowFromBstr(V_BSTR(value)).value_or(std::string());
}

std::string StringParamText(const VARIANT* arg) {
    const VARIANT* value = VariantParam(arg);
    if (!value) return {};
    BSTR s = nullptr;
    if (V_VT(value) == VT_BSTR) {
        s = V_BSTR(value);
    } else if (V_VT(value) == (VT_BSTR | VT_BYREF) && V_BSTRREF(value)) {
        s = *V_BSTRREF(value);
    }
    return NarrowFromBstr(s).value_or(std::string());
}

int32_t LongParam(const VARIANT* arg) {
    if (!arg) return 0;
    VARIANT copy;
    ::VariantInit(&copy);
    int32_t out = 0;
    // Coercion with flags 0 turns a VT_BSTR of "42" into 42; a failed coercion leaves out at 0.
    if (SUCCEEDED(::VariantChangeType(&copy, const_cast<VARIANT*>(arg), 0, VT_I4))) out = V_I4(&copy);
    ::VariantClear(&copy);
    return out;
}

VARIANT_BOOL* CancelParam(const VARIANT* arg) {
    if (arg && V_VT(arg) == (VT_BOOL | VT_BYREF)) return V_BOOLREF(arg);
    return nullptr;
}

std::vector<uint8_t> PostDataBytes(const VARIANT* arg) {
    const VARIANT* param = VariantParam(arg);
    // The parameter must be two references deep: after VariantParam removes one, what remains must
    // itself be VT_BYREF | VT_VARIANT pointing at the value.
    if (!param || V_VT(param) != (VT_BYREF | VT_VARIANT) || !V_VARIANTREF(param)) return {};
    const VARIANT* value = V_VARIANTREF(param);
    if (V_VT(value) == VT_EMPTY || !(V_VT(value) & VT_ARRAY)) return {};
    // An array held by reference is dereferenced, and a null reference gives no array.
    SAFEARRAY* array = (V_VT(value) & VT_BYREF) ? (V_ARRAYREF(value) ? *V_ARRAYREF(value) : nullptr) : V_ARRAY(value);
    if (!array || ::SafeArrayGetDim(array) < 1) return {};
    LONG lower = 0;
    LONG upper = -1;
    if (FAILED(::SafeArrayGetLBound(array, 1, &lower)) || FAILED(::SafeArrayGetUBound(array, 1, &upper))) return {};
    if (upper < lower) return {};
    // Bytes of the first dimension; never more than the array holds.
    const size_t count = static_cast<size_t>(static_cast<int64_t>(upper) - lower + 1);
    const size_t element = ::SafeArrayGetElemsize(array);
    if (element == 0) return {};
    void* data = nullptr;
    if (FAILED(::SafeArrayAccessData(array, &data))) return {};
    std::vector<uint8_t> bytes;
    if (data) bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + count);
    ::SafeArrayUnaccessData(array);
    return bytes;
}
