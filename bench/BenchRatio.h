// A main for benchmark programs that pair a naive way with ours in the same
// run. It runs the benchmarks as usual (the console table stays), collects
// every run, and then prints one line per pair:
//
//     ratio <what>: <value>x (goal >= <goal>x)
//
// where value = naive time per iteration / our time per iteration (with
// atMost the goal is a ceiling: "(goal <= <goal>x)"). Measuring
// both sides in one run keeps the ratio meaningful on a noisy machine. With
// repetitions, the median of the repetitions is used.
//
// Use:
//     SCRUB_BENCH_MAIN({.what = "stamp progress", .naive = "BM_Recount/32", .ours = "BM_Kept/32", .goal =
//     300})
//
// Names are the benchmark names as printed in the table, without the
// "/repeats:N" part. A pair whose benchmarks did not run (filtered out, or
// failed) prints a note to stderr instead of a ratio line.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/register/EngineTypes.h"

namespace bench {

struct RatioGoal {
    enum class Time { Real, Cpu };
    std::string what;
    std::string naive;
    std::string ours;
    double goal = 1.0;
    // The goal is a ceiling (naive / ours at most goal), as for a cost against its yardstick.
    bool atMost = false;
    Time time = Time::Real;
};

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

// A console reporter that also keeps each run's time per iteration, in ns.
class CollectingReporter : public benchmark::ConsoleReporter {
  public:
    explicit CollectingReporter(OutputOptions options) : benchmark::ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            benchmark::BenchmarkName name = run.run_name;
            name.repetitions.clear();
            // Fixed iteration counts and manual timing do not change what is measured.
            name.iterations.clear();
            name.time_type.clear();
            const double toNs = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            Samples& s = _samples[name.str()];
            if (run.run_type == Run::RT_Iteration) {
                s.real.push_back(run.GetAdjustedRealTime() * toNs);
                s.cpu.push_back(run.GetAdjustedCPUTime() * toNs);
            } else if (run.aggregate_name == "median") {
                // Only reached alone when iterations are not reported (aggregates only).
                s.medianReal = run.GetAdjustedRealTime() * toNs;
                s.medianCpu = run.GetAdjustedCPUTime() * toNs;
            }
        }
    }

    // Median time per iteration of the named benchmark, or nothing when it did not run.
    std::optional<double> NanosPerIteration(const std::string& name, RatioGoal::Time time) const {
        const auto it = _samples.find(name);
        if (it == _samples.end()) return std::nullopt;
        const Samples& s = it->second;
        const std::vector<double>& values = time == RatioGoal::Time::Real ? s.real : s.cpu;
        if (values.empty()) return time == RatioGoal::Time::Real ? s.medianReal : s.medianCpu;
        return Median(values);
    }

  private:
    struct Samples {
        std::vector<double> real;
        std::vector<double> cpu;
        std::optional<double> medianReal;
        std::optional<double> medianCpu;
    };
    std::map<std::string, Samples> _samples;
};

inline std::string FormatRatioLine(const std::string& what, double value, double goal, bool atMost = false) {
    char number[64];
    std::snprintf(number, sizeof number, value >= 10.0 ? "%.1f" : "%.2f", value);
    char goalText[64];
    std::snprintf(goalText, sizeof goalText, "%g", goal);
    return "ratio " + what + ": " + number + "x (goal " + (atMost ? "<= " : ">= ") + goalText + "x)";
}

// Prints the ratio lines for the collected runs; returns how many it printed.
inline int PrintRatios(const CollectingReporter& reporter, const std::vector<RatioGoal>& ratios,
                       std::ostream& out = std::cout, std::ostream& err = std::cerr) {
    int printed = 0;
    for (const RatioGoal& r : ratios) {
        const auto naive = reporter.NanosPerIteration(r.naive, r.time);
        const auto ours = reporter.NanosPerIteration(r.ours, r.time);
        if (!naive || !ours || *ours <= 0.0) {
            err << "note: no ratio for " << r.what << ": " << (!naive ? r.naive : r.ours) << " did not run\n";
            continue;
        }
        out << FormatRatioLine(r.what, *naive / *ours, r.goal, r.atMost) << "\n";
        ++printed;
    }
    out.flush();
    return printed;
}

// The whole main: flags as usual (--benchmark_filter, --benchmark_min_time, ...).
inline int RunWithRatios(int argc, char** argv, const std::vector<RatioGoal>& ratios) {
    // The engine's types and systems, as every program that runs worlds has them.
    engine::RegisterEngineTypes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Colour only on a terminal, so piped output stays plain text.
    const auto options = isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                               : benchmark::ConsoleReporter::OO_Tabular;
    CollectingReporter reporter(options);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter, ratios);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench

#define SCRUB_BENCH_MAIN(...)                                     \
    int main(int argc, char** argv) {                             \
        return ::bench::RunWithRatios(argc, argv, {__VA_ARGS__}); \
    }
