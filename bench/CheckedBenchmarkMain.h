#pragma once

#include "BenchSize.h"

#include <benchmark/benchmark.h>

#include <vector>

// A Google Benchmark program whose checks of its results fail the program, not only the line:
// its main returns runCheckedBenchmarks(), and a check that fails calls benchmarkFailed().

inline bool& anyBenchmarkFailed()
{
    static bool failed = false;
    return failed;
}

inline void benchmarkFailed(benchmark::State& state, const char* why)
{
    anyBenchmarkFailed() = true;
    state.SkipWithError(why);
}

// A smoke run times each benchmark over one iteration.
inline int runCheckedBenchmarks(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    char oneIteration[] = "--benchmark_min_time=0";
    if (smokeRun())
        arguments.push_back(oneIteration);
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return anyBenchmarkFailed() ? 1 : 0;
}
