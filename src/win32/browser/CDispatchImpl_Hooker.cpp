#include "win32/browser/CDispatchImpl_Hooker.h"

#include "core/app/ConfigStore.h"
#include "core/browser/PageValueText.h"
#include "win32/browser/CallingPage.h"
#include "win32/browser/SimpleBrowser.h"
#include "win32/browser/AnsiText.h"
#include "win32/browser/HostBridgePort.h"

#include <cwchar>
#include <vector>

namespace {

// {A6EF9860-C720-11D0-9337-00A0C90DCAA9}
const IID kIidDispatchEx = {0xA6EF9860, 0xC720, 0x11D0, {0x93, 0x37, 0x00, 0xA0, 0xC9, 0x0D, 0xCA, 0xA9}};

// One script argument as narrow text; Unconvertible when it has no string form. The kinds
// a script engine hands over go through the core's rule, anything else through the
// variant conversion itself.
gs::BridgeArg ArgumentText(const VARIANT& arg) {
    if (V_VT(&arg) == VT_BSTR) {
        const auto text = NarrowFromBstr(V_BSTR(&arg));
        return text ? gs::BridgeArg::Text(*text) : gs::BridgeArg::Null();
    }
    switch (V_VT(&arg)) {
    case VT_EMPTY: return gs::PageValueArg(gs::PageValue::Undefined());
    case VT_NULL: return gs::PageValueArg(gs::PageValue::Null());
    case VT_BOOL: return gs::PageValueArg(gs::PageValue::Boolean(V_BOOL(&arg) != VARIANT_FALSE));
    case VT_I4: return gs::PageValueArg(gs::PageValue::Number(V_I4(&arg)));
    case VT_R8: return gs::PageValueArg(gs::PageValue::Number(V_R8(&arg)));
    default: break;
    }
    VARIANT copy;
    ::VariantInit(&copy);
    // The caller's VARIANT stays as it is: convert a copy (references resolved).
    if (FAILED(::VariantCopyInd(&copy, const_cast<VARIANT*>(&arg)))) return gs::BridgeArg::Unconvertible();
    gs::BridgeArg out = gs::BridgeArg::Unconvertible();
    if (SUCCEEDED(::VariantChangeType(&copy, &copy, 0, VT_BSTR)) && V_VT(&copy) == VT_BSTR) {
        const auto text = NarrowFromBstr(V_BSTR(&copy));
        out = text ? gs::BridgeArg::Text(*text) : gs::BridgeArg::Null();
    }
    ::VariantClear(&copy);
    return out;
}

}  // namespace

void CDispatchImpl_Hooker::RegisterStandardMethods(SimpleBrowser* owner) {
    m_owner = owner;
    m_table.RegisterStandardMethods();
}

STDMETHODIMP CDispatchImpl_Hooker::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kIidDispatchEx) {
        *out = static_cast<IDispatchEx*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CDispatchImpl_Hooker::AddRef() { return 0; }

STDMETHODIMP_(ULONG) CDispatchImpl_Hooker::Release() { return 0; }

STDMETHODIMP CDispatchImpl_Hooker::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }

STDMETHODIMP CDispatchImpl_Hooker::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

STDMETHODIMP CDispatchImpl_Hooker::GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) {
    if (!names || !names[0] || !ids) return E_FAIL;
    try {
        // Names match byte for byte: a character the code page lacks matches nothing.
        const auto name = NarrowFromWide(names[0], std::wcslen(names[0]), Unmappable::Fail);
        const auto id = m_table.IdOfName(name ? std::optional<std::string_view>(*name) : std::nullopt);
        if (!id) return E_FAIL;
        ids[0] = *id;
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

STDMETHODIMP CDispatchImpl_Hooker::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                          EXCEPINFO*, UINT*) {
    // A plain call names no caller: it is taken as the top document's (the host's own
    // callers, and an engine that does not say).
    return Call(id, params, result, CallingPage());
}

STDMETHODIMP CDispatchImpl_Hooker::InvokeEx(DISPID id, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                            IServiceProvider* caller) {
    try {
        const CallingPage page = m_owner ? IdentifyCallingPage(caller, m_owner->TopDocument().Get()) : CallingPage();
        return Call(id, params, result, page);
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CDispatchImpl_Hooker::Call(DISPID id, DISPPARAMS* params, VARIANT* result, const CallingPage& page) {
    try {
        const gs::BridgeMethod* method = m_table.MethodOf(id);
        if (!method) return E_FAIL;
        const UINT count = params ? params->cArgs : 0;
        if (count != static_cast<UINT>(method->arg_count)) return E_FAIL;
        if (count > 0 && !params->rgvarg) return E_FAIL;

        std::vector<gs::BridgeArg> args;
        args.reserve(count);
        for (UINT i = 0; i < count; ++i) {
            args.push_back(ArgumentText(params->rgvarg[i]));
            if (args.back().state == gs::BridgeArg::State::Unconvertible) return E_FAIL;
        }

        gs::BridgeContext context;
        context.top_document = m_owner ? m_owner->TopDocumentUrl() : std::string();
        context.caller.top_document = page.kind != CallingPage::Kind::Frame;
        context.caller.document = context.caller.top_document ? context.top_document : page.address;
        context.frame_origins = gs::ParseFrameOrigins(ConfigStore::Instance()->Get("page_frame_origins"));
        HostBridgePort port(m_owner);
        const gs::BridgeResult r = gs::InvokeBridge(m_table, id, args, port, context);
        if (r.status != gs::BridgeStatus::Ok) return E_FAIL;
        if (r.value && result) {
            BSTR text = BstrFromNarrow(*r.value);
            if (!text) return E_OUTOFMEMORY;
            // The caller owns the string from here on.
            V_VT(result) = VT_BSTR;
            V_BSTR(result) = text;
        }
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

// Names are exact, as GetIDsOfNames takes them, whatever case rule the engine asks for.
STDMETHODIMP CDispatchImpl_Hooker::GetDispID(BSTR name, DWORD, DISPID* id) {
    LPOLESTR names[] = {name};
    return GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, id);
}

// The table is fixed for pages: nothing is deleted, enumerated or inherited.
STDMETHODIMP CDispatchImpl_Hooker::DeleteMemberByName(BSTR, DWORD) { return S_FALSE; }
STDMETHODIMP CDispatchImpl_Hooker::DeleteMemberByDispID(DISPID) { return S_FALSE; }
STDMETHODIMP CDispatchImpl_Hooker::GetMemberProperties(DISPID, DWORD, DWORD*) { return E_NOTIMPL; }
STDMETHODIMP CDispatchImpl_Hooker::GetMemberName(DISPID, BSTR*) { return E_NOTIMPL; }
STDMETHODIMP CDispatchImpl_Hooker::GetNextDispID(DWORD, DISPID, DISPID*) { return S_FALSE; }

STDMETHODIMP CDispatchImpl_Hooker::GetNameSpaceParent(IUnknown** parent) {
    if (parent) *parent = nullptr;
    return E_NOTIMPL;
}
