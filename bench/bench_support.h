#pragma once

// What the benchmarks of the plug-in's work share: where their scene files
// go, wall and processor time of the measuring thread and the spread of a
// figure over repetitions.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace bench_support {

// A file in memory, so the disk does not time the work; unique to this run.
inline std::string shmPath(const std::string& name) {
    return "/dev/shm/vellora_bench_" + std::to_string(getpid()) + "_" + name;
}

inline double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// This thread's processor seconds (user and system): on a shared machine the
// wall clock also counts the time other processes held the core.
inline double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// With --benchmark_repetitions=N: each figure's min and max over the runs,
// beside the mean, median and spread the library gives.
inline void addMinAndMax(benchmark::internal::Benchmark* bench) {
    bench->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

}  // namespace bench_support
