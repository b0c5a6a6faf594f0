// Preloaded into a program by the game-phase bench (--trace-views): every web view that is
// given an address writes, on the UI thread's monotonic clock in ms, the moments of its
// loads, its load events and its draws (start and end) to the file named by GS_VIEW_TRACE.
// The same for the shell and for the bare window, so a round's time can be split into what
// the engine waited for on the UI thread and what it did elsewhere.
//
//     <ms> <view> load <uri> | started | committed | finished | draw | drawn
#include <dlfcn.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

namespace {

FILE* g_out = nullptr;

void Note(const void* view, const char* what, const char* detail = nullptr) {
    if (!g_out) return;
    fprintf(g_out, "%.3f %p %s%s%s\n", g_get_monotonic_time() / 1000.0, view, what, detail ? " " : "",
            detail ? detail : "");
    fflush(g_out);
}

void OnLoad(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    static const char* const kNames[] = {"started", "redirected", "committed", "finished"};
    Note(view, kNames[event]);
}

gboolean OnDraw(GtkWidget* view, cairo_t*, gpointer) {
    Note(view, "draw");
    return FALSE;
}

gboolean OnDrawn(GtkWidget* view, cairo_t*, gpointer) {
    Note(view, "drawn");
    return FALSE;
}

__attribute__((constructor)) void Open() {
    if (const char* path = getenv("GS_VIEW_TRACE")) g_out = fopen(path, "a");
    // The engine's own processes are not traced.
    unsetenv("LD_PRELOAD");
    unsetenv("GS_VIEW_TRACE");
}

}  // namespace

extern "C" void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
    using LoadUri = void (*)(WebKitWebView*, const gchar*);
    static const auto real = reinterpret_cast<LoadUri>(dlsym(RTLD_NEXT, "webkit_web_view_load_uri"));
    if (!g_object_get_data(G_OBJECT(view), "gs-view-trace")) {
        g_object_set_data(G_OBJECT(view), "gs-view-trace", GINT_TO_POINTER(1));
        g_signal_connect(view, "load-changed", G_CALLBACK(OnLoad), nullptr);
        // Before and after the engine's own drawing: the time between is the engine's.
        g_signal_connect(view, "draw", G_CALLBACK(OnDraw), nullptr);
        g_signal_connect_after(view, "draw", G_CALLBACK(OnDrawn), nullptr);
    }
    Note(view, "load", uri);
    real(view, uri);
}
