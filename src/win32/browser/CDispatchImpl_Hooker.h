#pragma once
// window.external: a late-bound IDispatch without type information over the bridge method
// table. Names map to ids from 1000; a call converts its arguments to narrow text and runs
// the method on the window that owns the calling page's host. It also answers IDispatchEx,
// which is how the script engine calls it and says which page's script is calling: a frame
// the page policy refuses gets a failed call. No reference count: the object lives as long
// as its document-host UI handler, that is until the process ends.

#include "core/browser/BridgeTable.h"
#include "win32/browser/CallingPage.h"
#include "win32/Win32.h"

#include <dispex.h>
#include <oaidl.h>

class SimpleBrowser;

class CDispatchImpl_Hooker : public IDispatchEx {
public:
    CDispatchImpl_Hooker() = default;
    CDispatchImpl_Hooker(const CDispatchImpl_Hooker&) = delete;
    CDispatchImpl_Hooker& operator=(const CDispatchImpl_Hooker&) = delete;

    // False, changing nothing, when the name is already registered.
    bool AddMethod(const gs::BridgeMethod& method) { return m_table.AddMethod(method); }
    // Binds the bridge to its host and adds the nine methods; later calls add nothing.
    void RegisterStandardMethods(SimpleBrowser* owner);
    // The host going away: calls after this find no host and no window.
    void ForgetOwner(const SimpleBrowser* owner) {
        if (m_owner == owner) m_owner = nullptr;
    }
    SimpleBrowser* Owner() const { return m_owner; }
    const gs::BridgeTable& Table() const { return m_table; }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excepinfo, UINT* argerr) override;
    // IDispatchEx
    STDMETHODIMP GetDispID(BSTR name, DWORD flags, DISPID* id) override;
    STDMETHODIMP InvokeEx(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepinfo,
                          IServiceProvider* caller) override;
    STDMETHODIMP DeleteMemberByName(BSTR name, DWORD flags) override;
    STDMETHODIMP DeleteMemberByDispID(DISPID id) override;
    STDMETHODIMP GetMemberProperties(DISPID id, DWORD fetch, DWORD* properties) override;
    STDMETHODIMP GetMemberName(DISPID id, BSTR* name) override;
    STDMETHODIMP GetNextDispID(DWORD flags, DISPID id, DISPID* next) override;
    STDMETHODIMP GetNameSpaceParent(IUnknown** parent) override;

private:
    // One call from `page`: the page policy and the bridge rules decide what it may do.
    HRESULT Call(DISPID id, DISPPARAMS* params, VARIANT* result, const CallingPage& page);

    gs::BridgeTable m_table;
    SimpleBrowser* m_owner = nullptr;
};
