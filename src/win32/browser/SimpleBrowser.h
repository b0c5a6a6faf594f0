#pragma once
// A child window hosting the WebBrowser control in place of a dialog's placeholder control.
// It makes the page part of the window (through its CDocHostUIHandler), gives the page the
// script bridge as window.external, passes every top-level navigation through the client
// launch rule, and reports the control's events to its parent as WM_NOTIFY codes 1-9
// (BrowserNotification.h).

#include "core/browser/DocumentReload.h"
#include "win32/Win32.h"
#include "win32/framework/ComPtr.h"
#include "win32/framework/CEventSink.h"
#include "win32/framework/COleControlWnd.h"

#include <exdisp.h>

#include <cstdint>
#include <string>

class CDocHostUIHandler;

class SimpleBrowser : public CWnd, private IEventSinkTarget {
public:
    // The identifier the control's own window gets inside the host.
    static constexpr UINT kControlId = 0xE900;

    SimpleBrowser();
    ~SimpleBrowser() override;

    // Replaces the parent's control `id` with the host at (x, y, width, height) and opens
    // `url`. For the login window's browser (1001) the rectangle is in screen coordinates.
    // `url` is kept even when there is no placeholder; false then, and on any failure.
    BOOL CreateFromControl(int x, int y, int width, int height, CWnd* parent, UINT id, const char* url);
    // The same over the placeholder's own rectangle.
    BOOL CreateFromControl(CWnd* parent, UINT placeholder_id, const char* url = "");
    // `rect` in the parent's client coordinates.
    BOOL Create(const RECT& rect, CWnd* parent, UINT id);

    // Empty text: the local page "\..\server\index.htm" under the current directory.
    // Null, or no control, does nothing.
    void Navigate(const char* url);
    // Reloads the current page; nothing without a control.
    virtual void Refresh();
    // Binds the bridge to this host and fills its method table (only the first call adds).
    void RegisterExternalMethods();

    BOOL PreTranslateMessage(MSG* msg) override;

    // The control, null until Create succeeds and again once the host window is gone. The
    // host owns it; callers borrow it for a call.
    IWebBrowser2* Control() const { return m_pBrowser.Get(); }
    // Puts another control object in the control's place and gives back the one it held; no
    // reference changes hands. Tests stand in for the control's document this way.
    IWebBrowser2* SwapControl(IWebBrowser2* other) {
        IWebBrowser2* held = m_pBrowser.Detach();
        m_pBrowser.Reset(other);
        return held;
    }
    // The control's own full-screen property; nothing without a control.
    void SetFullScreen(bool on);

    CDocHostUIHandler* UIHandler() const { return m_pUIHandler; }
    // The sink advised on the control; null without a control.
    IDispatch* EventSink() const { return m_pEventSink && m_pEventSink->Advised() ? m_pEventSink : nullptr; }
    HWND BrowserWindow() const { return m_browserWnd.m_hWnd; }
    const std::string& InitialUrl() const { return m_initialUrl; }
    const std::string& FirstUrl() const { return m_reload.FirstUrl(); }
    const std::string& LaunchArgs() const { return m_launchArgs; }
    // The address of the top-level document, as its last NavigateComplete2 gave it; empty
    // before the first.
    const std::string& TopDocumentUrl() const { return m_topUrl; }
    // The control's current top-level document; null without a control or a document.
    ComPtr<IDispatch> TopDocument() const;

protected:
    // The control's events (top-level ones only where the control names a window). True
    // from OnBeforeNavigate2 cancels the navigation.
    virtual bool OnBeforeNavigate2(std::string url, std::string frame, const uint8_t* post_data,
                                   uint32_t post_data_size, std::string headers);
    virtual void OnDocumentComplete(std::string url);
    virtual void OnDownloadBegin();
    virtual void OnProgressChange(int32_t progress, int32_t progress_max);
    virtual void OnDownloadComplete();
    virtual void OnNavigateComplete2(std::string url);
    virtual void OnStatusTextChange(std::string text);
    virtual void OnTitleChange(std::string text);
    virtual void OnPrintTemplateInstantiation();
    virtual void OnPrintTemplateTeardown();

    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void PostNcDestroy() override;

private:
    HRESULT OnSinkEvent(DISPID id, DISPPARAMS* params) override;
    void HandleBeforeNavigate2(const DISPPARAMS* params);
    void HandleNavigateComplete2(const std::string& url);
    void HandleNewWindow(DISPID id, const DISPPARAMS* params);
    bool IsTopLevel(IDispatch* window) const;
    // Sends one BrowserNotification with `code` to the parent, if it has a window object.
    void Notify(UINT code, const char* url = "", const char* text = "", int32_t progress = 0, int32_t progress_max = 0);
    RECT ControlRect(CWnd* parent, UINT id) const;
    void CloseControl();
    void ReleaseInterfaces();

    std::string m_initialUrl;
    COleControlWnd m_browserWnd;
    CDocHostUIHandler* m_pUIHandler = nullptr;
    std::string m_launchArgs;
    ComPtr<IWebBrowser2> m_pBrowser;
    ComPtr<IDispatch> m_pBrowserDispatch;
    // The WebBrowser control raises no DocumentComplete for a Refresh.
    gs::DocumentReload m_reload{gs::ReloadCompletion::Silent};
    CEventSink* m_pEventSink = nullptr;
    std::string m_topUrl;
};
