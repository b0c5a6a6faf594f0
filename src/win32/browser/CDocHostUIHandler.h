#pragma once
// The document-host policy a browser host gives each document it shows: no context menu, no
// 3-D border, no browser menus or tool bars, the host's script bridge as window.external,
// and no script-error dialog (the page's scripts keep running; alert and confirm still
// show, they are no command of the host's). Release never destroys it: the handler and its bridge stay usable until
// the process ends, whatever the documents do with their references.

#include "win32/Win32.h"
#include "win32/browser/CDispatchImpl_Hooker.h"

#include <docobj.h>
#include <mshtmhst.h>

class CDocHostUIHandler : public IDocHostUIHandler, public IOleCommandTarget {
public:
    CDocHostUIHandler() = default;
    CDocHostUIHandler(const CDocHostUIHandler&) = delete;
    CDocHostUIHandler& operator=(const CDocHostUIHandler&) = delete;
    virtual ~CDocHostUIHandler() = default;

    CDispatchImpl_Hooker& Bridge() { return m_bridge; }
    LONG RefCount() const { return m_refs; }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IDocHostUIHandler
    STDMETHODIMP ShowContextMenu(DWORD id, POINT* pt, IUnknown* target, IDispatch* object) override;
    STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override;
    STDMETHODIMP ShowUI(DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* target, IOleInPlaceFrame* frame,
                        IOleInPlaceUIWindow* doc) override;
    STDMETHODIMP HideUI() override;
    STDMETHODIMP UpdateUI() override;
    STDMETHODIMP EnableModeless(BOOL enable) override;
    STDMETHODIMP OnDocWindowActivate(BOOL activate) override;
    STDMETHODIMP OnFrameWindowActivate(BOOL activate) override;
    STDMETHODIMP ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frame_window) override;
    STDMETHODIMP TranslateAccelerator(LPMSG msg, const GUID* group, DWORD command) override;
    STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD reserved) override;
    STDMETHODIMP GetDropTarget(IDropTarget* target, IDropTarget** replacement) override;
    STDMETHODIMP GetExternal(IDispatch** external) override;
    STDMETHODIMP TranslateUrl(DWORD translate, LPWSTR url_in, LPWSTR* url_out) override;
    STDMETHODIMP FilterDataObject(IDataObject* object, IDataObject** replacement) override;

    // IOleCommandTarget: the commands a document sends its host.
    STDMETHODIMP QueryStatus(const GUID* group, ULONG count, OLECMD* commands, OLECMDTEXT* text) override;
    STDMETHODIMP Exec(const GUID* group, DWORD id, DWORD option, VARIANT* in, VARIANT* out) override;

private:
    LONG m_refs = 0;
    CDispatchImpl_Hooker m_bridge;
};
