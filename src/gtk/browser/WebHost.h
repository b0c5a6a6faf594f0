#pragma once
// One embedded browser: a WebKitWebView with no context menu, the window.external bridge
// (the page script of BridgeScript plus a message handler that runs core's invoke rules
// against the owning window's BridgePort, for the documents the core lets call), every
// top-level document load put to the client hand-over rule (changes within a document are
// not loads), a page's new-window requests sent to the player's browser under the core's
// gate (never a window of the engine), and the completion rule (the first completed
// document is remembered, each later one reloads the page once; that reload's own
// completion does not count). When the engine process behind the page dies, the page is
// reloaded in a new one, or, when it keeps dying, a plain message takes the page's place
// until the player reloads.

#include "core/browser/BridgePort.h"
#include "core/browser/DocumentReload.h"
#include "core/browser/BridgeTable.h"
#include "core/browser/PageCrashRule.h"
#include "core/browser/PageTrust.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gsgtk {

class ShellApp;

class WebHost {
public:
    WebHost(ShellApp& app, gs::BridgePort& port);
    ~WebHost();
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    // The page's area: the view, or the message that stands in for a page that keeps dying.
    GtkWidget* Widget() const { return m_area; }
    // CP936 address; empty opens the local page under the working directory.
    void Navigate(std::string_view cp936_url);
    void Refresh();
    // Loads the page again with the current rendering mode's settings (after a fallback).
    void ReloadOnSafePath();
    // An address as the engine wants it (UTF-8): one with a scheme stays, an existing local
    // file becomes a file URI, anything else is taken as a web address.
    static std::string EngineUri(const std::string& utf8);
    // A main-frame address as the navigation rule reads it: percent escapes undone, CP936.
    static std::string RuleAddress(const char* uri);
    // The game window hands right-button presses to its page as left ones.
    void SetRightButtonAsLeft(bool on) { m_right_as_left = on; }

    // The page's load has committed: its document replaces the one before.
    std::function<void()> on_committed;
    // Top-level document finished loading (UTF-8 address).
    std::function<void(const std::string&)> on_loaded;
    // The page title changed (UTF-8).
    std::function<void(const std::string&)> on_title;

private:
    static void OnUri(GObject*, GParamSpec*, gpointer self) noexcept;
    void LoadStarts();  // the main frame's load has its address: the hand-over rule
    static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer self) noexcept;
    static gboolean OnKeyPress(GtkWidget*, GdkEventKey*, gpointer self) noexcept;
    static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer self) noexcept;
    static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                  gpointer) noexcept;
    static void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self) noexcept;
    static void OnTitle(GObject*, GParamSpec*, gpointer self) noexcept;
    static gboolean OnButtonPress(GtkWidget*, GdkEventButton*, gpointer) noexcept;
    static gboolean OnButtonRelease(GtkWidget*, GdkEventButton*, gpointer) noexcept;
    static void OnProcessGone(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) noexcept;
    static gboolean OnDrawMessage(GtkWidget*, cairo_t*, gpointer) noexcept;
    void Reload();

    ShellApp& m_app;
    gs::BridgePort& m_port;
    gs::BridgeTable m_table;
    std::string m_key;  // carried by the bridge script's messages; the page never sees it
    WebKitUserContentManager* m_content = nullptr;
    GtkWidget* m_view = nullptr;
    // WebKit reports the completion of a reload like that of a new document.
    gs::DocumentReload m_reload{gs::ReloadCompletion::Reported};
    GtkWidget* m_area = nullptr;  // a stack of the view and the message
    GtkWidget* m_message = nullptr;
    gs::PageCrashState m_crashes;
    bool m_redraw_after_load = false;
    bool m_right_as_left = false;
    // The top document's address since its load committed (CP936): what frames compare
    // their origin with. A load in progress does not count until it commits.
    std::string m_top_document;
    std::vector<gs::Origin> m_frame_origins;  // page_frame_origins
    gs::NewWindowGate m_new_windows;
    uint64_t m_gesture = 0;       // presses of a button or key on the page, counted
    bool m_own_load = false;      // Navigate asked for a load that has not started yet
    bool m_load_pending = false;  // a page's load has started; its address is still to come
};

}  // namespace gsgtk
