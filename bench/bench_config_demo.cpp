// Loading the demo installation's config.xml into a store with the Linux shell's reader,
// against libxml2 only parsing the same bytes into a tree and freeing it: the ratio shows
// what the store and the CP936 conversion add to the parse itself.
#include "core/app/ConfigStore.h"
#include "gtk/app/LibxmlConfigReader.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

const std::vector<uint8_t>& DemoConfig() {
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream in(GS_SOURCE_DIR "/demo/install/config.xml", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

size_t g_keys = 0;

void BM_DemoConfigLoad(benchmark::State& state) {
    const auto& bytes = DemoConfig();
    for (auto _ : state) {
        ConfigStore store;
        if (!gsgtk::ReadConfigFromBytes(bytes.data(), bytes.size(), store)) {
            state.SkipWithError("demo config.xml did not load");
            return;
        }
        g_keys = store.Values().size();
        benchmark::DoNotOptimize(&store);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DemoConfigLoad);

void BM_BaselineLibxmlParse(benchmark::State& state) {
    const auto& bytes = DemoConfig();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
                                      "config.xml", nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
}
BENCHMARK(BM_BaselineLibxmlParse);

}  // namespace

int main(int argc, char** argv) {
    const int rc = gsbench::RunBenchmarks(argc, argv, [](std::map<std::string, double>& t) {
        if (t.count("BM_DemoConfigLoad") && t.count("BM_BaselineLibxmlParse"))
            std::printf("ratio demo config load/libxml2 parse alone: %.2f (%zu keys, %zu bytes, load %.1f us)\n",
                        t["BM_DemoConfigLoad"] / t["BM_BaselineLibxmlParse"], g_keys, DemoConfig().size(),
                        t["BM_DemoConfigLoad"] * 1e6);
    });
    xmlCleanupParser();
    return rc;
}
