#include "creo_plugin/TrimChaining.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "creo_plugin/BsplineCurveValues.h"

namespace {

bool meets(const TrimPoint& a, const TrimPoint& b) {
    return std::fabs(a.u - b.u) < kTrimJoinTolerance && std::fabs(a.v - b.v) < kTrimJoinTolerance;
}

// A curve with its ends, read through the TOOLKIT once per assembly: the
// chaining compares every remaining curve with every chain curve.
struct EndedCurve {
    ProCurvedata* curve;
    CurveEnds ends;
    bool readable;
};

std::vector<EndedCurve> readEnds(const TrimLoop& curves) {
    std::vector<EndedCurve> ended;
    ended.reserve(curves.size());
    for (ProCurvedata* curve : curves) {
        EndedCurve entry{curve, {}, false};
        entry.readable = readCurveEnds(curve, entry.ends);
        ended.push_back(entry);
    }
    return ended;
}

using CurveIndices = std::vector<std::size_t>;  // into the curves read

// Places curve `c` right after or right before the first chain curve it meets.
bool placeInChain(const std::vector<EndedCurve>& curves, CurveIndices& chain, std::size_t c) {
    const EndedCurve& curve = curves[c];
    if (!curve.readable) return false;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const EndedCurve& link = curves[chain[i]];
        if (!link.readable) continue;
        if (meets(link.ends.end, curve.ends.start)) {
            chain.insert(chain.begin() + static_cast<std::ptrdiff_t>(i) + 1, c);
            return true;
        }
        if (meets(link.ends.start, curve.ends.end)) {
            chain.insert(chain.begin() + static_cast<std::ptrdiff_t>(i), c);
            return true;
        }
    }
    return false;
}

// Marks, per curve read, whether a chain took it; one for all the chains of
// a loop, since a curve placed leaves the remaining ones for good.
using PlacedCurves = std::vector<bool>;

// Takes one chain out of `remaining`; the curves that stay keep their order.
CurveIndices takeChain(const std::vector<EndedCurve>& curves, CurveIndices& remaining, PlacedCurves& placed) {
    CurveIndices chain;
    bool placedAny = true;
    while (placedAny && !remaining.empty()) {
        placedAny = false;
        for (std::size_t c : remaining) {
            if (chain.empty() ? (chain.push_back(c), true) : placeInChain(curves, chain, c)) {
                placed[c] = true;
                placedAny = true;
            }
        }
        remaining.erase(std::remove_if(remaining.begin(), remaining.end(), [&](std::size_t c) { return placed[c]; }),
                        remaining.end());
    }
    return chain;
}

TrimLoop curvesAt(const std::vector<EndedCurve>& curves, const CurveIndices& indices) {
    TrimLoop loop;
    loop.reserve(indices.size());
    for (std::size_t c : indices) loop.push_back(curves[c].curve);
    return loop;
}

CurveIndices allOf(const std::vector<EndedCurve>& curves) {
    CurveIndices indices(curves.size());
    for (std::size_t c = 0; c < indices.size(); ++c) indices[c] = c;
    return indices;
}

// A straight degree 1 curve from `from` to `to`, or null.
ProCurvedata* makeBridge(const ProPoint3d& from, const ProPoint3d& to) {
    double* knots = newToolkitArray<double>(4);
    ProPoint3d* points = newToolkitArray<ProPoint3d>(2);
    ProCurvedata* bridge = nullptr;
    if (knots == nullptr || points == nullptr || ProCurvedataAlloc(&bridge) != PRO_TK_NO_ERROR || bridge == nullptr) {
        freeToolkitArray(knots);
        freeToolkitArray(points);
        return nullptr;
    }
    const double unitKnots[4] = {0.0, 0.0, 1.0, 1.0};
    std::copy(unitKnots, unitKnots + 4, knots);
    std::copy(from, from + 3, points[0]);
    std::copy(to, to + 3, points[1]);
    // The arrays are handed over here, kept or copied: never freed after.
    if (ProBsplinedataInit(1, knots, nullptr, points, 4, 2, bridge) != PRO_TK_NO_ERROR) {
        ProCurvedataMemoryFree(bridge);
        return nullptr;
    }
    return bridge;
}

}  // namespace

TrimLoop chainTrimCurves(TrimLoop& remaining) {
    const std::vector<EndedCurve> curves = readEnds(remaining);
    CurveIndices left = allOf(curves);
    PlacedCurves placed(curves.size(), false);
    const TrimLoop chain = curvesAt(curves, takeChain(curves, left, placed));
    remaining = curvesAt(curves, left);
    return chain;
}

void bridgeTrimChains(std::vector<TrimLoop>& chains) {
    const std::size_t n = chains.size();
    for (std::size_t i = 0; i < n; ++i) {
        TrimLoop& from = chains[i];
        const TrimLoop& to = chains[(i + 1) % n];
        if (from.empty() || to.empty()) continue;
        const BsplineCurveValues last(from.back(), BsplineCurveValues::Parts::PointsOnly);
        const BsplineCurveValues first(to.front(), BsplineCurveValues::Parts::PointsOnly);
        if (last.pointCount == 0 || first.pointCount == 0) continue;
        if (ProCurvedata* bridge = makeBridge(last.points[last.pointCount - 1], first.points[0])) {
            from.push_back(bridge);
        }
    }
}

TrimLoop assembleTrimLoops(TrimLoop curves) {
    const std::vector<EndedCurve> ended = readEnds(curves);
    CurveIndices remaining = allOf(ended);
    PlacedCurves placed(ended.size(), false);
    std::vector<TrimLoop> chains;
    while (!remaining.empty()) chains.push_back(curvesAt(ended, takeChain(ended, remaining, placed)));
    if (chains.size() >= 2) bridgeTrimChains(chains);
    TrimLoop loop;
    for (TrimLoop& chain : chains) loop.insert(loop.end(), chain.begin(), chain.end());
    return loop;
}
