// The Linux configuration reader takes any bytes as config.xml: it never crashes, and a
// document it rejects leaves the store exactly as it was. The declaration scan it starts
// with stays inside the input.
#include "gtk/app/LibxmlConfigReader.h"

#include "core/app/XmlDeclaration.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The declared name lies inside the input, and renaming it changes only that stretch.
    if (const auto name = gs::FindDeclaredEncoding(data, size)) {
        if (name->size == 0 || name->offset > size || size - name->offset < name->size) abort();
        if (const auto renamed = gs::DeclareGb2312AsGbk(data, size)) {
            if (renamed->size() != size - name->size + 3) abort();
            if (renamed->compare(0, name->offset, reinterpret_cast<const char*>(data), name->offset) != 0) abort();
        }
    }
    ConfigStore store;
    store.Set("\x01", "kept");  // no XML name can collide with this key
    const bool read = gsgtk::ReadConfigFromBytes(data, size, store);
    if (store.Get("\x01") != "kept") abort();
    if (!read && store.Values().size() != 1) abort();
    for (const auto& entry : store.Values())
        if (entry.first.empty()) abort();
    return 0;
}
