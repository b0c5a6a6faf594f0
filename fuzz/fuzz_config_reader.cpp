// The Linux configuration reader takes any bytes as config.xml: it never crashes, and a
// document it rejects leaves the store exactly as it was.
#include "gtk/app/LibxmlConfigReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ConfigStore store;
    store.Set("\x01", "kept");  // no XML name can collide with this key
    const bool read = gsgtk::ReadConfigFromBytes(data, size, store);
    if (store.Get("\x01") != "kept") abort();
    if (!read && store.Values().size() != 1) abort();
    for (const auto& entry : store.Values())
        if (entry.first.empty()) abort();
    return 0;
}
