/*
 * Connects an IDispatch sink to one outgoing interface of a control and passes each Invoke on to
 * an IEventSinkTarget. Advise finds the control's connection point for the stored interface ID and
 * keeps both the point and the cookie. Unadvise, which the destructor also runs, drops them.
 * Advise succeeds only once until Unadvise clears the cookie.
 */
#include "win32/framework/CEventSink.h"

CEventSink::CEventSink(REFIID events, IEventSinkTarget* target) : m_events(events), m_target(target) {}

CEventSink::~CEventSink() { Unadvise(); }

HRESULT CEventSink::Advise(IUnknown* control) {
    if (!control) return E_POINTER;
    // A nonzero cookie means the sink is already advised, so a second Advise is refused instead of
    // replacing the first connection.
    if (m_cookie) return E_UNEXPECTED;
    ComPtr<IConnectionPointContainer> container;
    HRESULT hr = control->QueryInterface(IID_IConnectionPointContainer, container.PutVoid());
    if (FAILED(hr)) return hr;
    ComPtr<IConnectionPoint> point;
    hr = container->FindConnectionPoint(m_events, point.Put());
    if (FAILED(hr)) return hr;
    if (!point) return E_FAIL;
    DWORD cookie = 0;
    hr = point->Advise(static_cast<IDispatch*>(this), &cookie);
    if (FAILED(hr)) return hr;
    // State is stored only after the point has accepted the sink, so any failure above leaves
    // Advised() false.
    m_point = std::move(point);
    m_cookie = cookie;
    return S_OK;
}

void CEventSink::Unadvise() {
    // Cookie and point are cleared whatever the control's Unadvise returns, so a later Advise can
    // run.
    if (m_point && m_cookie) m_point->Unadvise(m_cookie);
    m_cookie = 0;
    m_point.Reset();
}

STDMETHODIMP CEventSink::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Answering for the event interface ID as well lets a connection point that queries for it
    // accept this IDispatch.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == m_events) {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CEventSink::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&m_refs)); }

STDMETHODIMP_(ULONG) CEventSink::Release() {
    const LONG n = ::InterlockedDecrement(&m_refs);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
}

STDMETHODIMP CEventSink::GetTypeInfoCount(UINT* count) {
    if (count) *count = 0;
    return S_OK;
}

STDMETHODIMP CEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

STDMETHODIMP CEventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
    // With no target, as after Disconnect, the event is acknowledged with S_OK and dropped.
    if (!m_target) return S_OK;
    // An event fired with null arguments is given this empty DISPPARAMS, so the target never
    // receives null.
    DISPPARAMS none{};
    // Keep the sink alive for the whole event: a handler may end the host that holds it.
    AddRef();
    HRESULT hr;
    try {
        hr = m_target->OnSinkEvent(id, params ? params : &none);
    } catch (...) {
        hr = E_FAIL;
    }
    Release();
    return hr;
}
