// GIF splitter throughput against memcpy of the same bytes, in the same run. The input is a
// generated GIF of about 5 MB and 200 frames; the splitter counts the frames, then cuts each
// out as a one-frame file, as a picture load does.
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../tests/core/controls/GifBuilder.h"
#include "core/controls/GifSplitter.h"

namespace {

const std::vector<uint8_t>& Input() {
    static const std::vector<uint8_t> gif = [] {
        gstest::GifBuilder b(7, "89a", 640, 480);
        b.Application();
        for (int i = 0; i < 200; ++i) {
            b.Control(static_cast<uint16_t>(5 + i % 7), i % 3);
            if (i % 50 == 0) b.Comment(40);
            b.Image(0, 0, 640, 480, 26000, i % 10 == 0 ? 7 : -1);
        }
        b.Trailer();
        return b.Get();
    }();
    return gif;
}

void BM_Memcpy(benchmark::State& state) {
    const auto& in = Input();
    std::vector<uint8_t> out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_Memcpy);

void BM_SplitGif(benchmark::State& state) {
    const auto& in = Input();
    size_t frames = 0;
    for (auto _ : state) {
        const gs::GifSplit split = gs::SplitGif(in.data(), in.size());
        frames = split.frames.size();
        benchmark::DoNotOptimize(split.frames.data());
    }
    if (frames != 200) state.SkipWithError("expected 200 frames");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_SplitGif);

}  // namespace

int main(int argc, char** argv) {
    return gsbench::RunBenchmarks(argc, argv, [](std::map<std::string, double>& t) {
        if (t.count("BM_Memcpy") && t.count("BM_SplitGif")) {
            std::printf("input: %zu bytes, 200 frames\n", Input().size());
            std::printf("ratio splitter/memcpy throughput: %.3f (goal >= 0.25)\n", t["BM_Memcpy"] / t["BM_SplitGif"]);
        }
    });
}
