// A benchmark main for programs that measure against a reference in the same run: repetitions run
// interleaved (unless the command line says otherwise), and at the end every figure is printed as the ratio
// of its median to the median of its reference.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace salon::bench {

struct RatioPair {
    std::string figure;     // benchmark name, e.g. "Encode/64"
    std::string reference;  // the benchmark it is measured against
};

class RatioReporter : public ::benchmark::ConsoleReporter {
public:
    RatioReporter(std::vector<RatioPair> pairs, std::string counter) : m_Pairs(std::move(pairs)), m_Counter(std::move(counter)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            auto found = run.counters.find(m_Counter);
            // Keyed by name and arguments, without the run options (min_time, real_time) the name also carries.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            if (found != run.counters.end()) m_Medians[name] = found->second.value;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nMedians of %s, each figure against its reference in this run:\n", m_Counter.c_str());
        for (const RatioPair& pair : m_Pairs) {
            auto figure = m_Medians.find(pair.figure);
            auto reference = m_Medians.find(pair.reference);
            if (figure == m_Medians.end() || reference == m_Medians.end() || reference->second <= 0) {
                std::printf("  %-40s  not measured\n", pair.figure.c_str());
                continue;
            }
            std::printf("  %-40s %12.4g  vs %-32s %12.4g  = %.2fx\n", pair.figure.c_str(), figure->second,
                        pair.reference.c_str(), reference->second, figure->second / reference->second);
        }
        std::fflush(stdout);
    }

private:
    std::vector<RatioPair> m_Pairs;
    std::string m_Counter;
    std::map<std::string, double> m_Medians;
};

// Runs the registered benchmarks. Without --benchmark_repetitions on the command line, `repetitions`
// interleaved repetitions are run and only their aggregates printed.
inline int RunWithRatios(int argc, char** argv, std::vector<RatioPair> pairs, const std::string& counter,
                         int repetitions = 7) {
    std::vector<std::string> storage(argv, argv + argc);
    bool chosen = false;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0) chosen = true;
    if (!chosen) {
        storage.push_back("--benchmark_repetitions=" + std::to_string(repetitions));
        storage.push_back("--benchmark_enable_random_interleaving=true");
        storage.push_back("--benchmark_report_aggregates_only=true");
    }
    std::vector<char*> args;
    for (auto& s : storage) args.push_back(s.data());
    int count = static_cast<int>(args.size());
    ::benchmark::Initialize(&count, args.data());
    if (::benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RatioReporter reporter(std::move(pairs), counter);
    ::benchmark::RunSpecifiedBenchmarks(&reporter);
    ::benchmark::Shutdown();
    return 0;
}

}  // namespace salon::bench
