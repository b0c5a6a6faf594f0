// The Linux side of ConfigStore: the process-wide instance, the file load and the login
// background path beside the executable.
#include "core/app/ConfigStore.h"

#include "core/app/ConfigText.h"
#include "gtk/app/LibxmlConfigReader.h"
#include "gtk/app/TextCodec.h"

#include <climits>
#include <unistd.h>

ConfigStore* ConfigStore::Instance() {
    static ConfigStore* s_store = new ConfigStore;  // never destroyed
    return s_store;
}

void ConfigStore::Load() { gsgtk::ReadConfigWithLibxml("config.xml", *this); }

std::string ConfigStore::LoginBackgroundPath() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof path)) return {};
    // The whole path in the shell's narrow text, so the folder and the configured CP936
    // name join under the core's rule and SkinImage converts it back in one piece.
    return gs::LoginBackgroundPathFor(gsgtk::TextCodec::Cp936Path(std::string_view(path, static_cast<size_t>(n))),
                                      Get("login_bg"));
}
