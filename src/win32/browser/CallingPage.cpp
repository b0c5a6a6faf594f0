#include "win32/browser/CallingPage.h"

#include "win32/framework/ComPtr.h"
#include "win32/browser/AnsiText.h"

#include <oaidl.h>

namespace {

// The window service of the caller: SID_SHTMLWindow, which is IHTMLWindow2's identifier
// {332C4427-26CB-11D0-B483-00C04FD90119}.
const GUID kSidHtmlWindow = {0x332C4427, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};
// Built-in members, asked by their fixed ids: a page can add members of the same name to its
// objects, but not take over these ids.
constexpr DISPID kWindowDocument = 1151;
constexpr DISPID kDocumentUrl = 1025;

bool GetProperty(IDispatch* object, DISPID id, VARIANT* out) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ::VariantInit(out);
    return SUCCEEDED(
        object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, out, nullptr, nullptr));
}

bool SameObject(IUnknown* a, IUnknown* b) {
    if (!a || !b) return false;
    ComPtr<IUnknown> ia, ib;
    if (FAILED(a->QueryInterface(IID_IUnknown, ia.PutVoid())) || FAILED(b->QueryInterface(IID_IUnknown, ib.PutVoid())))
        return false;
    return ia.Get() == ib.Get();
}

}  // namespace

CallingPage IdentifyCallingPage(IServiceProvider* caller, IUnknown* top_document) {
    CallingPage page;
    if (!caller) return page;
    ComPtr<IDispatch> window;
    if (FAILED(caller->QueryService(kSidHtmlWindow, IID_IDispatch, window.PutVoid())) || !window) return page;
    // From here on the caller is a window: one we cannot read counts as a frame of no address.
    page.kind = CallingPage::Kind::Frame;
    VARIANT document;
    if (!GetProperty(window.Get(), kWindowDocument, &document)) return page;
    if (V_VT(&document) == VT_DISPATCH && V_DISPATCH(&document)) {
        IDispatch* doc = V_DISPATCH(&document);
        if (SameObject(doc, top_document)) {
            page.kind = CallingPage::Kind::Top;
        } else {
            VARIANT url;
            if (GetProperty(doc, kDocumentUrl, &url)) {
                if (V_VT(&url) == VT_BSTR) page.address = NarrowFromBstr(V_BSTR(&url)).value_or(std::string());
                ::VariantClear(&url);
            }
        }
    }
    ::VariantClear(&document);
    return page;
}
