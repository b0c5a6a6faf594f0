#pragma once
// The tray icon for desktops with a StatusNotifier host (KDE Plasma, GNOME with its
// app-indicator extension, most Wayland panels): an item on the session bus with the icon,
// the tip and the D-Bus menu, registered with the desktop's watcher. Activation (a click, or
// the double click a host turns into one) shows the window. Releasing the bus name removes it.

#include "gtk/windows/DBusMenu.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <functional>
#include <string>

namespace gsgtk {

class StatusNotifierItem {
public:
    StatusNotifierItem() = default;
    ~StatusNotifierItem() { Remove(); }
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    // Exports the item and its menu and registers it; false when nothing could be exported.
    // A watcher that refuses the item later reports through on_failed.
    bool Add(GDBusConnection* bus, GdkPixbuf* image, const std::string& utf8_tip);
    void Remove();
    bool Present() const { return m_registration != 0; }

    std::function<void()> on_activate;
    std::function<void(gs::TrayCommand command)> on_menu_command;
    std::function<void()> on_failed;

private:
    static void OnMethod(GDBusConnection*, const char* sender, const char* path, const char* interface,
                         const char* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                         gpointer self) noexcept;
    static GVariant* OnGetProperty(GDBusConnection*, const char* sender, const char* path, const char* interface,
                                   const char* property, GError** error, gpointer self) noexcept;
    static void OnNameAcquired(GDBusConnection*, const char* name, gpointer self) noexcept;
    static void OnNameLost(GDBusConnection*, const char* name, gpointer self) noexcept;
    static void OnRegistered(GObject* bus, GAsyncResult* result, gpointer cancellable) noexcept;
    void Failed();

    GDBusConnection* m_bus = nullptr;
    guint m_registration = 0;
    guint m_name = 0;
    bool m_name_held = false;
    GCancellable* m_pending = nullptr;  // the registration call under way
    DBusMenu m_menu;
    GVariant* m_pixmaps = nullptr;  // a(iiay), owned
    std::string m_tip;
    std::string m_bus_name;
};

}  // namespace gsgtk
