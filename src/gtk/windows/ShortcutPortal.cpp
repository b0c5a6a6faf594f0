#include "gtk/windows/ShortcutPortal.h"

namespace gsgtk {
namespace {

constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kShortcuts[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr char kRegistry[] = "org.freedesktop.host.portal.Registry";
constexpr char kAppId[] = "gameshell";  // the name of our desktop entry
constexpr char kShortcutId[] = "toggle-game-window";
constexpr int kCallTimeoutMs = 10000;
// How long one step may wait for its answer. Binding may ask the player first, so this is
// generous; start-up never waits for it either way.
constexpr guint kAnswerSeconds = 120;

// Our one shortcut as the portal takes it: a(sa{sv}).
GVariant* ShortcutList() {
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "description", g_variant_new_string("Hide or show the game window"));
    g_variant_builder_add(&properties, "{sv}", "preferred_trigger", g_variant_new_string("F4"));
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(sa{sv})"));
    g_variant_builder_add(&list, "(sa{sv})", kShortcutId, &properties);
    return g_variant_builder_end(&list);
}

GVariant* Options(const std::string& token, const char* session_token = nullptr) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&b, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    if (session_token) {
        g_variant_builder_add(&b, "{sv}", "session_handle_token", g_variant_new_string(session_token));
        // KDE Plasma 5.27 binds only the shortcuts a session is created with (its
        // BindShortcuts binds nothing and opens the shortcut settings instead); other portals
        // ignore the option and bind through BindShortcuts.
        g_variant_builder_add(&b, "{sv}", "shortcuts", ShortcutList());
    }
    return g_variant_builder_end(&b);
}

bool HasShortcut(GVariant* results) {
    GVariant* list = results ? g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})")) : nullptr;
    if (!list) return false;
    bool found = false;
    GVariantIter iter;
    const char* id = nullptr;
    g_variant_iter_init(&iter, list);
    while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, nullptr))
        if (g_strcmp0(id, kShortcutId) == 0) found = true;
    g_variant_unref(list);
    return found;
}

}  // namespace

ShortcutPortal::~ShortcutPortal() {
    StopWaiting();
    if (m_cancel) {
        g_cancellable_cancel(m_cancel);
        g_object_unref(m_cancel);
    }
    if (m_activated) g_dbus_connection_signal_unsubscribe(m_bus, m_activated);
    if (m_bus && !m_session.empty()) {
        g_dbus_connection_call(m_bus, kPortalName, m_session.c_str(), "org.freedesktop.portal.Session", "Close",
                               nullptr, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
        g_dbus_connection_flush_sync(m_bus, nullptr, nullptr);
    }
    if (m_bus) {
        g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
        g_object_unref(m_bus);
    }
}

void ShortcutPortal::Start(std::function<void()> on_activated) {
    if (m_step != Step::Idle) return;
    m_on_activated = std::move(on_activated);
    m_cancel = g_cancellable_new();
    m_step = Step::Connecting;
    // A connection of our own: the registry must be its first word to the portal, and the
    // toolkit may have spoken to the portal on the shared one already.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!address) return Fail();
    g_dbus_connection_new_for_address(address,
                                      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                      nullptr, m_cancel, OnBus, this);
    g_free(address);
}

void ShortcutPortal::OnBus(GObject*, GAsyncResult* result, gpointer data) noexcept {
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_finish(result, &error);
    const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (error) g_error_free(error);
    if (cancelled) return;
    auto* self = static_cast<ShortcutPortal*>(data);
    if (!bus) return self->Fail();
    self->m_bus = bus;
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    // Newer portals want to know who we are before anything else; older ones have no
    // registry, and either answer lets us go on.
    self->m_step = Step::Registering;
    g_dbus_connection_call(bus, kPortalName, kPortalPath, kRegistry, "Register",
                           g_variant_new("(s@a{sv})", kAppId, g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, self->m_cancel, OnRegistered, self);
}

void ShortcutPortal::OnRegistered(GObject* bus, GAsyncResult* result, gpointer data) noexcept {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    if (reply) g_variant_unref(reply);
    const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    const bool no_portal = error && (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                                     g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER));
    const bool timed_out = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
    if (error) g_error_free(error);
    if (cancelled) return;
    auto* self = static_cast<ShortcutPortal*>(data);
    if (no_portal || timed_out) return self->Fail();
    self->CreateSession();
}

std::string ShortcutPortal::NextToken() { return "gameshell" + std::to_string(++m_tokens); }

void ShortcutPortal::CreateSession() {
    m_step = Step::Creating;
    const std::string token = NextToken();
    Request("CreateSession", g_variant_new("(@a{sv})", Options(token, "gameshell_session")), token);
}

void ShortcutPortal::Request(const char* method, GVariant* parameters, const std::string& token) {
    StopWaiting();
    // The answer comes on an object named after our bus name and the token; listen before
    // asking, so a quick answer is not missed.
    std::string sender = g_dbus_connection_get_unique_name(m_bus) + 1;
    for (char& c : sender)
        if (c == '.') c = '_';
    m_request_path = std::string(kPortalPath) + "/request/" + sender + "/" + token;
    m_response = g_dbus_connection_signal_subscribe(m_bus, kPortalName, "org.freedesktop.portal.Request", "Response",
                                                    m_request_path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                    OnResponse, this, nullptr);
    m_timeout = g_timeout_add_seconds(kAnswerSeconds, OnTimeout, this);
    g_dbus_connection_call(m_bus, kPortalName, kPortalPath, kShortcuts, method, parameters, G_VARIANT_TYPE("(o)"),
                           G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, m_cancel, OnRequestMade, this);
}

void ShortcutPortal::OnRequestMade(GObject* bus, GAsyncResult* result, gpointer data) noexcept {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (error) g_error_free(error);
    if (cancelled) return;
    auto* self = static_cast<ShortcutPortal*>(data);
    if (!reply) return self->Fail();
    if (self->m_step == Step::Failed || !self->m_response) return g_variant_unref(reply);
    const char* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    if (self->m_request_path != path) {
        // An older portal named the request itself.
        g_dbus_connection_signal_unsubscribe(self->m_bus, self->m_response);
        self->m_request_path = path;
        self->m_response =
            g_dbus_connection_signal_subscribe(self->m_bus, kPortalName, "org.freedesktop.portal.Request", "Response",
                                               path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, self, nullptr);
    }
    g_variant_unref(reply);
}

void ShortcutPortal::OnResponse(GDBusConnection*, const char*, const char*, const char*, const char*,
                                GVariant* parameters, gpointer data) noexcept {
    auto* self = static_cast<ShortcutPortal*>(data);
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return self->Fail();
    guint32 response = 2;
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &response, &results);
    self->StopWaiting();
    self->Answered(response, results);
    g_variant_unref(results);
}

void ShortcutPortal::Answered(guint32 response, GVariant* results) {
    if (response != 0) return Fail();  // refused or cancelled by the player
    switch (m_step) {
    case Step::Creating: {
        // The handle comes as text from some portals and as a path from others.
        GVariant* handle = g_variant_lookup_value(results, "session_handle", nullptr);
        if (handle && (g_variant_is_of_type(handle, G_VARIANT_TYPE_STRING) ||
                       g_variant_is_of_type(handle, G_VARIANT_TYPE_OBJECT_PATH)))
            m_session = g_variant_get_string(handle, nullptr);
        if (handle) g_variant_unref(handle);
        if (m_session.empty() || !g_variant_is_object_path(m_session.c_str())) {
            m_session.clear();
            return Fail();
        }
        // The session is the first argument, a path, which a match on arg0 never sees:
        // the handler compares it.
        m_activated = g_dbus_connection_signal_subscribe(m_bus, kPortalName, kShortcuts, "Activated", kPortalPath,
                                                         nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnActivated, this, nullptr);
        m_step = Step::Listing;
        const std::string token = NextToken();
        Request("ListShortcuts", g_variant_new("(o@a{sv})", m_session.c_str(), Options(token)), token);
        break;
    }
    case Step::Listing: {
        if (HasShortcut(results)) {
            m_step = Step::Bound;
            break;
        }
        m_step = Step::Binding;
        const std::string token = NextToken();
        Request("BindShortcuts",
                g_variant_new("(o@a(sa{sv})s@a{sv})", m_session.c_str(), ShortcutList(), "", Options(token)), token);
        break;
    }
    case Step::Binding: m_step = HasShortcut(results) ? Step::Bound : Step::Failed; break;
    default: break;
    }
}

void ShortcutPortal::OnActivated(GDBusConnection*, const char*, const char*, const char*, const char*,
                                 GVariant* parameters, gpointer data) noexcept {
    auto* self = static_cast<ShortcutPortal*>(data);
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})"))) return;
    const char* session = nullptr;
    const char* id = nullptr;
    g_variant_get(parameters, "(&o&sta{sv})", &session, &id, nullptr, nullptr);
    if (self->m_session == session && g_strcmp0(id, kShortcutId) == 0 && self->m_on_activated) self->m_on_activated();
}

gboolean ShortcutPortal::OnTimeout(gpointer data) noexcept {
    auto* self = static_cast<ShortcutPortal*>(data);
    self->m_timeout = 0;
    self->Fail();
    return G_SOURCE_REMOVE;
}

void ShortcutPortal::StopWaiting() {
    if (m_response) g_dbus_connection_signal_unsubscribe(m_bus, m_response);
    m_response = 0;
    if (m_timeout) g_source_remove(m_timeout);
    m_timeout = 0;
}

void ShortcutPortal::Fail() {
    StopWaiting();
    if (m_cancel) g_cancellable_cancel(m_cancel);
    // A shortcut the portal bound before it went quiet still works; anything else is left
    // to F4 in our own windows.
    if (m_step != Step::Bound) m_step = Step::Failed;
}

}  // namespace gsgtk
