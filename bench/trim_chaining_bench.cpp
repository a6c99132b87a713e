// Chaining the UV curves of one contour into a loop, on a surface whose
// contour has many trim edges. The chaining reads each curve's end points
// through the TOOLKIT once, then tests every remaining curve against every
// chain curve: TOOLKIT reads grow with the edge count, comparisons faster.
//
//   BM_ChainTrimEdges/<edges>/<order>  order 0 = the contour's own order (as
//                                      Creo visits edges), 1 = reversed,
//                                      2 = shuffled (fixed seed)
//
// After the iterations the same edges are chained in contour order (up to
// three times) in the same run: counter ratio = this order's time per
// chaining / contour order's time per chaining.
// Counters: reads_per_edge = ProBsplinedataGet calls per edge in this order
// (1 for a loop of one chain); baseline_ms = the contour order's time per
// iteration. Targets: 10^3 shuffled edges under 0.3 s, 10^4 in contour order
// under 1 s.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <random>
#include <vector>

#include "creo_plugin/TrimChaining.h"
#include "platform/toolkit/fixtures_nurbs.h"
#include "platform/toolkit/session.h"

namespace {

namespace fx = standin::toolkit::fixtures;

// The lines of a loop round the unit square as curve records, listed in
// `order` (positions along the loop).
TrimLoop curvesInOrder(const std::vector<int>& order) {
    const std::vector<standin::toolkit::CurveData> lines = fx::linesAroundUnitSquare(static_cast<int>(order.size()));
    TrimLoop curves;
    for (int position : order) curves.push_back(fx::newCurveRecord(lines[static_cast<std::size_t>(position)]));
    return curves;
}

std::vector<int> orderOf(int edges, int kind) {
    std::vector<int> order(static_cast<std::size_t>(edges));
    std::iota(order.begin(), order.end(), 0);
    if (kind == 1) std::reverse(order.begin(), order.end());
    if (kind == 2) std::shuffle(order.begin(), order.end(), std::mt19937(12345));
    return order;
}

// Seconds to chain the curves of `order` into one loop; checks the loop.
double chainSeconds(const std::vector<int>& order, benchmark::State& state) {
    TrimLoop curves = curvesInOrder(order);
    const auto start = std::chrono::steady_clock::now();
    TrimLoop loop = assembleTrimLoops(std::move(curves));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (loop.size() != order.size()) state.SkipWithError("the edges did not form one chain");
    for (ProCurvedata* curve : loop) ProCurvedataMemoryFree(curve);
    return seconds;
}

void BM_ChainTrimEdges(benchmark::State& state) {
    auto& session = standin::toolkit::session();
    session.reset();
    session.setQuietCallLog(true);
    const int edges = static_cast<int>(state.range(0));
    const std::vector<int> order = orderOf(edges, static_cast<int>(state.range(1)));
    const std::vector<int> contourOrder = orderOf(edges, 0);
    double measured = 0;
    std::size_t reads = 0;
    for (auto _ : state) {
        const std::size_t before = session.callCount("ProBsplinedataGet");
        const double seconds = chainSeconds(order, state);
        reads += session.callCount("ProBsplinedataGet") - before;
        measured += seconds;
        state.SetIterationTime(seconds);
    }
    // The baseline a few times only.
    const int baselineRuns = static_cast<int>(std::min<benchmark::IterationCount>(state.iterations(), 3));
    double baseline = 0;
    for (int i = 0; i < baselineRuns; ++i) baseline += chainSeconds(contourOrder, state);
    baseline /= baselineRuns;
    state.counters["ratio"] = measured / static_cast<double>(state.iterations()) / baseline;
    state.counters["baseline_ms"] = 1e3 * baseline;
    state.counters["reads_per_edge"] =
        static_cast<double>(reads) / static_cast<double>(state.iterations()) / static_cast<double>(edges);
    if (session.liveAllocationCount() != 0) state.SkipWithError("curve records left behind");
    session.reset();
}

BENCHMARK(BM_ChainTrimEdges)
    ->ArgsProduct({{10, 100, 1000, 10000}, {0, 1}})
    ->ArgsProduct({{10, 100}, {2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Shuffled, the passes over the remaining curves grow with the cube of the
// edge count: a few times at 10^3, once at 10^4 (minutes).
BENCHMARK(BM_ChainTrimEdges)->Args({1000, 2})->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainTrimEdges)->Args({10000, 2})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
