#pragma once
// The game window's notification-area icon with the configured tip and the menu "关闭" /
// "打开": a StatusNotifier item where the desktop shows those, else an XEmbed tray icon, whose
// double-click shows the window.

#include "core/windows/TrayChoice.h"
#include "gtk/windows/StatusNotifierItem.h"

#include <gtk/gtk.h>

#include <functional>
#include <string_view>

namespace gsgtk {

class TrayIcon {
public:
    TrayIcon() = default;
    ~TrayIcon() { Remove(); }
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Adds the icon of that kind if none is there yet; an existing icon keeps its tip, as a
    // second add of the same icon does nothing. `bus` serves the StatusNotifier kind. False
    // when no icon could be put up.
    bool Add(gs::TrayKind kind, GDBusConnection* bus, GdkPixbuf* image, std::string_view cp936_tip);
    void Remove();
    bool Present() const { return m_icon != nullptr || m_item.Present(); }

    // Called from inside the menu or a bus call: the owner acts once that has returned (and
    // not at all if it is gone by then), since the command may end the window.
    std::function<void()> on_double_click;  // or the item's activation
    std::function<void(gs::TrayCommand command)> on_menu_command;
    // The desktop refused the StatusNotifier item: nothing shows where the window went.
    std::function<void()> on_failed;
    // The X tray that held the icon went away, or a tray took it in again (the toolkit's icon
    // docks into the next tray by itself).
    std::function<void(bool embedded)> on_embedded;

private:
    static gboolean OnButtonPress(GtkStatusIcon*, GdkEventButton*, gpointer self) noexcept;
    static void OnPopupMenu(GtkStatusIcon*, guint button, guint time, gpointer self) noexcept;
    static void OnEmbedded(GObject*, GParamSpec*, gpointer self) noexcept;

    GtkStatusIcon* m_icon = nullptr;
    GtkWidget* m_menu = nullptr;
    StatusNotifierItem m_item;
};

}  // namespace gsgtk
