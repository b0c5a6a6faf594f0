// The skin checker over any bytes as config.xml, read with the Linux shell's reader: it
// never crashes, every finding stays short whatever the values hold, and the print
// options keep one setting and one element a line.
#include "core/app/check/CheckCommand.h"
#include "core/app/check/SkinCheck.h"
#include "gtk/app/LibxmlConfigReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class BytesSource : public gs::SkinSource {
public:
    BytesSource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool ReadFile(gs::SkinRoot root, const std::string& path, std::vector<uint8_t>& bytes) override {
        if (root != gs::SkinRoot::Installation || path != "config.xml") return false;
        bytes.assign(m_data, m_data + m_size);
        return true;
    }
    bool ReadConfig(ConfigStore& store) override { return gsgtk::ReadConfigFromBytes(m_data, m_size, store); }

private:
    const uint8_t* m_data;
    size_t m_size;
};

size_t Count(const std::string& s, char c) {
    size_t n = 0;
    for (char x : s) n += x == c;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BytesSource source(data, size);
    for (const gs::SkinFinding& f : gs::SkinCheck(source).Run())
        if (f.text.size() > 1024) abort();

    ConfigStore store;
    source.ReadConfig(store);
    const std::string settings =
        gs::CheckCommand::SettingsListing(store.Values(), [](const std::string& s) { return s; });
    if (Count(settings, '\n') != store.Values().size()) abort();
    const std::string layout = gs::CheckCommand::LayoutListing(gs::CheckCommand::Layout(store, 1000, 700));
    if (Count(layout, '\n') != 17) abort();
    return 0;
}
