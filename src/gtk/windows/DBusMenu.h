#pragma once
// The tray menu as a D-Bus menu object, for desktops whose notifier host draws the menu
// itself: the two entries in the order and with the texts of the tray menu, each answering a
// click with its command. Ids and commands come from the core's tray rules.

#include "core/windows/TrayHotKey.h"

#include <gio/gio.h>

#include <functional>

namespace gsgtk {

class DBusMenu {
public:
    DBusMenu() = default;
    ~DBusMenu() { Unexport(); }
    DBusMenu(const DBusMenu&) = delete;
    DBusMenu& operator=(const DBusMenu&) = delete;

    bool Export(GDBusConnection* bus, const char* path);
    void Unexport();

    // A click on an entry; called after the caller has had its answer.
    std::function<void(gs::TrayCommand command)> on_command;

private:
    static void OnMethod(GDBusConnection*, const char* sender, const char* path, const char* interface,
                         const char* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                         gpointer self) noexcept;
    static GVariant* OnGetProperty(GDBusConnection*, const char* sender, const char* path, const char* interface,
                                   const char* property, GError** error, gpointer self) noexcept;
    void Method(const char* method, GVariant* parameters, GDBusMethodInvocation* invocation);

    GDBusConnection* m_bus = nullptr;
    guint m_registration = 0;
};

}  // namespace gsgtk
