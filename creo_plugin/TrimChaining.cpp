#include "creo_plugin/TrimChaining.h"

#include <cmath>
#include <cstddef>

#include "creo_plugin/BsplineCurveValues.h"

namespace {

bool meets(const TrimPoint& a, const TrimPoint& b) {
    return std::fabs(a.u - b.u) < kTrimJoinTolerance && std::fabs(a.v - b.v) < kTrimJoinTolerance;
}

// Places `curve` right after or right before the first chain curve it meets.
bool placeInChain(TrimLoop& chain, ProCurvedata* curve) {
    CurveEnds ends;
    if (!readCurveEnds(curve, ends)) return false;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        CurveEnds link;
        if (!readCurveEnds(chain[i], link)) continue;
        if (meets(link.end, ends.start)) {
            chain.insert(chain.begin() + static_cast<std::ptrdiff_t>(i) + 1, curve);
            return true;
        }
        if (meets(link.start, ends.end)) {
            chain.insert(chain.begin() + static_cast<std::ptrdiff_t>(i), curve);
            return true;
        }
    }
    return false;
}

// A straight degree 1 curve from `from` to `to`, or null.
ProCurvedata* makeBridge(const ProPoint3d& from, const ProPoint3d& to) {
    const double knots[4] = {0.0, 0.0, 1.0, 1.0};
    const ProPoint3d points[2] = {{from[0], from[1], from[2]}, {to[0], to[1], to[2]}};
    ProCurvedata* bridge = nullptr;
    if (ProCurvedataAlloc(&bridge) != PRO_TK_NO_ERROR || bridge == nullptr) return nullptr;
    if (ProBsplinedataInit(1, knots, nullptr, points, 4, 2, bridge) != PRO_TK_NO_ERROR) {
        ProCurvedataMemoryFree(bridge);
        return nullptr;
    }
    return bridge;
}

}  // namespace

TrimLoop chainTrimCurves(TrimLoop& remaining) {
    TrimLoop chain;
    bool placedAny = true;
    while (placedAny && !remaining.empty()) {
        placedAny = false;
        for (std::size_t i = 0; i < remaining.size();) {
            ProCurvedata* curve = remaining[i];
            const bool placed = chain.empty() ? (chain.push_back(curve), true) : placeInChain(chain, curve);
            if (placed) {
                remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i));
                placedAny = true;
            } else {
                ++i;
            }
        }
    }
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
    std::vector<TrimLoop> chains;
    while (!curves.empty()) chains.push_back(chainTrimCurves(curves));
    if (chains.size() >= 2) bridgeTrimChains(chains);
    TrimLoop loop;
    for (TrimLoop& chain : chains) loop.insert(loop.end(), chain.begin(), chain.end());
    return loop;
}
