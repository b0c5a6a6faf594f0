/*
 * Exports a StatusNotifierItem object and a menu on a given session-bus connection, takes a
 * per-process bus name and, once the name is held, asks the watcher to register it. Add sets up
 * the object, menu, pixmaps and name; the name callbacks start the registration call, whose
 * cancellable m_pending lets Remove stop it. A lost name or a failed call is reported through
 * on_failed. Hosts' property reads and method calls are answered from the stored tip and pixmaps.
 */
#include "gtk/windows/StatusNotifierItem.h"

#include <unistd.h>

#include <vector>

namespace gsgtk {
namespace {

constexpr char kItemPath[] = "/StatusNotifierItem";
// The Menu property hands out this path, so the menu must be exported here.
constexpr char kMenuPath[] = "/MenuBar";
// The watcher's well-known name doubles as its interface name in the RegisterStatusNotifierItem
// call.
constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kInterface[] = "org.kde.StatusNotifierItem";
constexpr int kCallTimeoutMs = 5000;

// GDBus checks incoming calls and property reads against this description, so its property names
// must match those OnGetProperty answers.
constexpr char kIntrospection[] = R"xml(<node>
 <interface name="org.kde.StatusNotifierItem">
  <method name="ContextMenu"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  <method name="Activate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
  <method name="Scroll"><arg type="i" direction="in"/><arg type="s" direction="in"/></method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg type="s"/></signal>
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
 </interface>
</node>)xml";

GDBusInterfaceInfo* InterfaceInfo() {
    // Parsed once on first use and kept for the life of the process; a parse failure yields null
    // every time, and Add then returns false.
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    return node ? g_dbus_node_info_lookup_interface(node, kInterface) : nullptr;
}

// The picture as the item's pixmap list: ARGB32 in network byte order.
GVariant* Pixmaps(GdkPixbuf* image) {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
    // Only 8-bit RGB pixbufs are converted; any other gives an empty list, and IconName then falls
    // back to a stock name.
    if (image && gdk_pixbuf_get_colorspace(image) == GDK_COLORSPACE_RGB && gdk_pixbuf_get_bits_per_sample(image) == 8) {
        const int w = gdk_pixbuf_get_width(image), h = gdk_pixbuf_get_height(image);
        const int channels = gdk_pixbuf_get_n_channels(image);
        const int stride = gdk_pixbuf_get_rowstride(image);
        // A pixbuf that claims alpha but has fewer than four channels is treated as opaque.
        const bool alpha = gdk_pixbuf_get_has_alpha(image) && channels >= 4;
        const guchar* pixels = gdk_pixbuf_read_pixels(image);
        std::vector<guchar> argb;
        argb.reserve(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Rows are reached by rowstride, which may exceed width times channels: a 10-pixel
                // RGB row holds 30 bytes but may be padded to 32.
                const guchar* p = pixels + static_cast<size_t>(y) * stride + x * channels;
                // Each pixel is stored as A, R, G, B: an RGBA pixel (10, 20, 30, 200) becomes 200,
                // 10, 20, 30.
                argb.push_back(alpha ? p[3] : 0xFF);
                argb.push_back(p[0]);
                argb.push_back(p[1]);
                argb.push_back(p[2]);
            }
        // The bytes are copied into the variant, so the local vector may go when the block ends.
        GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
        g_variant_builder_add(&list, "(ii@ay)", w, h, bytes);
    }
    // Sunk so the item holds its own reference to the list, released in Remove.
    return g_variant_ref_sink(g_variant_builder_end(&list));
}

}  // namespace

bool StatusNotifierItem::Add(GDBusConnection* bus, GdkPixbuf* image, const std::string& utf8_tip) {
    // A second Add keeps the first item and reports success.
    if (m_registration) return true;
    GDBusInterfaceInfo* info = InterfaceInfo();
    if (!bus || !info) return false;
    // No property setter, so every property is read-only to hosts.
    static const GDBusInterfaceVTable vtable = {OnMethod, OnGetProperty, nullptr, {}};
    m_registration = g_dbus_connection_register_object(bus, kItemPath, info, &vtable, this, nullptr, nullptr);
    if (!m_registration) return false;
    m_bus = G_DBUS_CONNECTION(g_object_ref(bus));
    // on_menu_command is read at each command, so it may be set or changed after Add.
    m_menu.on_command = [this](gs::TrayCommand command) {
        if (on_menu_command) on_menu_command(command);
    };
    m_menu.Export(bus, kMenuPath);
    m_pixmaps = Pixmaps(image);
    m_tip = utf8_tip;
    // One name per process and icon, as hosts expect; the watcher sees it go when we leave.
    static unsigned serial = 0;
    // Process 4321 adding its first icon takes org.kde.StatusNotifierItem-4321-1.
    m_bus_name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    // Owning is asynchronous; OnNameAcquired or OnNameLost runs later on the main context.
    m_name = g_bus_own_name_on_connection(bus, m_bus_name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, OnNameAcquired,
                                          OnNameLost, this, nullptr);
    return true;
}

void StatusNotifierItem::Remove() {
    // Cancelling before anything else is torn down makes a late registration reply return early in
    // OnRegistered instead of touching this object.
    if (m_pending) {
        g_cancellable_cancel(m_pending);
        g_object_unref(m_pending);
        m_pending = nullptr;
    }
    if (m_name) g_bus_unown_name(m_name);
    m_name = 0;
    m_name_held = false;
    m_menu.Unexport();
    if (m_registration) g_dbus_connection_unregister_object(m_bus, m_registration);
    m_registration = 0;
    if (m_bus) {
        // The release must reach the bus even when the process ends right after.
        g_dbus_connection_flush_sync(m_bus, nullptr, nullptr);
        g_object_unref(m_bus);
    }
    m_bus = nullptr;
    if (m_pixmaps) g_variant_unref(m_pixmaps);
    m_pixmaps = nullptr;
}

void StatusNotifierItem::OnNameAcquired(GDBusConnection* bus, const char* name, gpointer data) noexcept {
    auto* self = static_cast<StatusNotifierItem*>(data);
    self->m_name_held = true;
    // A registration already under way is not repeated if the name is acquired again.
    if (self->m_pending) return;
    self->m_pending = g_cancellable_new();
    // With NO_AUTO_START and no watcher running, the call fails instead of launching one, and the
    // failure reaches on_failed.
    g_dbus_connection_call(bus, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", name), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs,
                           self->m_pending, OnRegistered, self);
}

void StatusNotifierItem::OnNameLost(GDBusConnection*, const char*, gpointer data) noexcept {
    // A loss with the object no longer registered is not reported.
    auto* self = static_cast<StatusNotifierItem*>(data);
    // Never held (or taken away): no host can reach the item.
    if (self->m_registration) self->Failed();
}

void StatusNotifierItem::OnRegistered(GObject* bus, GAsyncResult* result, gpointer data) noexcept {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    if (reply) g_variant_unref(reply);
    const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (error) g_error_free(error);
    if (cancelled) return;  // removed meanwhile: `data` may be gone
    auto* self = static_cast<StatusNotifierItem*>(data);
    // The call is over, so the cancellable is dropped and a later acquisition of the name may
    // register again.
    g_clear_object(&self->m_pending);
    if (!reply) self->Failed();
}

void StatusNotifierItem::Failed() {
    if (on_failed) on_failed();
}

void StatusNotifierItem::OnMethod(GDBusConnection*, const char*, const char*, const char*, const char* method,
                                  GVariant*, GDBusMethodInvocation* invocation, gpointer data) noexcept {
    auto* self = static_cast<StatusNotifierItem*>(data);
    // GDBus has checked the method and its signature against the interface already. The
    // host's menu comes from the Menu object, so ContextMenu, SecondaryActivate and Scroll
    // have nothing to do.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // The call is answered first, so the host gets its reply whatever on_activate then does.
    if (g_strcmp0(method, "Activate") == 0 && self->on_activate) self->on_activate();
}

GVariant* StatusNotifierItem::OnGetProperty(GDBusConnection*, const char*, const char*, const char*,
                                            const char* property, GError** error, gpointer data) noexcept {
    auto* self = static_cast<StatusNotifierItem*>(data);
    const std::string name = property;
    if (name == "Category") return g_variant_new_string("ApplicationStatus");
    if (name == "Id") return g_variant_new_string("gameshell");
    if (name == "Title") return g_variant_new_string(self->m_tip.c_str());
    if (name == "Status") return g_variant_new_string("Active");
    if (name == "WindowId") return g_variant_new_int32(0);
    if (name == "IconName")
        return g_variant_new_string(g_variant_n_children(self->m_pixmaps) ? "" : "application-x-executable");
    // A new reference for GDBus to consume; the stored list stays owned by the item.
    if (name == "IconPixmap") return g_variant_ref(self->m_pixmaps);
    // The tip goes in the tooltip's title field, with no icon name, no pixmap and an empty body.
    if (name == "ToolTip")
        return g_variant_new("(s@a(iiay)ss)", "", g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                             self->m_tip.c_str(), "");
    if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    if (name == "Menu") return g_variant_new_object_path(kMenuPath);
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no property %s", property);
    return nullptr;
}

}  // namespace gsgtk
