#pragma once
// A console reporter that keeps each benchmark's wall time per iteration, so a program can
// print its ratios against a baseline measured in the same run.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace gsbench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    // Seconds per iteration, by benchmark name.
    std::map<std::string, double> times;
};

// Runs the registered benchmarks, then hands their times to print_ratios.
template <class PrintRatios>
int RunBenchmarks(int argc, char** argv, PrintRatios print_ratios) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_ratios(reporter.times);
    benchmark::Shutdown();
    return 0;
}

}  // namespace gsbench
