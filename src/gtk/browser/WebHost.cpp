#include "gtk/browser/WebHost.h"

#include "core/browser/NavigationRule.h"
#include "gtk/app/ShellApp.h"
#include "gtk/app/TextCodec.h"
#include "gtk/browser/BridgeScript.h"

#include <unistd.h>

#include <climits>
#include <optional>

namespace gsgtk {
namespace {

}  // namespace

std::string WebHost::EngineUri(const std::string& utf8) {
    const size_t colon = utf8.find(':');
    const size_t slash = utf8.find_first_of("/\\");
    if (colon != std::string::npos && colon > 1 && (slash == std::string::npos || colon < slash))
        return utf8;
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
    const std::string source = BridgeScript::Source(m_app.Config().Get("version"));
    WebKitUserScript* script = webkit_user_script_new(
        source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(m_content, script);
    webkit_user_script_unref(script);
    g_signal_connect(m_content, (std::string("script-message-received::") + kBridgeHandlerName).c_str(),
                     G_CALLBACK(OnScriptMessage), this);
    webkit_user_content_manager_register_script_message_handler(m_content, kBridgeHandlerName);

    m_view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_app.WebContext(),
                                     "user-content-manager", m_content, nullptr));
    g_object_ref_sink(m_view);
    g_signal_connect(m_view, "notify::uri", G_CALLBACK(OnUri), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(m_view, "context-menu", G_CALLBACK(OnContextMenu), this);
    g_signal_connect(m_view, "notify::title", G_CALLBACK(OnTitle), this);
    g_signal_connect(m_view, "button-press-event", G_CALLBACK(OnButtonPress), this);
    g_signal_connect(m_view, "button-release-event", G_CALLBACK(OnButtonRelease), this);
}

WebHost::~WebHost() {
    m_app.CancelDeferred(this);
    g_signal_handlers_disconnect_by_data(m_view, this);
    g_signal_handlers_disconnect_by_data(m_content, this);
    if (GtkWidget* parent = gtk_widget_get_parent(m_view))
        gtk_container_remove(GTK_CONTAINER(parent), m_view);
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
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(m_view), uri.c_str());
}

void WebHost::Refresh() {
    // A reload is not a new document: its completion does not ask for another reload.
    m_reload_pending = true;
    webkit_web_view_reload(WEBKIT_WEB_VIEW(m_view));
}

std::string WebHost::RuleAddress(const char* uri) {
    // The rule sees the address exactly as the engine reports it, escapes and all, as the
    // Windows control hands it over; only the text is made narrow. Bytes that are not
    // UTF-8 were meant as CP936 already.
    std::string text = uri;
    if (g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr))
        return TextCodec::Cp936FromUtf8(text);
    return text;
}

void WebHost::OnUri(GObject* view, GParamSpec*, gpointer data) noexcept {
    // The view's address changes only for the main frame (a new load, a redirect or a move
    // within the document), so frames never reach the hand-over rule.
    auto* self = static_cast<WebHost*>(data);
    const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view));
    if (!uri || !*uri || self->m_port.OwnerWindow() == gs::BridgeWindow::None) return;
    self->m_app.OnNavigation(RuleAddress(uri));
}

void WebHost::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) noexcept {
    auto* self = static_cast<WebHost*>(data);
    if (event == WEBKIT_LOAD_COMMITTED) {
        self->m_table.RegisterStandardMethods();
        return;
    }
    if (event != WEBKIT_LOAD_FINISHED) return;
    const char* uri = webkit_web_view_get_uri(view);
    const std::string url = uri ? uri : "";
    if (self->m_reload_pending) {
        self->m_reload_pending = false;  // the completion of our own reload
    } else if (self->m_first_url.empty()) {
        self->m_first_url = url.empty() ? "about:blank" : url;
    } else {
        self->m_reload_pending = true;
        webkit_web_view_reload(view);
    }
    if (self->on_loaded) self->on_loaded(url);
}

gboolean WebHost::OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                WebKitHitTestResult*, gpointer) noexcept {
    return TRUE;  // the page gets no context menu
}

void WebHost::OnTitle(GObject* view, GParamSpec*, gpointer data) noexcept {
    auto* self = static_cast<WebHost*>(data);
    const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(view));
    if (self->on_title) self->on_title(title ? title : "");
}

void WebHost::OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                              gpointer data) noexcept {
    auto* self = static_cast<WebHost*>(data);
    std::optional<BridgeCall> call =
        BridgeScript::Parse(webkit_javascript_result_get_js_value(result));
    if (!call) return;
    const std::optional<int> id = self->m_table.IdOfName(std::string_view(call->name));
    if (!id) return;
    // The page's script has already returned; acting from the main loop keeps nested loops
    // (message boxes, the game window) out of the engine's signal emission.
    self->m_app.Defer(self, [self, id = *id, args = std::move(call->args)]() {
        gs::InvokeBridge(self->m_table, id, args, self->m_port);
    });
}

// A right-button press or release reaches the page as the left button's.
gboolean WebHost::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) noexcept {
    if (event->button == 3 && static_cast<WebHost*>(data)->m_right_as_left) event->button = 1;
    return FALSE;
}

gboolean WebHost::OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) noexcept {
    if (event->button == 3 && static_cast<WebHost*>(data)->m_right_as_left) event->button = 1;
    return FALSE;
}

}  // namespace gsgtk
