#pragma once
// The game window's notification-area icon: an XEmbed tray icon with the configured tip,
// a double-click that shows the window and a right-click menu "关闭" / "打开".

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

    // Adds the icon if it is not there yet; an existing icon keeps its tip, as a second add
    // of the same icon does nothing.
    void Add(GdkPixbuf* image, std::string_view cp936_tip);
    void Remove();
    bool Present() const { return m_icon != nullptr; }

    std::function<void()> on_double_click;
    std::function<void(unsigned command)> on_menu_command;

private:
    static gboolean OnButtonPress(GtkStatusIcon*, GdkEventButton*, gpointer self) noexcept;
    static void OnPopupMenu(GtkStatusIcon*, guint button, guint time, gpointer self) noexcept;

    GtkStatusIcon* m_icon = nullptr;
    GtkWidget* m_menu = nullptr;
    guint m_command_source = 0;  // a chosen menu command waiting for the menu to close
};

}  // namespace gsgtk
