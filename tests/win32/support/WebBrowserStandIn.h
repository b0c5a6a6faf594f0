/*
 * Wraps a real IWebBrowser2 so that a host under test sees the test's objects. QueryInterface
 * answers the browser interfaces with the wrapper itself, answers IOleInPlaceActiveObject with the
 * test's object when one was given, and forwards anything else to the real control. get_Document
 * counts each call and hands back the test's document; every other IDispatch and browser method is
 * passed to the real control unchanged. The wrapper takes no references on the pointers it is
 * given, so the test keeps the control, document and active object alive while the host uses them.
 */
#pragma once
// The real WebBrowser control behind a stand-in that answers Document with a document of the
// test's own, and the in-place active object with one of the test's own when given: Wine's
// control loads no document and takes no accelerator, so this is how a test hands the host
// both. Every other call goes to the control. It lives on the test's stack; the count only
// tracks.

#include "win32/Win32.h"

#include <exdisp.h>

namespace browsertest {

// Implements IWebBrowser2 directly; since that interface derives from IWebBrowserApp, IWebBrowser
// and IDispatch, one object answers for all of them.
class WebBrowserStandIn : public IWebBrowser2 {
public:
    // The three pointers are stored as given, with no AddRef. `real` must be non-null, as the
    // forwarding methods call through it; `document` and `active` may be null.
    WebBrowserStandIn(IWebBrowser2* real, IDispatch* document, IOleInPlaceActiveObject* active = nullptr)
        : m_real(real), m_document(document), m_active(active) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        // These five ids are answered with this object, cast to IWebBrowser2 so that one pointer
        // serves every base interface.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IWebBrowser || iid == IID_IWebBrowserApp ||
            iid == IID_IWebBrowser2) {
            *out = static_cast<IWebBrowser2*>(this);
            AddRef();
            return S_OK;
        }
        // This applies only when a test object was given. With none, the query falls through to
        // the real control, which may answer with its own active object.
        if (m_active && iid == IID_IOleInPlaceActiveObject) {
            *out = m_active;
            // AddRef on the test's object, since that is what the caller will Release.
            m_active->AddRef();
            return S_OK;
        }
        // Pointers returned here are the real control's own objects, so calls made through them
        // never reach the wrapper.
        return m_real->QueryInterface(iid, out);
    }
    // Returns the count after the change: starting from 1, one QueryInterface then one Release
    // return 2 and then 1.
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++m_refs); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--m_refs); }

    STDMETHODIMP get_Document(IDispatch** out) override {
        // The counter moves before the null check, so a call with a null `out` is counted too.
        ++document_asked;
        if (!out) return E_POINTER;
        *out = m_document;
        if (m_document) m_document->AddRef();
        return S_OK;
    }

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT* n) override { return m_real->GetTypeInfoCount(n); }
    STDMETHODIMP GetTypeInfo(UINT i, LCID lcid, ITypeInfo** out) override { return m_real->GetTypeInfo(i, lcid, out); }
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT n, LCID lcid, DISPID* ids) override {
        return m_real->GetIDsOfNames(iid, names, n, lcid, ids);
    }
    // Forwarded, so a Document property read through Invoke is answered by the real control; it
    // neither returns the test's document nor moves the counter.
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* info, UINT* arg_error) override {
        return m_real->Invoke(id, iid, lcid, flags, params, result, info, arg_error);
    }

    // The rest of IWebBrowser, IWebBrowserApp and IWebBrowser2, straight through.
    STDMETHODIMP GoBack() override { return m_real->GoBack(); }
    STDMETHODIMP GoForward() override { return m_real->GoForward(); }
    STDMETHODIMP GoHome() override { return m_real->GoHome(); }
    STDMETHODIMP GoSearch() override { return m_real->GoSearch(); }
    // Navigation goes to the real control, and get_Document keeps returning the test's document
    // whatever the control loads.
    STDMETHODIMP Navigate(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                          VARIANT* Headers) override {
        return m_real->Navigate(URL, Flags, TargetFrameName, PostData, Headers);
    }
    STDMETHODIMP Refresh() override { return m_real->Refresh(); }
    STDMETHODIMP Refresh2(VARIANT* Level) override { return m_real->Refresh2(Level); }
    STDMETHODIMP Stop() override { return m_real->Stop(); }
    STDMETHODIMP get_Application(IDispatch** ppDisp) override { return m_real->get_Application(ppDisp); }
    STDMETHODIMP get_Parent(IDispatch** ppDisp) override { return m_real->get_Parent(ppDisp); }
    STDMETHODIMP get_Container(IDispatch** ppDisp) override { return m_real->get_Container(ppDisp); }
    STDMETHODIMP get_TopLevelContainer(VARIANT_BOOL* pBool) override { return m_real->get_TopLevelContainer(pBool); }
    STDMETHODIMP get_Type(BSTR* Type) override { return m_real->get_Type(Type); }
    STDMETHODIMP get_Left(LONG* pl) override { return m_real->get_Left(pl); }
    STDMETHODIMP put_Left(LONG Left) override { return m_real->put_Left(Left); }
    STDMETHODIMP get_Top(LONG* pl) override { return m_real->get_Top(pl); }
    STDMETHODIMP put_Top(LONG Top) override { return m_real->put_Top(Top); }
    STDMETHODIMP get_Width(LONG* pl) override { return m_real->get_Width(pl); }
    STDMETHODIMP put_Width(LONG Width) override { return m_real->put_Width(Width); }
    STDMETHODIMP get_Height(LONG* pl) override { return m_real->get_Height(pl); }
    STDMETHODIMP put_Height(LONG Height) override { return m_real->put_Height(Height); }
    STDMETHODIMP get_LocationName(BSTR* LocationName) override { return m_real->get_LocationName(LocationName); }
    STDMETHODIMP get_LocationURL(BSTR* LocationURL) override { return m_real->get_LocationURL(LocationURL); }
    // Busy state is the real control's, independent of the document the wrapper hands out.
    STDMETHODIMP get_Busy(VARIANT_BOOL* pBool) override { return m_real->get_Busy(pBool); }
    STDMETHODIMP Quit() override { return m_real->Quit(); }
    STDMETHODIMP ClientToWindow(int* pcx, int* pcy) override { return m_real->ClientToWindow(pcx, pcy); }
    // Properties are stored and read by the real control, so a value put through the wrapper is
    // read back through it.
    STDMETHODIMP PutProperty(BSTR Property, VARIANT vtValue) override { return m_real->PutProperty(Property, vtValue); }
    STDMETHODIMP GetProperty(BSTR Property, VARIANT* pvtValue) override {
        return m_real->GetProperty(Property, pvtValue);
    }
    STDMETHODIMP get_Name(BSTR* Name) override { return m_real->get_Name(Name); }
    // The window reported is the real control's.
    STDMETHODIMP get_HWND(SHANDLE_PTR* pHWND) override { return m_real->get_HWND(pHWND); }
    STDMETHODIMP get_FullName(BSTR* FullName) override { return m_real->get_FullName(FullName); }
    STDMETHODIMP get_Path(BSTR* Path) override { return m_real->get_Path(Path); }
    STDMETHODIMP get_Visible(VARIANT_BOOL* pBool) override { return m_real->get_Visible(pBool); }
    STDMETHODIMP put_Visible(VARIANT_BOOL Value) override { return m_real->put_Visible(Value); }
    STDMETHODIMP get_StatusBar(VARIANT_BOOL* pBool) override { return m_real->get_StatusBar(pBool); }
    STDMETHODIMP put_StatusBar(VARIANT_BOOL Value) override { return m_real->put_StatusBar(Value); }
    STDMETHODIMP get_StatusText(BSTR* StatusText) override { return m_real->get_StatusText(StatusText); }
    STDMETHODIMP put_StatusText(BSTR StatusText) override { return m_real->put_StatusText(StatusText); }
    STDMETHODIMP get_ToolBar(int* Value) override { return m_real->get_ToolBar(Value); }
    STDMETHODIMP put_ToolBar(int Value) override { return m_real->put_ToolBar(Value); }
    STDMETHODIMP get_MenuBar(VARIANT_BOOL* Value) override { return m_real->get_MenuBar(Value); }
    STDMETHODIMP put_MenuBar(VARIANT_BOOL Value) override { return m_real->put_MenuBar(Value); }
    STDMETHODIMP get_FullScreen(VARIANT_BOOL* pbFullScreen) override { return m_real->get_FullScreen(pbFullScreen); }
    STDMETHODIMP put_FullScreen(VARIANT_BOOL bFullScreen) override { return m_real->put_FullScreen(bFullScreen); }
    // As with Navigate, the test's document stays in place after this call.
    STDMETHODIMP Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                           VARIANT* Headers) override {
        return m_real->Navigate2(URL, Flags, TargetFrameName, PostData, Headers);
    }
    STDMETHODIMP QueryStatusWB(OLECMDID cmdID, OLECMDF* pcmdf) override { return m_real->QueryStatusWB(cmdID, pcmdf); }
    // Commands and their status, through QueryStatusWB, run on the real control, not on the test's
    // document.
    STDMETHODIMP ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut) override {
        return m_real->ExecWB(cmdID, cmdexecopt, pvaIn, pvaOut);
    }
    STDMETHODIMP ShowBrowserBar(VARIANT* pvaClsid, VARIANT* pvarShow, VARIANT* pvarSize) override {
        return m_real->ShowBrowserBar(pvaClsid, pvarShow, pvarSize);
    }
    // The ready state is read from the real control, independent of the document the wrapper hands
    // out.
    STDMETHODIMP get_ReadyState(READYSTATE* plReadyState) override { return m_real->get_ReadyState(plReadyState); }
    STDMETHODIMP get_Offline(VARIANT_BOOL* pbOffline) override { return m_real->get_Offline(pbOffline); }
    STDMETHODIMP put_Offline(VARIANT_BOOL bOffline) override { return m_real->put_Offline(bOffline); }
    STDMETHODIMP get_Silent(VARIANT_BOOL* pbSilent) override { return m_real->get_Silent(pbSilent); }
    STDMETHODIMP put_Silent(VARIANT_BOOL bSilent) override { return m_real->put_Silent(bSilent); }
    STDMETHODIMP get_RegisterAsBrowser(VARIANT_BOOL* pbRegister) override {
        return m_real->get_RegisterAsBrowser(pbRegister);
    }
    STDMETHODIMP put_RegisterAsBrowser(VARIANT_BOOL bRegister) override {
        return m_real->put_RegisterAsBrowser(bRegister);
    }
    STDMETHODIMP get_RegisterAsDropTarget(VARIANT_BOOL* pbRegister) override {
        return m_real->get_RegisterAsDropTarget(pbRegister);
    }
    STDMETHODIMP put_RegisterAsDropTarget(VARIANT_BOOL bRegister) override {
        return m_real->put_RegisterAsDropTarget(bRegister);
    }
    STDMETHODIMP get_TheaterMode(VARIANT_BOOL* pbRegister) override { return m_real->get_TheaterMode(pbRegister); }
    STDMETHODIMP put_TheaterMode(VARIANT_BOOL bRegister) override { return m_real->put_TheaterMode(bRegister); }
    STDMETHODIMP get_AddressBar(VARIANT_BOOL* Value) override { return m_real->get_AddressBar(Value); }
    STDMETHODIMP put_AddressBar(VARIANT_BOOL Value) override { return m_real->put_AddressBar(Value); }
    STDMETHODIMP get_Resizable(VARIANT_BOOL* Value) override { return m_real->get_Resizable(Value); }
    STDMETHODIMP put_Resizable(VARIANT_BOOL Value) override { return m_real->put_Resizable(Value); }

    // Public, so a test can read how many times the host asked for the document, calls with a null
    // `out` included.
    int document_asked = 0;

private:
    // Not owned: the implicit destructor releases none of the three.
    IWebBrowser2* m_real;
    IDispatch* m_document;
    IOleInPlaceActiveObject* m_active;
    // Starts at 1 for the creating test's reference.
    long m_refs = 1;
};

}  // namespace browsertest
