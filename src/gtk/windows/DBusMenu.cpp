/*
 * Serves the tray menu over D-Bus with the dbusmenu interface: a root id whose children are core's
 * tray items. Every answer is built on request from core's tray tables, with labels converted from
 * CP936. Export registers the object once and holds a reference on the connection until Unexport.
 * OnMethod passes each call to Method, which answers layout, property and about-to-show queries.
 * For Event and EventGroup, Method sends its reply first and only then runs the commands of the
 * clicked entries through on_command. Ids core does not know get an invalid-arguments error.
 */
#include "gtk/windows/DBusMenu.h"

#include "core/windows/TrayChoice.h"
#include "core/windows/TrayMenu.h"
#include "gtk/app/TextCodec.h"

#include <algorithm>
#include <string>
#include <vector>

namespace gsgtk {
namespace {

// Must match the interface name in kIntrospection, since InterfaceInfo looks the interface up by
// this name.
constexpr char kInterface[] = "com.canonical.dbusmenu";

// GDBus checks each incoming call's method and argument signature against this description before
// OnMethod sees it.
constexpr char kIntrospection[] = R"xml(<node>
 <interface name="com.canonical.dbusmenu">
  <method name="GetLayout">
   <arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="as" direction="in"/>
   <arg type="u" direction="out"/><arg type="(ia{sv}av)" direction="out"/>
  </method>
  <method name="GetGroupProperties">
   <arg type="ai" direction="in"/><arg type="as" direction="in"/>
   <arg type="a(ia{sv})" direction="out"/>
  </method>
  <method name="GetProperty">
   <arg type="i" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/>
  </method>
  <method name="Event">
   <arg type="i" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="in"/>
   <arg type="u" direction="in"/>
  </method>
  <method name="EventGroup">
   <arg type="a(isvu)" direction="in"/><arg type="ai" direction="out"/>
  </method>
  <method name="AboutToShow">
   <arg type="i" direction="in"/><arg type="b" direction="out"/>
  </method>
  <method name="AboutToShowGroup">
   <arg type="ai" direction="in"/><arg type="ai" direction="out"/><arg type="ai" direction="out"/>
  </method>
  <signal name="ItemsPropertiesUpdated">
   <arg type="a(ia{sv})"/><arg type="a(ias)"/>
  </signal>
  <signal name="LayoutUpdated"><arg type="u"/><arg type="i"/></signal>
  <signal name="ItemActivationRequested"><arg type="i"/><arg type="u"/></signal>
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
 </interface>
</node>)xml";

GDBusInterfaceInfo* InterfaceInfo() {
    // Parsed once and kept for the whole process; if parsing fails, InterfaceInfo returns null and
    // Export fails.
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    return node ? g_dbus_node_info_lookup_interface(node, kInterface) : nullptr;
}

// The root, or any id that core maps to a tray item.
bool Known(int32_t id) { return id == gs::kTrayMenuRootId || gs::TrayMenuItemForId(id); }

bool Wanted(GVariant* names, const char* name) {
    // A null or empty list of names means every property is wanted.
    if (!names || g_variant_n_children(names) == 0) return true;
    GVariantIter iter;
    const char* n = nullptr;
    g_variant_iter_init(&iter, names);
    while (g_variant_iter_next(&iter, "&s", &n))
        if (g_strcmp0(n, name) == 0) return true;
    return false;
}

// The properties of one id (known), filtered by the asked names (all when none are asked).
GVariant* Properties(int32_t id, GVariant* names) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
    // The root reports only that its children are shown as a submenu. An item reports its label,
    // enabled and visible, where visible is always true. Any other id gives an empty dictionary.
    if (id == gs::kTrayMenuRootId) {
        if (Wanted(names, "children-display"))
            g_variant_builder_add(&b, "{sv}", "children-display", g_variant_new_string("submenu"));
    } else if (const gs::TrayMenuItem* item = gs::TrayMenuItemForId(id)) {
        if (Wanted(names, "label")) {
            const std::string label = TextCodec::Utf8FromCp936(item->text);
            g_variant_builder_add(&b, "{sv}", "label", g_variant_new_string(label.c_str()));
        }
        if (Wanted(names, "enabled"))
            g_variant_builder_add(&b, "{sv}", "enabled", g_variant_new_boolean(item->enabled));
        if (Wanted(names, "visible")) g_variant_builder_add(&b, "{sv}", "visible", g_variant_new_boolean(TRUE));
    }
    return g_variant_builder_end(&b);
}

// Only the root has children, numbered 1 to kTrayMenuCount. Any depth other than zero, negative
// ones included, lists them all: depth 0 gives the bare root, while depth 1 or -1 gives the root
// with every item.
GVariant* Layout(int32_t id, int32_t depth, GVariant* names) {
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    if (id == gs::kTrayMenuRootId && depth != 0)
        for (int32_t child = 1; child <= static_cast<int32_t>(gs::kTrayMenuCount); ++child)
            g_variant_builder_add(&children, "v", Layout(child, depth - 1, names));
    // The `@a{sv}` and `av` slots take in the built dictionary and the children builder.
    return g_variant_new("(i@a{sv}av)", id, Properties(id, names), &children);
}

void UnknownId(GDBusMethodInvocation* invocation, int32_t id) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no menu entry %d", id);
}

}  // namespace

bool DBusMenu::Export(GDBusConnection* bus, const char* path) {
    // A second Export while registered returns true without registering again, even if it is given
    // another bus or path.
    if (m_registration) return true;
    GDBusInterfaceInfo* info = InterfaceInfo();
    if (!bus || !info) return false;
    // There is no property setter: every property in the interface is read-only.
    static const GDBusInterfaceVTable vtable = {OnMethod, OnGetProperty, nullptr, {}};
    m_registration = g_dbus_connection_register_object(bus, path, info, &vtable, this, nullptr, nullptr);
    if (!m_registration) return false;
    // The reference lets Unexport unregister on the same connection later.
    m_bus = G_DBUS_CONNECTION(g_object_ref(bus));
    return true;
}

void DBusMenu::Unexport() {
    // Can also be called when nothing is exported; then it only clears the fields.
    if (m_registration) g_dbus_connection_unregister_object(m_bus, m_registration);
    m_registration = 0;
    if (m_bus) g_object_unref(m_bus);
    m_bus = nullptr;
}

void DBusMenu::OnMethod(GDBusConnection*, const char*, const char*, const char*, const char* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) noexcept {
    // GDBus has checked the method and its signature against the interface already.
    static_cast<DBusMenu*>(data)->Method(method, parameters, invocation);
}

void DBusMenu::Method(const char* method, GVariant* parameters, GDBusMethodInvocation* invocation) {
    const std::string name = method;
    if (name == "GetLayout") {
        gint32 parent = 0, depth = 0;
        GVariant* names = nullptr;
        g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
        // The layout revision sent back is always 1.
        if (Known(parent))
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(u@(ia{sv}av))", 1u, Layout(parent, depth, names)));
        else UnknownId(invocation, parent);
        // The `@` format gives a new reference to the names array, which must be released here.
        g_variant_unref(names);
    } else if (name == "GetGroupProperties") {
        GVariant* ids = nullptr;
        GVariant* names = nullptr;
        g_variant_get(parameters, "(@ai@as)", &ids, &names);
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("a(ia{sv})"));
        gsize n = 0;
        // `list` points into `ids` and is valid only until `ids` is unreffed below.
        const gint32* list = static_cast<const gint32*>(g_variant_get_fixed_array(ids, &n, sizeof(gint32)));
        // Each of the menu's ids is answered once, however often it is asked for.
        const gs::TrayMenuIds asked = gs::SortTrayMenuIds(list, n);
        // Only known ids are answered; unknown ones are left out without an error.
        for (const int32_t id : asked.known) g_variant_builder_add(&b, "(i@a{sv})", id, Properties(id, names));
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &b));
        g_variant_unref(ids);
        g_variant_unref(names);
    } else if (name == "GetProperty") {
        gint32 id = 0;
        const char* property = nullptr;
        g_variant_get(parameters, "(i&s)", &id, &property);
        // All of the id's properties are built, then the asked one is looked up. An unknown id and
        // an unknown property name give different errors.
        GVariant* all = Known(id) ? Properties(id, nullptr) : nullptr;
        GVariant* value = all ? g_variant_lookup_value(all, property, nullptr) : nullptr;
        if (value) g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
        else if (!all) UnknownId(invocation, id);
        else
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no property %s",
                                                  property);
        if (value) g_variant_unref(value);
        // The built dictionary is floating, so it is sunk and then released.
        if (all) g_variant_unref(g_variant_ref_sink(all));
    } else if (name == "Event") {
        gint32 id = 0;
        const char* event = nullptr;
        // The event's data and timestamp are skipped by passing null.
        g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
        const gs::TrayMenuItem* item = gs::TrayMenuItemForId(id);
        const bool clicked = item && g_strcmp0(event, "clicked") == 0;
        // Any known id is acknowledged whatever the event, but only "clicked" on an item, never on
        // the root, runs a command.
        if (Known(id)) g_dbus_method_invocation_return_value(invocation, nullptr);
        else UnknownId(invocation, id);
        // The command may end the window: the caller has its answer first.
        if (clicked && on_command) on_command(item->command);
    } else if (name == "EventGroup") {
        GVariant* events = nullptr;
        g_variant_get(parameters, "(@a(isvu))", &events);
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        // The clicked ids, then sorted by the one rule: each entry's command runs once per
        // group, and only a few unknown ids are named back.
        std::vector<int32_t> clicked;
        // Every unknown id is counted, but only the first kTrayMenuMaxUnknownIds of them are named
        // in the reply.
        size_t unknown = 0;
        GVariantIter iter;
        gint32 id = 0;
        const char* event = nullptr;
        g_variant_iter_init(&iter, events);
        while (g_variant_iter_next(&iter, "(i&svu)", &id, &event, nullptr, nullptr)) {
            if (!Known(id)) {
                if (unknown++ < gs::kTrayMenuMaxUnknownIds) g_variant_builder_add(&errors, "i", id);
            } else if (g_strcmp0(event, "clicked") == 0 &&
                       std::find(clicked.begin(), clicked.end(), id) == clicked.end()) {
                clicked.push_back(id);  // at most once per entry
            }
        }
        std::vector<gs::TrayCommand> commands;
        // Sorting through core fixes the order in which the clicked entries' commands run.
        const gs::TrayMenuIds sorted = gs::SortTrayMenuIds(clicked.data(), clicked.size());
        for (const int32_t known : sorted.known)
            if (const gs::TrayMenuItem* item = gs::TrayMenuItemForId(known)) commands.push_back(item->command);
        // The reply goes out before any command runs, and on_command is checked again before each
        // command.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
        g_variant_unref(events);
        for (gs::TrayCommand command : commands)
            if (on_command) on_command(command);
    } else if (name == "AboutToShow") {
        gint32 id = 0;
        g_variant_get(parameters, "(i)", &id);
        // A known id never needs an update before it is shown, so the answer is always false.
        if (Known(id)) g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
        else UnknownId(invocation, id);
    } else if (name == "AboutToShowGroup") {
        GVariant* ids = nullptr;
        g_variant_get(parameters, "(@ai)", &ids);
        GVariantBuilder updates, errors;
        g_variant_builder_init(&updates, G_VARIANT_TYPE("ai"));
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        gsize n = 0;
        const gint32* list = static_cast<const gint32*>(g_variant_get_fixed_array(ids, &n, sizeof(gint32)));
        // The updates list is always empty; only the unknown ids are returned, as errors.
        const gs::TrayMenuIds asked = gs::SortTrayMenuIds(list, n);
        for (const int32_t unknown : asked.unknown) g_variant_builder_add(&errors, "i", unknown);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(aiai)", &updates, &errors));
        g_variant_unref(ids);
    } else {
        // A method name not handled above gets an unknown-method error.
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no method %s",
                                              method);
    }
}

GVariant* DBusMenu::OnGetProperty(GDBusConnection*, const char*, const char*, const char*, const char* property,
                                  GError** error, gpointer) noexcept {
    const std::string name = property;
    // Version is the dbusmenu protocol version this object serves.
    if (name == "Version") return g_variant_new_uint32(3);
    if (name == "TextDirection") return g_variant_new_string("ltr");
    if (name == "Status") return g_variant_new_string("normal");
    // An empty string array: no icon theme path is offered.
    if (name == "IconThemePath") return g_variant_new_strv(nullptr, 0);
    // Any other property name gets an invalid-arguments error.
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no property %s", property);
    return nullptr;
}

}  // namespace gsgtk
