#pragma once
// An outgoing-interface sink: an IDispatch advised on one connection point of a control that
// hands each event's DISPID and arguments to its target, the way an event sink map would.

#include "win32/Win32.h"
#include "win32/framework/ComPtr.h"

#include <ocidl.h>
#include <oleauto.h>

class IEventSinkTarget {
public:
    virtual ~IEventSinkTarget() = default;
    // Arguments as the control fired them (rgvarg holds the last one first).
    virtual HRESULT OnSinkEvent(DISPID id, DISPPARAMS* params) = 0;
};

class CEventSink final : public IDispatch {
public:
    // Reference count 1, held by the caller. `target` must outlive the sink or be cut off
    // with Disconnect.
    CEventSink(REFIID events, IEventSinkTarget* target);

    HRESULT Advise(IUnknown* control);
    void Unadvise();
    // Events arriving afterwards are acknowledged and dropped.
    void Disconnect() { m_target = nullptr; }
    bool Advised() const { return m_cookie != 0; }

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

private:
    ~CEventSink();

    LONG m_refs = 1;
    IID m_events;
    IEventSinkTarget* m_target;
    ComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};
