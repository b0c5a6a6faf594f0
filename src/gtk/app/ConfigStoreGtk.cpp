// The Linux side of ConfigStore: the process-wide instance, the file load and the login
// background path beside the executable.
#include "core/app/ConfigStore.h"

#include "core/app/ConfigText.h"
#include "gtk/app/TextCodec.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <unistd.h>

ConfigStore* ConfigStore::Instance() {
    static ConfigStore* s_store = new ConfigStore;  // never destroyed
    return s_store;
}

void ConfigStore::Load() {
    // FIXME: stand-in until the libxml2 reader lands with the configuration readers.
    xmlDocPtr doc = xmlReadFile("config.xml", nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return;
    if (xmlNodePtr root = xmlDocGetRootElement(doc)) {
        for (xmlNodePtr n = root->children; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            xmlChar* text = xmlNodeGetContent(n);
            Set(reinterpret_cast<const char*>(n->name), gsgtk::TextCodec::Cp936FromUtf8(text ? reinterpret_cast<const char*>(text) : ""));
            xmlFree(text);
        }
    }
    xmlFreeDoc(doc);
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
