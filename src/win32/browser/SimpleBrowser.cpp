/*
 * Hosts the WebBrowser control in a child window of its own and turns the control's events into
 * WM_NOTIFY messages for the parent. Create builds the host, then the control, takes its
 * interfaces, connects the event sink and navigates. OnSinkEvent checks each event's argument
 * count and routes it: a top-level navigation may hand over to the game client and end the
 * process, each new document takes the shared UI handler, and new-window requests are cancelled.
 * CloseControl tears the control down.
 */
#include "win32/browser/SimpleBrowser.h"

#include "core/browser/FragmentMove.h"
#include "core/browser/NavigationRule.h"
#include "win32/app/CoreEvents.h"
#include "win32/framework/ComPtr.h"
#include "win32/browser/AnsiText.h"
#include "win32/browser/BrowserEventArgs.h"
#include "win32/browser/BrowserNotification.h"
#include "win32/browser/CDocHostUIHandler.h"
#include "win32/browser/ClientLaunch.h"
#include "win32/browser/PlayersBrowser.h"

#include <exdispid.h>
#include <mshtmhst.h>

#include <vector>

namespace {

const char kHostClass[] = "GsBrowserHost";
constexpr DWORD kHostStyle = WS_VISIBLE | 0x4000;

// {8856F961-340A-11D0-A96B-00C04FD705A2}
const CLSID kClsidWebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
// {D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}
const IID kIidWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
// {34A715A0-6587-11D0-924A-0020AFC7AC4D}
const IID kDiidWebBrowserEvents2 = {0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};
// {3050F3F0-98B5-11CF-BB82-00AA00BDCE0B}
const IID kIidCustomDoc = {0x3050F3F0, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};

// Registers the class once per process; a failed registration leaves the atom zero, so the next
// call tries again. Messages reach WindowProc through the CWnd that creates the window.
LPCSTR HostClass() {
    static ATOM s_atom = 0;
    if (!s_atom) {
        WNDCLASSA wc{};
        wc.style = CS_VREDRAW | CS_HREDRAW | CS_GLOBALCLASS;
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = kHostClass;
        s_atom = ::RegisterClassA(&wc);
    }
    return kHostClass;
}

// Number of arguments each bound event carries.
int ArgCountOf(DISPID id) {
    // An unlisted event gives -1, which OnSinkEvent answers with DISP_E_MEMBERNOTFOUND; a listed
    // event must arrive with exactly this many arguments.
    switch (id) {
    case DISPID_BEFORENAVIGATE2: return 7;
    case DISPID_DOCUMENTCOMPLETE:
    case DISPID_NAVIGATECOMPLETE2:
    case DISPID_PROGRESSCHANGE: return 2;
    case DISPID_STATUSTEXTCHANGE:
    case DISPID_TITLECHANGE:
    case DISPID_PRINTTEMPLATEINSTANTIATION:
    case DISPID_PRINTTEMPLATETEARDOWN: return 1;
    case DISPID_DOWNLOADBEGIN:
    case DISPID_DOWNLOADCOMPLETE: return 0;
    case DISPID_NEWWINDOW2: return 2;
    case DISPID_NEWWINDOW3: return 5;
    default: return -1;
    }
}

}  // namespace

// The handler starts with the one reference this host holds and drops in the destructor.
SimpleBrowser::SimpleBrowser() : m_pUIHandler(new CDocHostUIHandler) {
    m_pUIHandler->AddRef();
    m_pEventSink = new CEventSink(kDiidWebBrowserEvents2, this);
}

// The control is closed and unadvised before the sink is disconnected and released, so no event
// reaches a host being torn down.
SimpleBrowser::~SimpleBrowser() {
    CloseControl();
    m_pEventSink->Disconnect();
    m_pEventSink->Release();
    m_pEventSink = nullptr;
    // The handler and its bridge outlive the host; calls that still arrive find no host.
    m_pUIHandler->Bridge().ForgetOwner(this);
    m_pUIHandler->Release();
    m_pUIHandler = nullptr;
}

// Rejected without a parent or placeholder, but the initial address is stored first either way.
BOOL SimpleBrowser::CreateFromControl(int x, int y, int width, int height, CWnd* parent, UINT id, const char* url) {
    HWND placeholder = parent && parent->m_hWnd ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
    m_initialUrl = url ? url : "";
    if (!placeholder) return FALSE;
    RECT rect{x, y, x + width, y + height};
    // Only the 1001 placeholder arrives here in screen coordinates; the other overload has already
    // converted every other id, so each rect is converted once.
    if (id == 1001) parent->ScreenToClient(&rect);
    ::DestroyWindow(placeholder);
    return Create(rect, parent, id);
}

BOOL SimpleBrowser::CreateFromControl(CWnd* parent, UINT placeholder_id, const char* url) {
    HWND placeholder = parent && parent->m_hWnd ? parent->GetDlgItem(static_cast<int>(placeholder_id)) : nullptr;
    if (!placeholder) {
        m_initialUrl = url ? url : "";
        return FALSE;
    }
    RECT rect;
    ::GetWindowRect(placeholder, &rect);  // screen coordinates, as the login window gives them
    // Example: a placeholder at screen (300,200)-(500,400) in a parent whose client origin is at
    // screen (100,100) becomes (200,100)-(400,300). Id 1001 is converted by the overload it calls
    // instead.
    if (placeholder_id != 1001) parent->ScreenToClient(&rect);
    return CreateFromControl(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                             placeholder_id, url);
}

// The parent's client area for 1012; for 1001 the parent loses its caption and its window rect
// sets the rect, so (100,50)-(900,650) gives (120,70)-(750,400); any other id gets the fixed rect.
RECT SimpleBrowser::ControlRect(CWnd* parent, UINT id) const {
    RECT r{10, 20, 600, 600};
    if (id == 1012) {
        parent->GetClientRect(&r);
    } else if (id == 1001) {
        parent->ModifyStyle(WS_CAPTION, 0);
        RECT w;
        parent->GetWindowRect(&w);
        // Right and bottom come from the size, not from the shifted corner.
        r = RECT{w.left + 20, w.top + 20, (w.right - w.left) - 50, (w.bottom - w.top) - 200};
    }
    return r;
}

// Refuses while a host window exists; interfaces left from an earlier control are released first.
BOOL SimpleBrowser::Create(const RECT& rect, CWnd* parent, UINT id) {
    ReleaseInterfaces();
    if (!parent || !parent->m_hWnd || m_hWnd) return FALSE;
    if (!CWnd::Create(HostClass(), "dd", kHostStyle | WS_CHILD, rect, parent, id)) return FALSE;

    const RECT control = ControlRect(parent, id);
    // A control that cannot be created takes the host window with it, so a failed Create leaves
    // nothing behind.
    if (!m_browserWnd.CreateControl(kClsidWebBrowser, "dd", kHostStyle, control, this, kControlId)) {
        DestroyWindow();
        return FALSE;
    }
    IUnknown* unknown = m_browserWnd.GetControlUnknown();
    // IWebBrowser2 drives navigation; the IDispatch is what IsTopLevel compares event sources
    // with.
    if (FAILED(unknown->QueryInterface(kIidWebBrowser2, m_pBrowser.PutVoid())) || !m_pBrowser ||
        FAILED(unknown->QueryInterface(IID_IDispatch, m_pBrowserDispatch.PutVoid())) || !m_pBrowserDispatch) {
        CloseControl();
        DestroyWindow();
        return FALSE;
    }
    // Without the sink the page still shows; it only goes unobserved.
    m_pEventSink->Advise(unknown);
    Navigate(m_initialUrl.c_str());
    return TRUE;
}

// A null address does nothing; an empty one means the local page under the current directory, and
// no page found means no navigation.
void SimpleBrowser::Navigate(const char* url) {
    if (!url) return;
    std::string target;
    if (*url == '\0') {
        char cwd[MAX_PATH] = {};
        const DWORD n = ::GetCurrentDirectoryA(MAX_PATH, cwd);
        // A directory that does not fit the buffer has no local page: navigate nothing
        // rather than a cut-off path.
        const auto page = gs::LocalPagePath(
            n > 0 && n < MAX_PATH ? std::optional<std::string_view>(std::string_view(cwd, n)) : std::nullopt);
        if (!page) return;
        target = *page;
    } else {
        target = url;
    }
    if (!m_pBrowser) return;

    BstrHolder address(BstrFromNarrow(target));
    if (!address.Get()) return;
    VARIANT flags, frame, post_data, headers;
    ::VariantInit(&flags);
    V_VT(&flags) = VT_I4;
    V_I4(&flags) = 0;
    // Frame, post data and headers go as empty strings and flags as zero; all four are cleared
    // after the call, which frees their strings.
    for (VARIANT* v : {&frame, &post_data, &headers}) {
        ::VariantInit(v);
        V_VT(v) = VT_BSTR;
        V_BSTR(v) = ::SysAllocString(L"");
    }
    m_pBrowser->Navigate(address.Get(), &flags, &frame, &post_data, &headers);
    for (VARIANT* v : {&flags, &frame, &post_data, &headers}) ::VariantClear(v);
}

// The reload tracker is told before the control reloads, so a later DocumentComplete can be
// matched against it.
void SimpleBrowser::Refresh() {
    if (!m_pBrowser) return;
    m_reload.ReloadStarted();
    m_pBrowser->Refresh();
}

void SimpleBrowser::RegisterExternalMethods() { m_pUIHandler->Bridge().RegisterStandardMethods(this); }

// Only keyboard messages go to the control's in-place active object; once a control exists,
// anything it does not take returns FALSE without the CWnd default.
BOOL SimpleBrowser::PreTranslateMessage(MSG* msg) {
    if (!m_pBrowser) return CWnd::PreTranslateMessage(msg);
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
        ComPtr<IOleInPlaceActiveObject> active;
        if (SUCCEEDED(m_pBrowser->QueryInterface(IID_IOleInPlaceActiveObject, active.PutVoid())) && active &&
            active->TranslateAccelerator(msg) == S_OK)
            return TRUE;
    }
    return FALSE;
}

LRESULT SimpleBrowser::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    // The default handling runs first, then the control is stretched over the whole host: the low
    // and high words of lParam are the new client width and height.
    case WM_SIZE: {
        const LRESULT r = Default();
        if (m_pBrowser) m_browserWnd.MoveControl(0, 0, LOWORD(lp), HIWORD(lp));
        return r;
    }
    case WM_DESTROY:
        // The control goes while its window still has a parent.
        CloseControl();
        return Default();
    default: return CWnd::WindowProc(msg, wp, lp);
    }
}

void SimpleBrowser::PostNcDestroy() {
    ReleaseInterfaces();
    CWnd::PostNcDestroy();
}

// After the first call the browser pointer is null, so a second call (WM_DESTROY, then the
// destructor) skips Stop.
void SimpleBrowser::CloseControl() {
    // A download still under way would call back into a closed control.
    if (m_pBrowser) m_pBrowser->Stop();
    if (m_pEventSink) m_pEventSink->Unadvise();
    ReleaseInterfaces();
    m_browserWnd.DestroyControl();
}

void SimpleBrowser::ReleaseInterfaces() {
    m_pBrowser.Reset();
    m_pBrowserDispatch.Reset();
}

void SimpleBrowser::SetFullScreen(bool on) {
    if (m_pBrowser) m_pBrowser->put_FullScreen(on ? VARIANT_TRUE : VARIANT_FALSE);
}

// Events ------------------------------------------------------------------------------------

bool SimpleBrowser::IsTopLevel(IDispatch* window) const { return window && window == m_pBrowserDispatch.Get(); }

// Events outside ArgCountOf, or with another argument count (say a BeforeNavigate2 with six), are
// rejected before any argument is read.
HRESULT SimpleBrowser::OnSinkEvent(DISPID id, DISPPARAMS* params) {
    const int wanted = ArgCountOf(id);
    if (wanted < 0) return DISP_E_MEMBERNOTFOUND;
    if (params->cArgs != static_cast<UINT>(wanted) || (wanted > 0 && !params->rgvarg)) return DISP_E_BADPARAMCOUNT;
    const auto arg = [params](UINT i) { return EventArg(params, i); };

    switch (id) {
    case DISPID_BEFORENAVIGATE2: HandleBeforeNavigate2(params); break;
    case DISPID_DOCUMENTCOMPLETE:
        // Frame completions are ignored: only an event from the top-level browser object is passed
        // on.
        if (IsTopLevel(DispatchParam(arg(0)))) OnDocumentComplete(VariantParamText(arg(1)));
        break;
    case DISPID_NAVIGATECOMPLETE2:
        if (IsTopLevel(DispatchParam(arg(0)))) HandleNavigateComplete2(VariantParamText(arg(1)));
        break;
    case DISPID_DOWNLOADBEGIN: OnDownloadBegin(); break;
    case DISPID_PROGRESSCHANGE: OnProgressChange(LongParam(arg(0)), LongParam(arg(1))); break;
    case DISPID_DOWNLOADCOMPLETE: OnDownloadComplete(); break;
    case DISPID_STATUSTEXTCHANGE: OnStatusTextChange(StringParamText(arg(0))); break;
    case DISPID_TITLECHANGE: OnTitleChange(StringParamText(arg(0))); break;
    case DISPID_PRINTTEMPLATEINSTANTIATION: OnPrintTemplateInstantiation(); break;
    case DISPID_PRINTTEMPLATETEARDOWN: OnPrintTemplateTeardown(); break;
    case DISPID_NEWWINDOW2:
    case DISPID_NEWWINDOW3: HandleNewWindow(id, params); break;
    default: break;
    }
    return S_OK;
}

// A frame's navigation goes ahead untouched. The shown OnBeforeNavigate2 answers false on every
// path, so Cancel is written false.
void SimpleBrowser::HandleBeforeNavigate2(const DISPPARAMS* params) {
    // pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel.
    if (!IsTopLevel(DispatchParam(EventArg(params, 0)))) return;
    const std::string url = VariantParamText(EventArg(params, 1));
    const std::string frame = VariantParamText(EventArg(params, 3));
    const std::vector<uint8_t> post_data = PostDataBytes(EventArg(params, 4));
    const std::string headers = VariantParamText(EventArg(params, 5));
    const bool cancel = OnBeforeNavigate2(url, frame, post_data.empty() ? nullptr : post_data.data(),
                                          static_cast<uint32_t>(post_data.size()), headers);
    if (VARIANT_BOOL* out = CancelParam(EventArg(params, 6))) *out = cancel ? VARIANT_TRUE : VARIANT_FALSE;
}

void SimpleBrowser::HandleNewWindow(DISPID id, const DISPPARAMS* params) {
    // NewWindow2: ppDisp, Cancel. NewWindow3: ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl.
    // The engine never opens a window of its own: every request is cancelled, and one the
    // page policy lets through goes to the player's browser.
    if (VARIANT_BOOL* cancel = CancelParam(EventArg(params, 1))) *cancel = VARIANT_TRUE;
    if (id != DISPID_NEWWINDOW3) return;  // NewWindow2 does not say which address
    // The address is argument 4 and the flags argument 2; the flags and last_gesture feed the
    // gate, which returns an address only for a request it lets through.
    const std::string url = StringParamText(EventArg(params, 4));
    NewWindowRequests& requests = ProcessNewWindowRequests();
    const auto gesture =
        corewin::NewWindowGesture(static_cast<DWORD>(LongParam(EventArg(params, 2))), requests.last_gesture);
    if (const auto address = requests.gate.Decide(url, gesture)) OpenInPlayersBrowser(*address);
}

// Empty when there is no control or the control gives no document.
ComPtr<IDispatch> SimpleBrowser::TopDocument() const {
    ComPtr<IDispatch> document;
    if (m_pBrowser && FAILED(m_pBrowser->get_Document(document.Put()))) document.Reset();
    return document;
}

// Stored first: OnBeforeNavigate2 compares later moves with it to spot a fragment move.
void SimpleBrowser::HandleNavigateComplete2(const std::string& url) {
    m_topUrl = url;
    // Each new document takes our UI handler, which makes the bridge its window.external.
    if (m_pBrowser) {
        ComPtr<IDispatch> document;
        if (SUCCEEDED(m_pBrowser->get_Document(document.Put())) && document) {
            ComPtr<ICustomDoc> custom;
            if (SUCCEEDED(document.As(custom, kIidCustomDoc)) && custom) custom->SetUIHandler(m_pUIHandler);
        }
    }
    RegisterExternalMethods();
    OnNavigateComplete2(url);
}

// A host without a parent window lets every navigation go ahead. Otherwise DecideNavigation may
// turn the address into a client launch: the parameters are kept, the client is started, and the
// exit hook ends the process.
bool SimpleBrowser::OnBeforeNavigate2(std::string url, std::string, const uint8_t*, uint32_t, std::string) {
    if (!m_hWnd || !CWnd::FromHandle(::GetParent(m_hWnd))) return false;
    // A move to a fragment of the document already shown loads nothing: it is no hand-over,
    // as a history change made by script is none.
    gs::NavigationSource source;
    source.same_document = gs::IsFragmentMove(m_topUrl, url);
    const auto launch = gs::DecideNavigation(source, url, ProgramFilesFolder(), ProcessNavigationState());
    if (!launch) return false;
    m_launchArgs = launch->parameters;
    StartClient(*launch);
    g_exitAfterClientLaunch(0);
    return false;
}

// When DocumentCompleted answers true for this address, Refresh reloads the page and tells the
// tracker again.
void SimpleBrowser::OnDocumentComplete(std::string url) {
    Notify(kBrowserNotifyDocumentComplete, url.c_str());
    if (m_reload.DocumentCompleted(url)) Refresh();
}

void SimpleBrowser::OnDownloadBegin() { Notify(kBrowserNotifyDownloadBegin); }

void SimpleBrowser::OnProgressChange(int32_t progress, int32_t progress_max) {
    Notify(kBrowserNotifyProgressChange, "", "", progress, progress_max);
}

void SimpleBrowser::OnDownloadComplete() { Notify(kBrowserNotifyDownloadComplete); }

void SimpleBrowser::OnNavigateComplete2(std::string url) { Notify(kBrowserNotifyNavigateComplete2, url.c_str()); }

void SimpleBrowser::OnStatusTextChange(std::string text) { Notify(kBrowserNotifyStatusTextChange, "", text.c_str()); }

void SimpleBrowser::OnTitleChange(std::string text) { Notify(kBrowserNotifyTitleChange, "", text.c_str()); }

void SimpleBrowser::OnPrintTemplateInstantiation() { Notify(kBrowserNotifyPrintTemplateInstantiation); }

void SimpleBrowser::OnPrintTemplateTeardown() { Notify(kBrowserNotifyPrintTemplateTeardown); }

// Sent synchronously, so the struct and its url and text pointers need last only until SendMessage
// returns; a parent that keeps them must copy them. Nothing is sent without a host window or
// parent.
void SimpleBrowser::Notify(UINT code, const char* url, const char* text, int32_t progress, int32_t progress_max) {
    if (!m_hWnd) return;
    HWND parent = ::GetParent(m_hWnd);
    if (!CWnd::FromHandle(parent)) return;
    BrowserNotification n;
    n.hdr.hwndFrom = m_hWnd;
    n.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    n.hdr.code = code;
    n.url = url;
    n.text = text;
    n.progress = progress;
    n.progress_max = progress_max;
    ::SendMessageA(parent, WM_NOTIFY, n.hdr.idFrom, reinterpret_cast<LPARAM>(&n));
}
