// Game window layout for one resize (40 key reads, ten rectangles) and filling a configuration
// store with a representative ~120-key config, each against a plain baseline in the same run.
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/app/ConfigStore.h"
#include "core/windows/GameLayout.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Built once, on the first call, as a function-local static; every benchmark and the ratio
// printout then share the same pairs, so a measured run and its baseline always read identical
// contents.
const Pairs& RepresentativeConfig() {
    static const Pairs pairs = [] {
        Pairs p = {
            {"login_bg", "login_bg.png"},
            {"login_url", "http://login.example.com/index.html"},
            {"login_browserctrl_posx", "28"},
            {"login_browserctrl_posy", "96"},
            {"login_browserctrl_width", "560"},
            {"login_browserctrl_height", "330"},
            {"game_bg", "game_bg.bmp"},
            {"game_title", "\xD3\xCE\xCF\xB7"},
            {"game_title_r", "255"},
            {"game_title_g", "240"},
            {"game_title_b", "200"},
            {"game_title_posx", "90"},
            {"game_title_posy", "7"},
            {"game_gamepic_posx", "0"},
            {"game_gamepic_posy", "0"},
            {"game_gamepic_normal", "corner.bmp"},
            {"version", "1.0.3.120"},
        };
        // Each of the two login buttons adds four geometry keys valued "600" and three image keys
        // whose value is the key plus ".bmp", such as "login_minibtn_normal" ->
        // "login_minibtn_normal.bmp": 14 pairs in all.
        for (const char* b : {"minibtn", "closebtn"}) {
            const std::string k = std::string("login_") + b + "_";
            for (const char* s : {"posx", "posy", "width", "height"}) p.push_back({k + s, "600"});
            for (const char* s : {"normal", "down", "over"}) p.push_back({k + s, k + s + ".bmp"});
        }
        // n counts buttons in kInitOrder so their posx values step by 28 (30, 58, 86, ...); the
        // post-increment uses the current n before advancing it.
        int n = 0;
        for (auto b : gs::kInitOrder) {
            const std::string k = gs::InfoOf(b).key_prefix;
            p.push_back({k + "posx", std::to_string(30 + 28 * n++)});
            p.push_back({k + "posy", "3"});
            p.push_back({k + "width", "25"});
            p.push_back({k + "height", "22"});
            for (const char* s : {"normal", "down", "over"}) p.push_back({k + s, k + s + ".bmp"});
            p.push_back({k + "tips", "\xCB\xA2\xD0\xC2"});
            // Every button in kInitOrder adds eight pairs, and a ninth only when its info carries
            // a non-null url_key.
            if (gs::InfoOf(b).url_key) p.push_back({gs::InfoOf(b).url_key, "http://www.example.com/page"});
        }
        p.push_back({"game_closebtn_callbacktips", "\xC8\xB7\xB6\xA8\xCD\xCB\xB3\xF6?"});
        return p;
    }();
    return pairs;
}

ConfigStore Loaded() {
    ConfigStore store;
    for (const auto& kv : RepresentativeConfig()) store.Set(kv.first, kv.second);
    return store;
}

// The skin is read once per window; each size change only lays it out.
void BM_LayoutButtons(benchmark::State& state) {
    // The store and skin are built before the timed loop, so each iteration measures LayoutButtons
    // alone.
    ConfigStore store = Loaded();
    const gs::GameSkin skin = gs::ReadGameSkin(store);
    int cx = 1000;
    for (auto _ : state) {
        auto rects = gs::LayoutButtons(cx, skin);
        benchmark::DoNotOptimize(rects.data());
        // XOR with 1 flips cx between 1000 and 1001, so consecutive calls never get the same
        // width.
        cx ^= 1;
    }
}
BENCHMARK(BM_LayoutButtons);

void BM_ReadGameSkin(benchmark::State& state) {
    ConfigStore store = Loaded();
    for (auto _ : state) {
        // The whole skin is read on every iteration, which is the cost BM_LayoutButtons leaves out
        // by reading it once.
        gs::GameSkin skin = gs::ReadGameSkin(store);
        benchmark::DoNotOptimize(skin.buttons.data());
    }
}
BENCHMARK(BM_ReadGameSkin);

// Baseline: the same 40 lookups in a plain map of the same contents, no number reading.
void BM_Baseline40Lookups(benchmark::State& state) {
    // The map is filled from the same pairs; its range constructor keeps only the first value of a
    // repeated key.
    std::map<std::string, std::string> plain(RepresentativeConfig().begin(), RepresentativeConfig().end());
    std::vector<std::string> keys;
    // Four geometry keys per button in kLayoutOrder, built before timing so that only the lookups
    // are measured.
    for (auto b : gs::kLayoutOrder)
        for (const char* s : {"posx", "posy", "width", "height"}) keys.push_back(gs::ButtonKey(b, s));
    for (auto _ : state) {
        size_t sum = 0;
        // find's result is dereferenced unchecked, so every ButtonKey must exist in the config;
        // summing the value sizes gives each lookup a use the optimizer must keep.
        for (const auto& k : keys) sum += plain.find(k)->second.size();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Baseline40Lookups);

void BM_ConfigLoad(benchmark::State& state) {
    const Pairs& pairs = RepresentativeConfig();
    for (auto _ : state) {
        // A new store on every iteration, so each Set starts from an empty store, as a real load
        // does.
        ConfigStore store;
        for (const auto& kv : pairs) store.Set(kv.first, kv.second);
        benchmark::DoNotOptimize(store.Values().size());
    }
    // The counter reports the number of pairs, repeated keys included.
    state.counters["keys"] = static_cast<double>(pairs.size());
}
BENCHMARK(BM_ConfigLoad);

// Baseline: copying the same pairs into a vector.
void BM_BaselineCopyPairs(benchmark::State& state) {
    const Pairs& pairs = RepresentativeConfig();
    for (auto _ : state) {
        // The copy constructor allocates and copies every string; this is the floor the store's
        // cost is compared against.
        Pairs copy(pairs);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_BaselineCopyPairs);

}  // namespace

int main(int argc, char** argv) {
    // Each ratio prints only when both of its benchmarks ran, for example under a filter that
    // excludes one. t holds seconds per iteration, so a layout of 2e-7 s prints as 200 ns after
    // *1e9, and *1e6 gives microseconds.
    return gsbench::RunBenchmarks(argc, argv, [](std::map<std::string, double>& t) {
        if (t.count("BM_LayoutButtons") && t.count("BM_Baseline40Lookups"))
            std::printf("ratio layout/40 plain lookups: %.2f (layout %.0f ns per resize)\n",
                        t["BM_LayoutButtons"] / t["BM_Baseline40Lookups"], t["BM_LayoutButtons"] * 1e9);
        if (t.count("BM_ConfigLoad") && t.count("BM_BaselineCopyPairs"))
            std::printf("ratio config load/copy of pairs: %.2f (%zu keys, load %.1f us)\n",
                        t["BM_ConfigLoad"] / t["BM_BaselineCopyPairs"], RepresentativeConfig().size(),
                        t["BM_ConfigLoad"] * 1e6);
    });
}
