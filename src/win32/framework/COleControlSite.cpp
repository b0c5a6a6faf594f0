/*
 * Hosts one ActiveX control in place inside a container window, acting as the control's client
 * site, in-place site and frame from a single object. CreateControl creates the control, gives it
 * this site, initialises it, activates it in place and fetches its window. CloseControl undoes
 * those steps in reverse order. The control reports activation through OnInPlaceActivate and
 * OnInPlaceDeactivate, which set the m_in_place flag that CreateControl checks. It learns its
 * position through GetWindowContext, which answers from m_rect, while the frame and UI-window
 * calls it may make are mostly accepted and ignored.
 */
#include "win32/framework/COleControlSite.h"

#include <ocidl.h>

COleControlSite::COleControlSite(HWND container) : m_container(container) {}

COleControlSite::~COleControlSite() { CloseControl(); }

HRESULT COleControlSite::CreateControl(REFCLSID clsid, const RECT& rect) {
    // One control per site: a create call while a control exists is refused.
    if (m_object) return E_UNEXPECTED;
    // Stored before activation because GetWindowContext, which the control calls during DoVerb,
    // reports m_rect as both position and clip.
    m_rect = rect;
    ComPtr<IOleObject> object;
    HRESULT hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, object.PutVoid());
    if (FAILED(hr)) return hr;

    // Controls that want their site before anything else get it first; the rest do not mind.
    hr = object->SetClientSite(this);
    if (FAILED(hr)) return hr;
    // A new control without persisted state.
    ComPtr<IPersistStreamInit> persist;
    // InitNew is optional: a control without IPersistStreamInit is used as created, and InitNew's
    // own result is not checked.
    if (SUCCEEDED(object.As(persist, IID_IPersistStreamInit))) persist->InitNew();

    // Stored before DoVerb so that a failure below can go through CloseControl, which does nothing
    // while m_object is empty.
    m_object = std::move(object);
    RECT pos = rect;
    hr = m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, m_container, &pos);
    // DoVerb can succeed without the control ever calling OnInPlaceActivate, and that case is
    // treated as failure.
    if (SUCCEEDED(hr) && !m_in_place) hr = E_FAIL;
    if (SUCCEEDED(hr)) hr = m_object.As(m_inplace, IID_IOleInPlaceObject);
    if (SUCCEEDED(hr)) hr = m_inplace->GetWindow(&m_control_hwnd);
    // A control without a window of its own is rejected, since callers work with it through
    // ControlWindow.
    if (SUCCEEDED(hr) && !m_control_hwnd) hr = E_FAIL;
    if (FAILED(hr)) {
        CloseControl();
        return hr;
    }
    // Shown as a visible control would be, without taking the keyboard focus.
    m_object->DoVerb(OLEIVERB_SHOW, nullptr, this, 0, m_container, &pos);
    return S_OK;
}

void COleControlSite::CloseControl() {
    if (!m_object) return;
    // Moved out first, so m_object is already empty during teardown and a nested CloseControl
    // returns at once.
    ComPtr<IOleObject> object = std::move(m_object);
    if (m_inplace) {
        m_inplace->UIDeactivate();
        m_inplace->InPlaceDeactivate();
        m_inplace.Reset();
    }
    // Close comes after the in-place deactivation, and the client site is cleared last.
    object->Close(OLECLOSE_NOSAVE);
    object->SetClientSite(nullptr);
    m_control_hwnd = nullptr;
    m_in_place = false;
}

void COleControlSite::MoveControl(const RECT& rect) {
    m_rect = rect;
    if (m_inplace) {
        // Position and clip get the same rectangle, so the control is never clipped inside its own
        // bounds.
        m_inplace->SetObjectRects(&m_rect, &m_rect);
    } else if (m_control_hwnd) {
        ::MoveWindow(m_control_hwnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    }
}

// IUnknown ---------------------------------------------------------------------------------

STDMETHODIMP COleControlSite::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // All three interface pointers are casts of this one object and share the single m_refs, which
    // AddRef below raises.
    if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
        *out = static_cast<IOleClientSite*>(this);
    } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) {
        *out = static_cast<IOleInPlaceSite*>(this);
    } else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame) {
        *out = static_cast<IOleInPlaceFrame*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) COleControlSite::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&m_refs)); }

STDMETHODIMP_(ULONG) COleControlSite::Release() {
    const LONG n = ::InterlockedDecrement(&m_refs);
    // The count starts at 1 from construction, and the last Release deletes the object, which is
    // why the destructor is private.
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
}

// IOleClientSite ---------------------------------------------------------------------------

STDMETHODIMP COleControlSite::SaveObject() { return S_OK; }

STDMETHODIMP COleControlSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP COleControlSite::GetContainer(IOleContainer** container) {
    if (container) *container = nullptr;
    // No IOleContainer is offered, and a control that asks for one receives E_NOINTERFACE.
    return E_NOINTERFACE;
}

STDMETHODIMP COleControlSite::ShowObject() { return S_OK; }
STDMETHODIMP COleControlSite::OnShowWindow(BOOL) { return S_OK; }
STDMETHODIMP COleControlSite::RequestNewObjectLayout() { return E_NOTIMPL; }

// IOleWindow -------------------------------------------------------------------------------

STDMETHODIMP COleControlSite::GetWindow(HWND* hwnd) {
    if (!hwnd) return E_POINTER;
    *hwnd = m_container;
    return S_OK;
}

STDMETHODIMP COleControlSite::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

// IOleInPlaceSite --------------------------------------------------------------------------

STDMETHODIMP COleControlSite::CanInPlaceActivate() { return S_OK; }

STDMETHODIMP COleControlSite::OnInPlaceActivate() {
    // CreateControl checks this flag after DoVerb to confirm that the control really went in-place
    // active.
    m_in_place = true;
    return S_OK;
}

STDMETHODIMP COleControlSite::OnUIActivate() { return S_OK; }

STDMETHODIMP COleControlSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos,
                                               LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
    if (frame) {
        *frame = this;
        AddRef();
    }
    if (doc) *doc = nullptr;  // no document window of our own: the frame serves
    if (pos) *pos = m_rect;
    if (clip) *clip = m_rect;
    if (info) {
        info->fMDIApp = FALSE;
        // The frame window reported is the container's top-level ancestor, because the container
        // may itself be a child window.
        info->hwndFrame = ::GetAncestor(m_container, GA_ROOT);
        info->haccel = nullptr;
        info->cAccelEntries = 0;
    }
    return S_OK;
}

STDMETHODIMP COleControlSite::Scroll(SIZE) { return E_NOTIMPL; }
STDMETHODIMP COleControlSite::OnUIDeactivate(BOOL) { return S_OK; }

STDMETHODIMP COleControlSite::OnInPlaceDeactivate() {
    m_in_place = false;
    return S_OK;
}

STDMETHODIMP COleControlSite::DiscardUndoState() { return S_OK; }
STDMETHODIMP COleControlSite::DeactivateAndUndo() { return S_OK; }

STDMETHODIMP COleControlSite::OnPosRectChange(LPCRECT pos) {
    if (!pos) return E_POINTER;
    // A move the control asks for is granted in full and handed back to it through SetObjectRects.
    m_rect = *pos;
    if (m_inplace) m_inplace->SetObjectRects(&m_rect, &m_rect);
    return S_OK;
}

// IOleInPlaceUIWindow / IOleInPlaceFrame: no menus, tool bars or borders to share -------------

STDMETHODIMP COleControlSite::GetBorder(LPRECT) { return INPLACE_E_NOTOOLSPACE; }
// Refusing border space tells the control that no tool space exists, while SetBorderSpace still
// accepts any request.
STDMETHODIMP COleControlSite::RequestBorderSpace(LPCBORDERWIDTHS) { return INPLACE_E_NOTOOLSPACE; }
STDMETHODIMP COleControlSite::SetBorderSpace(LPCBORDERWIDTHS) { return S_OK; }
STDMETHODIMP COleControlSite::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) { return S_OK; }
STDMETHODIMP COleControlSite::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return S_OK; }
STDMETHODIMP COleControlSite::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }
STDMETHODIMP COleControlSite::RemoveMenus(HMENU) { return S_OK; }
STDMETHODIMP COleControlSite::SetStatusText(LPCOLESTR) { return S_OK; }
STDMETHODIMP COleControlSite::EnableModeless(BOOL) { return S_OK; }
// S_FALSE reports that the accelerator is not this frame's.
STDMETHODIMP COleControlSite::TranslateAccelerator(LPMSG, WORD) { return S_FALSE; }
