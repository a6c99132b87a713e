/*
 * Puts a trim loop in the turn its contour's traversal asks for. The control points of its curves
 * form a polygon, and the turn at the polygon's lowest vertex gives the loop's orientation. A loop
 * turned the wrong way has each curve replaced by its reverse, and the list is reversed as well.
 * reverseBsplineCurve builds each reversed curve in newly allocated arrays, and orientTrimLoop
 * frees every curve it replaces.
 */
#include "creo_plugin/TrimOrientation.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "creo_plugin/BsplineCurveValues.h"

namespace {

// Control points 0 to n - 2 of every curve in loop order, without
// repeating the point appended last.
std::vector<TrimPoint> controlPolygon(const TrimLoop& loop) {
    std::vector<TrimPoint> polygon;
    for (ProCurvedata* curve : loop) {
        const BsplineCurveValues values(curve, BsplineCurveValues::Parts::PointsOnly);
        // A curve with fewer than two points adds nothing to the polygon.
        for (int i = 0; i + 1 < values.pointCount; ++i) {
            const TrimPoint point{values.points[i][0], values.points[i][1]};
            if (!polygon.empty() && polygon.back().u == point.u && polygon.back().v == point.v) continue;
            polygon.push_back(point);
        }
    }
    return polygon;
}

bool turnsClockwise(const std::vector<TrimPoint>& polygon) {
    const std::size_t n = polygon.size();
    // The lowest vertex is taken by u first, then by v; that vertex is convex, so the turn there
    // gives the whole polygon's turn.
    std::size_t lowest = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const TrimPoint& p = polygon[i];
        const TrimPoint& best = polygon[lowest];
        if (p.u < best.u || (p.u == best.u && p.v < best.v)) lowest = i;
    }
    const TrimPoint& c = polygon[lowest];
    const TrimPoint& p = polygon[(lowest + n - 1) % n];
    const TrimPoint& q = polygon[(lowest + 1) % n];
    // Example: for (0,0), (1,0), (0,1) the lowest vertex is index 0, p is (0,1) and q is (1,0), so
    // cross = 0·(-1) - (-1)·1 = 1, which is counter-clockwise. A polygon of one or two points
    // gives 0 and counts as counter-clockwise.
    const double cross = (c.u - p.u) * (q.v - p.v) - (c.v - p.v) * (q.u - p.u);
    return cross < 0;
}

}  // namespace

ProError reverseBsplineCurve(ProCurvedata* source, ProCurvedata* target) {
    const BsplineCurveValues from(source);
    if (!from.readable()) return PRO_TK_GENERAL_ERROR;
    // Without knots there is no parameter range to keep.
    if (from.knotCount == 0) return PRO_TK_BAD_INPUTS;
    const int nk = from.knotCount;
    const int np = from.pointCount;
    double* knots = newToolkitArray<double>(nk);
    double* weights = from.weights != nullptr ? newToolkitArray<double>(np) : nullptr;
    ProPoint3d* points = newToolkitArray<ProPoint3d>(np);
    if (knots == nullptr || points == nullptr || (from.weights != nullptr && weights == nullptr)) {
        freeToolkitArray(knots);
        freeToolkitArray(weights);
        freeToolkitArray(points);
        return PRO_TK_OUT_OF_MEMORY;
    }
    const double* k = from.knots;
    knots[0] = k[0];
    // Example: knots 0,0,1,3,3 have the gaps 0,1,2,0; taken in reverse they give 0,0,2,3,3, which
    // still runs from 0 to 3.
    for (int i = 1; i < nk; ++i) knots[i] = knots[i - 1] + (k[nk - i] - k[nk - i - 1]);
    for (int i = 0; i < np; ++i) {
        if (weights != nullptr) weights[i] = from.weights[np - 1 - i];
        for (int c = 0; c < 3; ++c) points[i][c] = from.points[np - 1 - i][c];
    }
    // The new arrays now belong to the target whatever the result; only the
    // source's arrays are freed, when `from` goes.
    return ProBsplinedataInit(from.degree, knots, weights, points, nk, np, target);
}

void orientTrimLoop(TrimLoop& loop, int traversal) {
    if (traversal != PRO_CONTOUR_TRAV_EXTERNAL && traversal != PRO_CONTOUR_TRAV_INTERNAL) return;
    const std::vector<TrimPoint> polygon = controlPolygon(loop);
    if (polygon.empty()) return;
    const bool clockwise = turnsClockwise(polygon);
    // External loops are turned when they run clockwise, internal ones when they run
    // counter-clockwise.
    const bool reverse = traversal == PRO_CONTOUR_TRAV_EXTERNAL ? clockwise : !clockwise;
    if (!reverse) return;
    TrimLoop reversed;
    for (ProCurvedata* curve : loop) {
        ProCurvedata* turned = nullptr;
        if (ProCurvedataAlloc(&turned) == PRO_TK_NO_ERROR && turned != nullptr) {
            if (reverseBsplineCurve(curve, turned) == PRO_TK_NO_ERROR) {
                reversed.push_back(turned);
            } else {
                ProCurvedataMemoryFree(turned);
            }
        }
        // The original is freed in every case, so afterwards the loop holds only the reversed
        // copies.
        ProCurvedataMemoryFree(curve);
    }
    // Each reversed curve runs end to start, so the list order is reversed too, which keeps each
    // curve's end at the next curve's start.
    std::reverse(reversed.begin(), reversed.end());
    loop = std::move(reversed);
}
