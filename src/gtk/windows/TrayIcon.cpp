/*
 * Puts up the tray icon in one of two forms. The StatusNotifier form forwards this object's
 * callbacks into m_item, which does the bus work. The other form creates a GtkStatusIcon whose
 * button-press, popup-menu and embedded signals call back with `this` as data. Remove tears down
 * both forms and disconnects handlers by that data. The popup menu is rebuilt from gs::kTrayMenu
 * on each request.
 */
#include "gtk/windows/TrayIcon.h"

#include "core/windows/TrayHotKey.h"
#include "core/windows/TrayMenu.h"
#include "gtk/app/CoreEvents.h"
#include "gtk/app/TextCodec.h"

#include <string>

// GtkStatusIcon is GTK 3's XEmbed tray icon; it is deprecated but is what tray hosts
// without StatusNotifier support understand.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace gsgtk {

bool TrayIcon::Add(gs::TrayKind kind, GDBusConnection* bus, GdkPixbuf* image, std::string_view cp936_tip) {
    if (Present()) return true;
    if (kind == gs::TrayKind::None) return false;
    if (kind == gs::TrayKind::StatusNotifier) {
        // The lambdas read the callbacks when they run, so the owner may set or replace them after
        // Add.
        m_item.on_activate = [this]() {
            if (on_double_click) on_double_click();
        };
        m_item.on_menu_command = [this](gs::TrayCommand command) {
            if (on_menu_command) on_menu_command(command);
        };
        m_item.on_failed = [this]() {
            if (on_failed) on_failed();
        };
        return m_item.Add(bus, image, TextCodec::Utf8FromCp936(gs::TrayTip(cp936_tip)));
    }
    // Without a pixbuf, a generic themed icon name is used.
    m_icon =
        image ? gtk_status_icon_new_from_pixbuf(image) : gtk_status_icon_new_from_icon_name("application-x-executable");
    const std::string tip = TextCodec::Utf8FromCp936(gs::TrayTip(cp936_tip));
    // An empty tip sets no tooltip, but the title is still set, to the empty string.
    if (!tip.empty()) gtk_status_icon_set_tooltip_text(m_icon, tip.c_str());
    gtk_status_icon_set_title(m_icon, tip.c_str());
    g_signal_connect(m_icon, "button-press-event", G_CALLBACK(OnButtonPress), this);
    g_signal_connect(m_icon, "popup-menu", G_CALLBACK(OnPopupMenu), this);
    g_signal_connect(m_icon, "notify::embedded", G_CALLBACK(OnEmbedded), this);
    // Returns true before any tray has embedded the icon; embedding is reported later through
    // on_embedded.
    gtk_status_icon_set_visible(m_icon, TRUE);
    return true;
}

void TrayIcon::Remove() {
    // Called unconditionally, whichever form was added.
    m_item.Remove();
    if (m_menu) {
        gtk_widget_destroy(m_menu);
        m_menu = nullptr;
    }
    if (!m_icon) return;
    // Handlers are disconnected before the hide, so signals the hide may emit do not reach
    // on_embedded.
    g_signal_handlers_disconnect_by_data(m_icon, this);
    gtk_status_icon_set_visible(m_icon, FALSE);
    g_object_unref(m_icon);
    m_icon = nullptr;
}

gboolean TrayIcon::OnButtonPress(GtkStatusIcon*, GdkEventButton* event, gpointer data) noexcept {
    auto* self = static_cast<TrayIcon*>(data);
    // Only the second press of a left-button double click counts. Returning FALSE lets the press
    // carry on to the icon's other handling.
    if (event->type == GDK_2BUTTON_PRESS && event->button == 1 && self->on_double_click) self->on_double_click();
    return FALSE;
}

void TrayIcon::OnEmbedded(GObject* icon, GParamSpec*, gpointer data) noexcept {
    auto* self = static_cast<TrayIcon*>(data);
    if (self->on_embedded) self->on_embedded(gtk_status_icon_is_embedded(GTK_STATUS_ICON(icon)));
}

void TrayIcon::OnPopupMenu(GtkStatusIcon* icon, guint button, guint time, gpointer data) noexcept {
    auto* self = static_cast<TrayIcon*>(data);
    // The previous menu is destroyed first, so at most one exists.
    if (self->m_menu) gtk_widget_destroy(self->m_menu);
    self->m_menu = gtk_menu_new();
    for (const gs::TrayMenuItem& item : gs::kTrayMenu) {
        const std::string label = TextCodec::Utf8FromCp936(item.text);
        GtkWidget* entry = gtk_menu_item_new_with_label(label.c_str());
        gtk_widget_set_sensitive(entry, item.enabled);
        // The command travels as object data; TrayCommandOf reads it back, and an unknown value
        // yields nullopt, so nothing is called.
        g_object_set_data(G_OBJECT(entry), "gs-command", GUINT_TO_POINTER(MenuDataOf(item.command)));
        // The unary + turns the captureless lambda into the plain function pointer that G_CALLBACK
        // needs.
        g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkMenuItem* mi, gpointer d) {
                             auto* tray = static_cast<TrayIcon*>(d);
                             const std::optional<gs::TrayCommand> command =
                                 TrayCommandOf(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(mi), "gs-command")));
                             if (command && tray->on_menu_command) tray->on_menu_command(*command);
                         }),
                         self);
        gtk_menu_shell_append(GTK_MENU_SHELL(self->m_menu), entry);
    }
    gtk_widget_show_all(self->m_menu);
    gtk_menu_popup(GTK_MENU(self->m_menu), nullptr, nullptr, gtk_status_icon_position_menu, icon, button, time);
}

}  // namespace gsgtk

G_GNUC_END_IGNORE_DEPRECATIONS
