#pragma once
// Shared by the browser host tests: a real dialog from a product template that records what
// its browser host notifies and takes page calls as a shell window would, and events laid
// out exactly as the WebBrowser control fires them.

#include "resource.h"
#include "win32/browser/BrowserNotification.h"
#include "win32/browser/IBridgeWindow.h"
#include "win32/browser/SimpleBrowser.h"
#include "win32/framework/CDialog.h"

#include <exdispid.h>
#include <ole2.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace browsertest {

// Text in code page 936, as the shell's narrow strings hold it.
inline std::string Gbk(const wchar_t* text) {
    const int n = ::WideCharToMultiByte(936, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(936, 0, text, -1, &out[0], n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

inline void InitOle() {
    static const HRESULT s_hr = ::OleInitialize(nullptr);
    (void)s_hr;
}

// One WM_NOTIFY as the parent saw it, copied during the call.
struct Note {
    HWND from;
    UINT_PTR id;
    UINT code;
    std::string url, frame, headers, text;
    const uint8_t* post_data;
    uint32_t post_data_size;
    int32_t progress, progress_max;
};

// A host whose reloads are counted (the control itself shows none under Wine) and whose
// navigation answers are recorded on the way through.
class CountingBrowser : public SimpleBrowser {
public:
    int refreshes = 0;
    std::vector<std::string> before_navigate;  // urls, in order
    std::string last_frame, last_headers;
    bool last_post_pointer = false;  // a post data pointer was passed
    std::vector<uint8_t> last_post;
    void Refresh() override {
        ++refreshes;
        SimpleBrowser::Refresh();
    }

protected:
    bool OnBeforeNavigate2(std::string url, std::string frame, const uint8_t* data, uint32_t size,
                           std::string headers) override {
        before_navigate.push_back(url);
        last_frame = frame;
        last_headers = headers;
        last_post_pointer = data != nullptr;
        last_post.assign(data, data + (data ? size : 0));
        return SimpleBrowser::OnBeforeNavigate2(url, frame, data, size, headers);
    }
};

// A shell window over template 100 (game) or 129 (login), modeless, with one browser host.
// `kind` None makes it a window that takes no page calls at all.
class HostDialog : public CDialog, public IBridgeWindow {
public:
    explicit HostDialog(gs::BridgeWindow kind = gs::BridgeWindow::Game)
        : CDialog(kind == gs::BridgeWindow::Login ? IDD_LOGIN : IDD_GAME), m_kind(kind) {}

    bool Open() { return Create(m_nIDTemplate) != FALSE; }
    UINT BrowserId() const { return m_nIDTemplate == IDD_LOGIN ? IDC_LOGIN_BROWSER : IDC_GAME_BROWSER; }

    CountingBrowser browser;
    std::vector<Note> notes;
    std::vector<std::string> calls;  // page calls that reached this window

    gs::BridgeWindow BridgeKind() const override { return m_kind; }
    void ShowGame(const char* url) override { calls.push_back(std::string("ShowGame ") + url); }
    void ShowBackground(int show_cmd) override { calls.push_back("ShowBackground " + std::to_string(show_cmd)); }
    void SetTitleText(const char* text) override { calls.push_back(std::string("SetTitleText ") + text); }
    void EnterFullScreenFromPage() override { calls.push_back("EnterFullScreen"); }
    void LeaveFullScreenFromPage() override { calls.push_back("LeaveFullScreen"); }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_NOTIFY) {
            const auto* n = reinterpret_cast<const BrowserNotification*>(lp);
            notes.push_back(Note{n->hdr.hwndFrom, n->hdr.idFrom, n->hdr.code, n->url, n->frame, n->headers, n->text,
                                 n->post_data, n->post_data_size, n->progress, n->progress_max});
        }
        return CDialog::WindowProc(msg, wp, lp);
    }

private:
    gs::BridgeWindow m_kind;
};

// The pDisp the control names itself with in its events.
inline IDispatch* ControlDispatch(const SimpleBrowser& b) {
    IDispatch* d = nullptr;
    if (b.Control()) b.Control()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
    if (d) d->Release();  // the control keeps it alive
    return d;
}

// One event's arguments with the control's layout: in-out values are VT_BYREF | VT_VARIANT
// pointing at the value, the last argument comes first in rgvarg. The values live on the
// heap, so the references stay good when the event is moved.
class FiredEvent {
public:
    static FiredEvent BeforeNavigate2(IDispatch* window, const wchar_t* url,
                                      const std::vector<uint8_t>* post_data = nullptr, const wchar_t* frame = L"",
                                      const wchar_t* headers = L"") {
        FiredEvent e(7);
        Data& d = *e.m_d;
        e.Dispatch(0, window);
        e.ByRefBstr(1, 0, url);
        V_VT(&d.values[1]) = VT_I4;  // Flags
        V_I4(&d.values[1]) = 0;
        e.ByRef(2, 1);
        e.ByRefBstr(3, 2, frame);
        // PostData: a reference to a VARIANT that itself refers to the byte array (or VT_EMPTY).
        if (post_data) {
            SAFEARRAY* array = ::SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(post_data->size()));
            void* bytes = nullptr;
            ::SafeArrayAccessData(array, &bytes);
            if (!post_data->empty()) std::copy(post_data->begin(), post_data->end(), static_cast<uint8_t*>(bytes));
            ::SafeArrayUnaccessData(array);
            V_VT(&d.values[3]) = VT_ARRAY | VT_UI1;
            V_ARRAY(&d.values[3]) = array;
        }
        V_VT(&d.values[4]) = VT_BYREF | VT_VARIANT;
        V_VARIANTREF(&d.values[4]) = &d.values[3];
        e.ByRef(4, 4);
        e.ByRefBstr(5, 5, headers);
        V_VT(&e.Arg(6)) = VT_BOOL | VT_BYREF;
        V_BOOLREF(&e.Arg(6)) = &d.cancel;
        return e;
    }
    // DocumentComplete and NavigateComplete2: pDisp, URL.
    static FiredEvent WindowAndUrl(IDispatch* window, const wchar_t* url) {
        FiredEvent e(2);
        e.Dispatch(0, window);
        e.ByRefBstr(1, 0, url);
        return e;
    }
    static FiredEvent Text(const wchar_t* text) {
        FiredEvent e(1);
        V_VT(&e.Arg(0)) = VT_BSTR;
        V_BSTR(&e.Arg(0)) = ::SysAllocString(text);
        return e;
    }
    static FiredEvent Progress(LONG progress, LONG progress_max) {
        FiredEvent e(2);
        V_VT(&e.Arg(0)) = VT_I4;
        V_I4(&e.Arg(0)) = progress;
        V_VT(&e.Arg(1)) = VT_I4;
        V_I4(&e.Arg(1)) = progress_max;
        return e;
    }
    static FiredEvent Window(IDispatch* window) {
        FiredEvent e(1);
        e.Dispatch(0, window);
        return e;
    }
    static FiredEvent None() { return FiredEvent(0); }

    // Sends it to `sink` as the control's connection point does.
    HRESULT FireAt(IDispatch* sink, DISPID id) {
        DISPPARAMS p{m_d->args.empty() ? nullptr : m_d->args.data(), nullptr, static_cast<UINT>(m_d->args.size()), 0};
        return sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &p, nullptr, nullptr, nullptr);
    }
    // BeforeNavigate2's Cancel as the host left it (0x5A5A: never written).
    VARIANT_BOOL Cancel() const { return m_d->cancel; }
    // The argument in declared order, for tests that bend the layout.
    VARIANT& Arg(size_t index) { return m_d->args[m_d->args.size() - 1 - index]; }

private:
    struct Data {
        std::vector<VARIANT> args;
        std::array<VARIANT, 6> values;
        VARIANT_BOOL cancel = 0x5A5A;
        ~Data() {
            for (VARIANT& v : values) ::VariantClear(&v);
            for (VARIANT& v : args)
                if (V_VT(&v) == VT_BSTR) ::VariantClear(&v);
        }
    };

    explicit FiredEvent(size_t count) : m_d(std::make_unique<Data>()) {
        m_d->args.resize(count);
        for (VARIANT& v : m_d->args) ::VariantInit(&v);
        for (VARIANT& v : m_d->values) ::VariantInit(&v);
    }
    void Dispatch(size_t index, IDispatch* window) {
        V_VT(&Arg(index)) = VT_DISPATCH;
        V_DISPATCH(&Arg(index)) = window;  // borrowed, as the control lends it
    }
    void ByRef(size_t index, size_t value) {
        V_VT(&Arg(index)) = VT_BYREF | VT_VARIANT;
        V_VARIANTREF(&Arg(index)) = &m_d->values[value];
    }
    void ByRefBstr(size_t index, size_t value, const wchar_t* text) {
        V_VT(&m_d->values[value]) = VT_BSTR;
        V_BSTR(&m_d->values[value]) = ::SysAllocString(text);
        ByRef(index, value);
    }

    std::unique_ptr<Data> m_d;
};

}  // namespace browsertest
