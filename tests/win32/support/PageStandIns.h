#pragma once
// Stand-ins for what a loaded page gives the host under an engine that loads no page: a
// document that takes the host's UI handler and calls window.external as a page's script
// does, and the pieces the script engine hands a call to say who calls (the caller's service
// provider, the calling script's window and that window's document).

#include "win32/Win32.h"

#include <dispex.h>
#include <mshtmhst.h>
#include <oaidl.h>
#include <servprov.h>

#include <string>
#include <vector>

namespace browsertest {

// {A6EF9860-C720-11D0-9337-00A0C90DCAA9}
const IID kDispatchExIid = {0xA6EF9860, 0xC720, 0x11D0, {0x93, 0x37, 0x00, 0xA0, 0xC9, 0x0D, 0xCA, 0xA9}};
// The window service a caller answers: IHTMLWindow2's identifier.
const GUID kHtmlWindowService = {0x332C4427, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};

// The custom-document interface as MSHTML declares it, with its identifier written out here.
const IID kCustomDocIid = {0x3050F3F0, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
struct ICustomDocLike : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetUIHandler(IDocHostUIHandler* handler) = 0;
};

// A document of our own: a script object that takes a UI handler. It records what it was
// asked for; `custom` false makes a document without the custom-document interface.
class TestDocument : public IDispatch, public ICustomDocLike {
public:
    explicit TestDocument(bool custom = true) : m_custom(custom) {}
    ~TestDocument() {
        if (handler) handler->Release();
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        asked.push_back(iid);
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
        } else if (m_custom && iid == kCustomDocIid) {
            *out = static_cast<ICustomDocLike*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs); }
    STDMETHODIMP GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
    STDMETHODIMP SetUIHandler(IDocHostUIHandler* h) override {
        ++handlers_set;
        if (h) h->AddRef();
        if (handler) handler->Release();
        handler = h;
        return S_OK;
    }

    // What a loaded page's script does with window.external: external.name(text). With a
    // caller, as the script engine makes the call: through IDispatchEx, naming the calling
    // script's service provider.
    HRESULT CallExternal(const wchar_t* name, const wchar_t* text, IServiceProvider* caller = nullptr) {
        if (!handler) return E_UNEXPECTED;
        IDispatch* external = nullptr;
        HRESULT hr = handler->GetExternal(&external);
        if (FAILED(hr) || !external) return FAILED(hr) ? hr : E_POINTER;
        std::wstring copy(name);
        LPOLESTR names[] = {&copy[0]};
        DISPID id = 0;
        hr = external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr)) return hr;
        VARIANT arg;
        ::VariantInit(&arg);
        V_VT(&arg) = VT_BSTR;
        V_BSTR(&arg) = ::SysAllocString(text);
        DISPPARAMS dp{&arg, nullptr, 1, 0};
        if (caller) {
            IDispatchEx* ex = nullptr;
            hr = external->QueryInterface(kDispatchExIid, reinterpret_cast<void**>(&ex));
            if (SUCCEEDED(hr) && ex) {
                hr = ex->InvokeEx(id, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &dp, nullptr, nullptr, caller);
                ex->Release();
            }
        } else {
            hr = external->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr);
        }
        ::VariantClear(&arg);
        return hr;
    }

    IDocHostUIHandler* handler = nullptr;
    int handlers_set = 0;
    long refs = 1;
    std::vector<IID> asked;

private:
    bool m_custom;
};

// A script object answering one read-only property by its fixed id; everything else is
// unknown. Lives on the test's stack; the count only tracks.
class PropertyObject : public IDispatch {
public:
    // A string value is the object's own; an object value is borrowed.
    PropertyObject(DISPID id, VARIANT value) : m_id(id), m_value(value) {}
    virtual ~PropertyObject() {
        if (V_VT(&m_value) == VT_BSTR) ::SysFreeString(V_BSTR(&m_value));
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs); }
    STDMETHODIMP GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override {
        if (id != m_id || !(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
        if (!result) return E_POINTER;
        return ::VariantCopy(result, &m_value);
    }

    long refs = 1;

private:
    DISPID m_id;
    VARIANT m_value;
};

// A frame's document: its URL property (id 1025) is its address.
class FrameDocument : public PropertyObject {
public:
    explicit FrameDocument(const std::wstring& url) : PropertyObject(1025, Bstr(url)) {}

private:
    static VARIANT Bstr(const std::wstring& url) {
        VARIANT v;
        ::VariantInit(&v);
        V_VT(&v) = VT_BSTR;
        V_BSTR(&v) = ::SysAllocStringLen(url.data(), static_cast<UINT>(url.size()));
        return v;
    }
};

// The calling script's window: its document property (id 1151) is `document`.
class PageWindow : public PropertyObject {
public:
    explicit PageWindow(IDispatch* document) : PropertyObject(1151, Dispatch(document)) {}

private:
    static VARIANT Dispatch(IDispatch* d) {
        VARIANT v;
        ::VariantInit(&v);
        V_VT(&v) = VT_DISPATCH;
        V_DISPATCH(&v) = d;
        return v;
    }
};

// The service provider the script engine passes with a call: its window service is the
// calling script's window (none when `window` is null).
class CallerSite : public IServiceProvider {
public:
    explicit CallerSite(IDispatch* window) : m_window(window) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IServiceProvider) {
            *out = static_cast<IServiceProvider*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs); }
    STDMETHODIMP QueryService(REFGUID service, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (service != kHtmlWindowService || !m_window) return E_NOINTERFACE;
        return m_window->QueryInterface(iid, out);
    }

    long refs = 1;

private:
    IDispatch* m_window;
};

}  // namespace browsertest
