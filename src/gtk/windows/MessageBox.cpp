/*
 * Converts the CP936 text and caption to UTF-8, shows them in a modal message dialog and blocks in
 * the dialog's own main loop until the user answers, then destroys the dialog and reports whether
 * the answer was OK.
 */
#include "gtk/windows/MessageBox.h"

#include "gtk/app/TextCodec.h"

#include <string>

namespace gsgtk {

bool MessageBox::Run(GtkWindow* owner, std::string_view cp936_text, std::string_view cp936_caption,
                     MessageButtons buttons) {
    const std::string text = TextCodec::Utf8FromCp936(cp936_text);
    const std::string caption = TextCodec::Utf8FromCp936(cp936_caption);
    // A hidden owner would keep the box from being placed over anything the user can see.
    if (owner && !gtk_widget_get_visible(GTK_WIDGET(owner))) owner = nullptr;
    // GTK_MESSAGE_OTHER shows no icon, and the text goes through "%s" so any '%' in it is printed
    // as it stands rather than read as a format.
    GtkWidget* dialog = gtk_message_dialog_new(
        owner, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_OTHER,
        buttons == MessageButtons::Ok ? GTK_BUTTONS_OK : GTK_BUTTONS_OK_CANCEL, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
    gtk_window_set_role(GTK_WINDOW(dialog), "message");
    gtk_window_set_position(GTK_WINDOW(dialog), owner ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    // Closing the window gives a response other than OK, so it counts the same as Cancel.
    const gint answer = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return answer == GTK_RESPONSE_OK;
}

}  // namespace gsgtk
