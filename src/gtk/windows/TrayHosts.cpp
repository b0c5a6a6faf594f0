/*
 * Tracks in the background what the desktop offers a tray icon. Start asks for the session bus;
 * OnBus then subscribes to the watcher's signals and watches its bus name. Each appearance of the
 * watcher, and each host-unregistered signal, sends an IsStatusNotifierHostRegistered property
 * query. SetHost turns changes in "watcher and host both present" into on_lost or on_back, and
 * Settle fires on_settled once: after the first answer, a vanished watcher or a missing bus. Every
 * callback gets a raw `this`, and m_cancel, cancelled in the destructor, stops late replies from
 * reading a destroyed object.
 */
#include "gtk/windows/TrayHosts.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <X11/Xlib.h>

#include <string>

namespace gsgtk {
namespace {

// Serves as the bus name, the signal sender, the signal interface and the property interface.
constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
// Timeout in milliseconds for the property query.
constexpr int kCallTimeoutMs = 5000;

}  // namespace

// The selection name is per screen, so screen 0 gives "_NET_SYSTEM_TRAY_S0". A non-X11 display
// returns false before any Xlib call.
bool XEmbedTrayPresent() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x));
    return XGetSelectionOwner(x, XInternAtom(x, selection.c_str(), False)) != None;
}

// Cancelling first makes pending bus and property calls finish as cancelled, so their callbacks
// return before touching this object; m_cancel is created with the object and so is never null
// here.
TrayHosts::~TrayHosts() {
    g_cancellable_cancel(m_cancel);
    g_object_unref(m_cancel);
    if (m_watch) g_bus_unwatch_name(m_watch);
    if (m_signals) g_dbus_connection_signal_unsubscribe(m_bus, m_signals);
    if (m_bus) g_object_unref(m_bus);
}

// Does nothing once a bus is held or after the cancellable was cancelled.
void TrayHosts::Start() {
    if (m_bus || g_cancellable_is_cancelled(m_cancel)) return;
    g_bus_get(G_BUS_TYPE_SESSION, m_cancel, OnBus, this);
}

// The watcher fields come from cached state so nothing waits on the bus, while the X tray is
// queried anew on each call.
gs::TrayHosts TrayHosts::Now() const {
    gs::TrayHosts hosts;
    hosts.watcher = m_watcher;
    hosts.watcher_has_host = m_has_host;
    hosts.xembed = XEmbedTrayPresent();
    return hosts;
}

// The cancelled check comes before `data` is used, since cancellation means the object may be
// freed. On success m_bus takes the reference from g_bus_get_finish, and the destructor releases
// it.
void TrayHosts::OnBus(GObject*, GAsyncResult* result, gpointer data) noexcept {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_finish(result, &error);
    const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (error) g_error_free(error);
    if (cancelled) {
        if (bus) g_object_unref(bus);
        return;  // we are gone
    }
    auto* self = static_cast<TrayHosts*>(data);
    if (!bus) {  // no session bus: only an X tray can serve
        self->Settle();
        return;
    }
    self->m_bus = bus;
    // The process outlives neither its window nor its bus: a lost bus must not end it.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    // A null member subscribes to every signal on that interface and path from the watcher;
    // OnSignal picks out the two it uses.
    self->m_signals = g_dbus_connection_signal_subscribe(bus, kWatcherName, kWatcherName, nullptr, kWatcherPath,
                                                         nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnSignal, self, nullptr);
    // GIO calls OnVanished right away when the name has no owner, which is how a desktop without a
    // watcher still settles.
    self->m_watch = g_bus_watch_name_on_connection(bus, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE, OnAppeared,
                                                   OnVanished, self, nullptr);
}

// m_watcher is set before the query because the answer is only counted while it is true.
void TrayHosts::OnAppeared(GDBusConnection*, const char*, const char*, gpointer data) noexcept {
    auto* self = static_cast<TrayHosts*>(data);
    self->m_watcher = true;
    self->AskHost();
}

void TrayHosts::OnVanished(GDBusConnection*, const char*, gpointer data) noexcept {
    auto* self = static_cast<TrayHosts*>(data);
    // Read before clearing, so on_lost fires only if watcher and host were both present.
    const bool had = self->m_watcher && self->m_has_host;
    self->m_watcher = false;
    self->m_has_host = false;
    if (had && self->on_lost) self->on_lost();
    self->Settle();
}

void TrayHosts::OnSignal(GDBusConnection*, const char*, const char*, const char*, const char* signal, GVariant*,
                         gpointer data) noexcept {
    auto* self = static_cast<TrayHosts*>(data);
    // A registered host is taken as given, without a query.
    if (g_strcmp0(signal, "StatusNotifierHostRegistered") == 0) self->SetHost(true);
    // Another host may still be there: ask rather than assume.
    else if (g_strcmp0(signal, "StatusNotifierHostUnregistered") == 0) self->AskHost();
}

// NO_AUTO_START keeps the call from starting a watcher through bus activation; the reply must have
// type "(v)".
void TrayHosts::AskHost() {
    g_dbus_connection_call(m_bus, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, m_cancel, OnHostAnswer, this);
}

void TrayHosts::OnHostAnswer(GObject* bus, GAsyncResult* result, gpointer data) noexcept {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (error) g_error_free(error);
    // Any other failure, such as a timeout, leaves reply null and counts as no host, yet still
    // settles.
    if (cancelled) return;
    auto* self = static_cast<TrayHosts*>(data);
    bool has_host = false;
    if (reply) {
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        // Anything but a boolean true counts as no host.
        has_host = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
        g_variant_unref(value);
        g_variant_unref(reply);
    }
    // If the watcher vanished while the query ran, the answer is ignored as no host.
    self->SetHost(self->m_watcher && has_host);
    self->Settle();
}

void TrayHosts::Settle() {
    // One-shot: later calls return here.
    if (m_settled) return;
    m_settled = true;
    if (on_settled) on_settled();
}

// For example, with m_watcher true and the old host false, SetHost(true) calls on_back, which also
// happens the first time both appear.
void TrayHosts::SetHost(bool has_host) {
    const bool had = m_watcher && m_has_host;
    m_has_host = has_host;
    const bool now = m_watcher && m_has_host;
    if (had && !now && on_lost) on_lost();
    if (!had && now && on_back) on_back();
}

}  // namespace gsgtk
