// The Linux side of ConfigStore: the process-wide instance, the file load and the login
// background path beside the executable.
#include "core/app/ConfigStore.h"

#include "core/app/ConfigText.h"
#include "gtk/app/LibxmlConfigReader.h"

#include <climits>
#include <unistd.h>

ConfigStore* ConfigStore::Instance() {
    static ConfigStore* s_store = new ConfigStore;  // never destroyed
    return s_store;
}

void ConfigStore::Load() {
    gsgtk::ReadConfigWithLibxml("config.xml", *this);
}

std::string ConfigStore::LoginBackgroundPath() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof path)) return {};
    // The configured paths use Windows separators; the folder keeps the local one.
    std::string exe(path, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return {};
    return exe.substr(0, slash) + "/data/" + Get("login_bg");
}
