#include "gtk/browser/WebHost.h"

#include "core/browser/NavigationRule.h"
#include "gtk/app/CoreEvents.h"
#include "gtk/app/ShellApp.h"
#include "gtk/app/TextCodec.h"
#include "gtk/browser/BridgeScript.h"

#include <unistd.h>

#include <climits>
#include <optional>

namespace gsgtk {
namespace {

// Shown in the page's place when its engine process keeps dying.
constexpr char kPageGoneText[] = "页面意外停止，无法显示。";

}  // namespace

std::string WebHost::EngineUri(const std::string& utf8) {
    const size_t colon = utf8.find(':');
    const size_t slash = utf8.find_first_of("/\\");
    if (colon != std::string::npos && colon > 1 && (slash == std::string::npos || colon < slash)) return utf8;
    std::string path = utf8;
    for (char& c : path)
        if (c == '\\') c = '/';
    if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
        char* absolute = g_canonicalize_filename(path.c_str(), nullptr);
        char* uri = g_filename_to_uri(absolute, nullptr, nullptr);
        std::string out = uri ? uri : "about:blank";
        g_free(uri);
        g_free(absolute);
        return out;
    }
    return "http://" + utf8;
}

namespace {

std::optional<std::string> WorkingDirectory() {
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) return std::nullopt;
    return TextCodec::Cp936FromUtf8(buffer);
}

}  // namespace

WebHost::WebHost(ShellApp& app, gs::BridgePort& port) : m_app(app), m_port(port) {
    m_content = webkit_user_content_manager_new();
    for (int i = 0; i < 4; ++i) {
        char part[9];
        g_snprintf(part, sizeof part, "%08x", g_random_int());
        m_key += part;
    }
    const std::string source = BridgeScript::Source(m_app.Config().Get("version"), m_key);
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(m_content, script);
    webkit_user_script_unref(script);
    m_frame_origins = gs::ParseFrameOrigins(m_app.Config().Get("page_frame_origins"));
    m_app.Render().PrepareContent(m_content);
    g_signal_connect(m_content, (std::string("script-message-received::") + kBridgeHandlerName).c_str(),
                     G_CALLBACK(OnScriptMessage), this);
    webkit_user_content_manager_register_script_message_handler(m_content, kBridgeHandlerName);

    // Every view after the first is related to it, so both pages run in one web process: the
    // game phase costs the game page and not a second engine.
    if (WebKitWebView* first = m_app.FirstView())
        m_view = GTK_WIDGET(
            g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", first, "user-content-manager", m_content, nullptr));
    else
        m_view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_app.WebContext(),
                                         "user-content-manager", m_content, nullptr));
    g_object_ref_sink(m_view);
    m_app.ViewCreated(WEBKIT_WEB_VIEW(m_view));
    m_app.Render().ApplyTo(WEBKIT_WEB_VIEW(m_view));
    g_signal_connect(m_view, "notify::uri", G_CALLBACK(OnUri), this);
    g_signal_connect(m_view, "create", G_CALLBACK(OnCreate), this);
    g_signal_connect(m_view, "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(m_view, "context-menu", G_CALLBACK(OnContextMenu), this);
    g_signal_connect(m_view, "notify::title", G_CALLBACK(OnTitle), this);
    g_signal_connect(m_view, "button-press-event", G_CALLBACK(OnButtonPress), this);
    g_signal_connect(m_view, "button-release-event", G_CALLBACK(OnButtonRelease), this);
    g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(OnProcessGone), this);

    m_message = gtk_label_new(kPageGoneText);
    gtk_widget_set_app_paintable(m_message, TRUE);
    g_signal_connect(m_message, "draw", G_CALLBACK(OnDrawMessage), nullptr);
    m_area = gtk_stack_new();
    g_object_ref_sink(m_area);
    gtk_stack_add_named(GTK_STACK(m_area), m_view, "page");
    gtk_stack_add_named(GTK_STACK(m_area), m_message, "message");
    gtk_widget_show(m_view);
    gtk_widget_show(m_message);
    gtk_stack_set_visible_child(GTK_STACK(m_area), m_view);
}

WebHost::~WebHost() {
    m_app.CancelDeferred(this);
    m_app.ViewGone(WEBKIT_WEB_VIEW(m_view));
    g_signal_handlers_disconnect_by_data(m_view, this);
    g_signal_handlers_disconnect_by_data(m_content, this);
    if (GtkWidget* parent = gtk_widget_get_parent(m_area)) gtk_container_remove(GTK_CONTAINER(parent), m_area);
    gtk_container_remove(GTK_CONTAINER(m_area), m_view);
    g_object_unref(m_area);
    g_object_unref(m_view);
    g_object_unref(m_content);
}

void WebHost::Navigate(std::string_view cp936_url) {
    std::string uri;
    if (cp936_url.empty()) {
        const std::optional<std::string> local = gs::LocalPagePath(WorkingDirectory());
        // No local page when the working directory is unknown or too long for it.
        uri = local ? EngineUri(TextCodec::LocalPath(*local)) : "about:blank";
    } else {
        uri = EngineUri(TextCodec::Utf8FromCp936(cp936_url));
    }
    m_own_load = true;
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(m_view), uri.c_str());
}

void WebHost::Refresh() {
    // The player's reload tries a page that was given up again.
    if (gs::OnPlayerReload(m_crashes)) gtk_stack_set_visible_child(GTK_STACK(m_area), m_view);
    Reload();
}

void WebHost::ReloadOnSafePath() {
    WebKitWebView* view = WEBKIT_WEB_VIEW(m_view);
    m_app.Render().ApplyTo(view);
    // A load that never finished has nothing to reload: it is started again instead.
    const char* uri = webkit_web_view_get_uri(view);
    if (!uri || !*uri) return Reload();
    const std::string again = uri;
    webkit_web_view_load_uri(view, again.c_str());
}

void WebHost::Reload() {
    m_reload.ReloadStarted();
    webkit_web_view_reload(WEBKIT_WEB_VIEW(m_view));
}

void WebHost::OnProcessGone(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) noexcept {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    auto* self = static_cast<WebHost*>(data);
    // A crash may be the rendering path's fault (a page that ran out of memory says nothing
    // about it): the safe path, once. Every view the death reached takes it, not only the
    // one told first.
    if (reason == WEBKIT_WEB_PROCESS_CRASHED) {
        self->m_app.Render().FallBack();
        self->m_app.Render().ApplyTo(WEBKIT_WEB_VIEW(self->m_view));
    }
    const gs::PageCrashAction action = gs::OnPageProcessGone(self->m_crashes, g_get_monotonic_time() / 1000);
    if (action == gs::PageCrashAction::ShowMessage) {
        gtk_stack_set_visible_child(GTK_STACK(self->m_area), self->m_message);
        return;
    }
    // From the main loop: the engine is still inside its own handling of the death.
    self->m_redraw_after_load = true;
    self->m_app.Defer(self, [self]() { self->Reload(); });
}

gboolean WebHost::OnDrawMessage(GtkWidget*, cairo_t* cr, gpointer) noexcept {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    return FALSE;  // the label draws its text on top
}

std::string WebHost::RuleAddress(const char* uri) {
    // The rule sees the address exactly as the engine reports it, escapes and all, as the
    // Windows control hands it over; only the text is made narrow. Bytes that are not
    // UTF-8 were meant as CP936 already.
    std::string text = uri;
    if (g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)) return TextCodec::Cp936FromUtf8(text);
    return text;
}

void WebHost::OnUri(GObject*, GParamSpec*, gpointer data) noexcept {
    auto* self = static_cast<WebHost*>(data);
    if (!self->m_load_pending) return;  // a change within the document
    self->m_load_pending = false;
    self->m_own_load = false;
    self->LoadStarts();
}

void WebHost::LoadStarts() {
    const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(m_view));
    if (!uri || !*uri || m_port.OwnerWindow() == gs::BridgeWindow::None) return;
    m_app.OnNavigation(RuleAddress(uri));
}

void WebHost::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) noexcept {
    auto* self = static_cast<WebHost*>(data);
    // The view reports loads of the main frame only, and only real ones: pushState,
    // replaceState and a move to a fragment change its address without a load. Each load
    // that changes the address goes to the hand-over rule as it starts, and again at each
    // redirect (a reload does not). The shell's own loads already show their address here;
    // a load the page starts still shows the old one, and its own comes with the view's
    // next change of address (while a load is pending, changes within the old document do
    // not move the view's address).
    if (event == WEBKIT_LOAD_STARTED && self->m_own_load) {
        self->m_own_load = false;
        self->LoadStarts();
        return;
    }
    if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED) {
        self->m_load_pending = true;
        return;
    }
    self->m_load_pending = false;
    if (event == WEBKIT_LOAD_COMMITTED) {
        const char* uri = webkit_web_view_get_uri(view);
        self->m_top_document = uri ? RuleAddress(uri) : std::string();
        self->m_table.RegisterStandardMethods();
        if (self->on_committed) self->on_committed();
        return;
    }
    if (event != WEBKIT_LOAD_FINISHED) return;
    if (self->m_redraw_after_load) {
        // The view can keep showing nothing of the new process until its size is set again.
        self->m_redraw_after_load = false;
        gtk_widget_queue_resize(self->m_view);
        gtk_widget_queue_draw(self->m_view);
    }
    const char* uri = webkit_web_view_get_uri(view);
    const std::string url = uri ? uri : "";
    if (self->m_reload.DocumentCompleted(url)) self->Reload();
    if (self->on_loaded) self->on_loaded(url);
}

gboolean WebHost::OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                gpointer) noexcept {
    return TRUE;  // the page gets no context menu
}

void WebHost::OnTitle(GObject* view, GParamSpec*, gpointer data) noexcept {
    auto* self = static_cast<WebHost*>(data);
    const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(view));
    if (self->on_title) self->on_title(title ? title : "");
}

void WebHost::OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) noexcept {
    auto* self = static_cast<WebHost*>(data);
    JSCValue* posted = webkit_javascript_result_get_js_value(result);
    JSCValue* message = BridgeScript::Unwrap(posted, self->m_key);
    if (!message) return;
    std::optional<BridgeCall> call = BridgeScript::Parse(message);
    g_object_unref(message);
    if (!call) return;
    const std::optional<int> id = self->m_table.IdOfName(std::string_view(call->name));
    if (!id) return;
    // Who called is judged now, against the document on show now: by the time the deferred
    // call runs, another document may have taken its place.
    gs::BridgeContext context{BridgeScript::Caller(posted), self->m_top_document, self->m_frame_origins};
    // The top document's own address tells what it is better than its origin's text does.
    if (context.caller.top_document) context.caller.document = self->m_top_document;
    // The page's script has already returned; acting from the main loop keeps nested loops
    // (message boxes, the game window) out of the engine's signal emission.
    self->m_app.Defer(self, [self, id = *id, args = std::move(call->args), context = std::move(context)]() {
        gs::InvokeBridge(self->m_table, id, args, self->m_port, context);
    });
}

GtkWidget* WebHost::OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data) noexcept {
    // No window of the engine ever opens: the address goes to the player's browser, when the
    // core's gate lets it.
    auto* self = static_cast<WebHost*>(data);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (!uri) return nullptr;
    std::optional<uint64_t> gesture;
    if (webkit_navigation_action_is_user_gesture(action)) gesture = self->m_gesture;
    const std::optional<std::string> target = self->m_new_windows.Decide(RuleAddress(uri), gesture);
    if (target) self->m_app.OpenInBrowser(self->m_view, TextCodec::Utf8FromCp936(*target));
    return nullptr;
}

gboolean WebHost::OnKeyPress(GtkWidget*, GdkEventKey*, gpointer data) noexcept {
    ++static_cast<WebHost*>(data)->m_gesture;
    return FALSE;
}

// In the game window the page gets the pointer buttons as the window's filter delivers them:
// a right-button press or release as the left button's.
gboolean WebHost::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) noexcept {
    auto* self = static_cast<WebHost*>(data);
    if (event->type == GDK_BUTTON_PRESS) ++self->m_gesture;  // each press is a new gesture
    if (self->m_right_as_left) event->button = GameWindowButton(*event);
    return FALSE;
}

gboolean WebHost::OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) noexcept {
    if (static_cast<WebHost*>(data)->m_right_as_left) event->button = GameWindowButton(*event);
    return FALSE;
}

}  // namespace gsgtk
