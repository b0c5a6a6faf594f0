// gameshell for Linux: the skinned login and game windows on GTK 3 and WebKitGTK.
#include "core/app/ConfigStore.h"
#include "gtk/app/ShellApp.h"

#include <gtk/gtk.h>

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    ConfigStore::Instance()->Load();
    gsgtk::ShellApp app;
    return app.Run();
}
