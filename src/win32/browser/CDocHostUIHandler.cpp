#include "win32/browser/CDocHostUIHandler.h"

#include <cstring>
#include <cwchar>

namespace {
// {F38BC242-B950-11D1-8918-00C04FC2C836}: the commands a document sends its host.
const GUID kCgidDocHostCommandHandler = {0xF38BC242, 0xB950, 0x11D1, {0x89, 0x18, 0x00, 0xC0, 0x4F, 0xC2, 0xC8, 0x36}};
// {BD3F23C0-D43E-11CF-893B-00AA00BDCE1A}
const IID kIidDocHostUIHandler = {0xBD3F23C0, 0xD43E, 0x11CF, {0x89, 0x3B, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x1A}};
}  // namespace

STDMETHODIMP CDocHostUIHandler::QueryInterface(REFIID iid, void** out) {
    if (::IsBadWritePtr(out, sizeof(void*))) return E_INVALIDARG;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == kIidDocHostUIHandler) {
        *out = static_cast<IDocHostUIHandler*>(this);
    } else if (iid == IID_IOleCommandTarget) {
        *out = static_cast<IOleCommandTarget*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CDocHostUIHandler::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&m_refs)); }

STDMETHODIMP_(ULONG) CDocHostUIHandler::Release() { return static_cast<ULONG>(::InterlockedDecrement(&m_refs)); }

// The host claims the menu and shows none.
STDMETHODIMP CDocHostUIHandler::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) { return S_OK; }

STDMETHODIMP CDocHostUIHandler::GetHostInfo(DOCHOSTUIINFO* info) {
    if (!info) return E_POINTER;
    info->cbSize = sizeof(DOCHOSTUIINFO);
    info->dwFlags |= DOCHOSTUIFLAG_NO3DBORDER;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    info->pchHostCss = nullptr;
    info->pchHostNS = nullptr;
    return S_OK;
}

// The browser shows no menus or tool bars of its own.
STDMETHODIMP CDocHostUIHandler::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                                       IOleInPlaceUIWindow*) {
    return S_OK;
}

STDMETHODIMP CDocHostUIHandler::HideUI() { return S_OK; }
STDMETHODIMP CDocHostUIHandler::UpdateUI() { return S_OK; }
STDMETHODIMP CDocHostUIHandler::EnableModeless(BOOL) { return S_OK; }
STDMETHODIMP CDocHostUIHandler::OnDocWindowActivate(BOOL) { return S_OK; }
STDMETHODIMP CDocHostUIHandler::OnFrameWindowActivate(BOOL) { return S_OK; }
STDMETHODIMP CDocHostUIHandler::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return S_OK; }

// The browser handles its keys itself.
STDMETHODIMP CDocHostUIHandler::TranslateAccelerator(LPMSG, const GUID*, DWORD) { return S_FALSE; }

// Each answer that says S_OK fills its out-parameter: the control reads it on S_OK.
// No registry path of our own: the control's defaults.
STDMETHODIMP CDocHostUIHandler::GetOptionKeyPath(LPOLESTR* key, DWORD) {
    if (key) *key = nullptr;
    return S_OK;
}

// The control's own drop target, handed back.
STDMETHODIMP CDocHostUIHandler::GetDropTarget(IDropTarget* given, IDropTarget** out) {
    if (out) {
        *out = given;
        if (given) given->AddRef();
    }
    return S_OK;
}

// The bridge keeps no count, so no reference is added for the caller.
STDMETHODIMP CDocHostUIHandler::GetExternal(IDispatch** external) {
    if (!external) return E_POINTER;
    *external = &m_bridge;
    return S_OK;
}

// The address unchanged, in memory the control frees.
STDMETHODIMP CDocHostUIHandler::TranslateUrl(DWORD, LPWSTR in, LPWSTR* out) {
    if (!out) return S_OK;
    *out = nullptr;
    if (!in) return S_OK;
    const size_t bytes = (std::wcslen(in) + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(::CoTaskMemAlloc(bytes));
    if (*out) std::memcpy(*out, in, bytes);
    return S_OK;
}

// The data object handed back as it came.
STDMETHODIMP CDocHostUIHandler::FilterDataObject(IDataObject* given, IDataObject** out) {
    if (out) {
        *out = given;
        if (given) given->AddRef();
    }
    return S_OK;
}

STDMETHODIMP CDocHostUIHandler::QueryStatus(const GUID* group, ULONG count, OLECMD* commands, OLECMDTEXT*) {
    if (!group || *group != kCgidDocHostCommandHandler) return OLECMDERR_E_UNKNOWNGROUP;
    for (ULONG i = 0; commands && i < count; ++i)
        commands[i].cmdf = commands[i].cmdID == OLECMDID_SHOWSCRIPTERROR ? OLECMDF_SUPPORTED | OLECMDF_ENABLED : 0;
    return S_OK;
}

// A script error is answered here, so the engine shows the player no dialog, and the answer
// says to go on running the page's scripts. Every other command is the engine's own.
STDMETHODIMP CDocHostUIHandler::Exec(const GUID* group, DWORD id, DWORD, VARIANT*, VARIANT* out) {
    if (!group || *group != kCgidDocHostCommandHandler) return OLECMDERR_E_UNKNOWNGROUP;
    if (id != OLECMDID_SHOWSCRIPTERROR) return OLECMDERR_E_NOTSUPPORTED;
    if (out) {
        ::VariantClear(out);
        V_VT(out) = VT_BOOL;
        V_BOOL(out) = VARIANT_TRUE;
    }
    return S_OK;
}
