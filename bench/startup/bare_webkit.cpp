// The baseline of the start-up benchmark: a bare GTK window with one WebKitWebView that
// loads the given address and shows the page's title as the window's title, as the shell's
// login window does. Nothing else: no skin, no configuration, no bridge. Also the baseline of
// the rendering bench, at a given size, and of the game-phase bench: with --open-views, the
// page may post an address to the "open" message handler, and a second window opens on it
// with a view related to the first (one web process for both; the window shows once its
// page has committed), as the shell's game window opens on show_game.
//
//     bench_bare_webkit URL [WIDTHxHEIGHT] [--open-views WIDTHxHEIGHT]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

namespace {

struct Opener {
    WebKitWebView* first = nullptr;
    int width = 0, height = 0;
};

void OnTitle(GObject* view, GParamSpec*, gpointer window) {
    const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(view));
    gtk_window_set_title(GTK_WINDOW(window), title ? title : "");
}

GtkWidget* NewWindow(GtkWidget* view, int width, int height) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "notify::title", G_CALLBACK(OnTitle), window);
    return window;
}

void ShowOnCommit(WebKitWebView*, WebKitLoadEvent event, gpointer window) {
    if (event == WEBKIT_LOAD_COMMITTED) gtk_widget_show(GTK_WIDGET(window));
}

gboolean ShowOnFailure(WebKitWebView*, WebKitLoadEvent, char*, GError*, gpointer window) {
    gtk_widget_show(GTK_WIDGET(window));
    return FALSE;
}

void OnOpen(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* opener = static_cast<Opener*>(data);
    char* uri = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    GtkWidget* view = webkit_web_view_new_with_related_view(opener->first);
    GtkWidget* window = NewWindow(view, opener->width, opener->height);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
    // The window is shown once the page has committed. A new view drawn for the first time
    // while its page's load is starting can hold this thread in the engine's 500 ms wait for
    // the web process, and the page's response waits with it until then: 14 of 55 rounds on
    // a loaded 2-core machine (up to half in some runs) took ~560 ms instead of ~60.
    gtk_widget_show(view);
    g_signal_connect(view, "load-changed", G_CALLBACK(ShowOnCommit), window);
    g_signal_connect(view, "load-failed", G_CALLBACK(ShowOnFailure), window);
    g_free(uri);
}

bool ReadSize(const char* text, int* width, int* height) { return sscanf(text, "%dx%d", width, height) == 2; }

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc < 2) return 2;
    int width = 600, height = 420;
    Opener opener;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--open-views") == 0) {
            if (++i >= argc || !ReadSize(argv[i], &opener.width, &opener.height)) return 2;
        } else if (!ReadSize(argv[i], &width, &height)) {
            return 2;
        }
    }
    GtkWidget* view;
    if (opener.width > 0) {
        WebKitUserContentManager* content = webkit_user_content_manager_new();
        g_signal_connect(content, "script-message-received::open", G_CALLBACK(OnOpen), &opener);
        webkit_user_content_manager_register_script_message_handler(content, "open");
        view = webkit_web_view_new_with_user_content_manager(content);
        g_object_unref(content);
        opener.first = WEBKIT_WEB_VIEW(view);
    } else {
        view = webkit_web_view_new();
    }
    GtkWidget* window = NewWindow(view, width, height);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
