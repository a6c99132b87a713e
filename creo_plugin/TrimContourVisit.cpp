/*
 * Visits a surface's contours and the edges of each, turning them into trim loops in the mesh
 * buffers. For each contour, visitTrimContour opens a new edge count and lets visitTrimEdge
 * collect each edge's UV curve for the visited surface, reversed to run along the contour. It then
 * assembles and orients those curves into one loop, appends them to the edge arrays, and records
 * whether the loop is inside. Curves are released here once appended or rejected.
 */
#include "creo_plugin/TrimContourVisit.h"

#include <limits>

#include "creo_plugin/BsplineCurveValues.h"
#include "creo_plugin/PluginState.h"
#include "creo_plugin/TrimChaining.h"
#include "creo_plugin/TrimOrientation.h"

namespace {

void releaseCurve(ProCurvedata* curve) {
    if (curve != nullptr) ProCurvedataMemoryFree(curve);
}

// Appends one curve of a loop to the trim arrays; false when its values
// cannot be read, in which case nothing is appended.
bool appendTrimCurve(MeshBuffers& buffers, ProCurvedata* curve) {
    // Precondition: visitTrimContour has pushed this contour's entry onto trimNedges, which the
    // count below raises through back().
    const BsplineCurveValues values(curve);
    if (!values.readable()) return false;
    // Order is degree plus one. Example: a degree 1 bridge with knots 0,0,1,1 adds order 2, four
    // knots, min 0, max 1 and two uvw triples.
    buffers.edgeOrder.push_back(values.degree + 1);
    // Starting at the extremes, so the first knot sets both bounds.
    double low = std::numeric_limits<double>::max();
    double high = -std::numeric_limits<double>::max();
    for (int i = 0; i < values.knotCount; ++i) {
        const double k = values.knots[i];
        buffers.edgeKnot.push_back(k);
        if (low > k) low = k;
        if (k > high) high = k;
    }
    buffers.edgeNknots.push_back(values.knotCount);
    buffers.trimNedges.back() += 1;
    buffers.edgeMin.push_back(low);
    buffers.edgeMax.push_back(high);
    for (int i = 0; i < values.pointCount; ++i) {
        buffers.edgeUvw.push_back(values.points[i][0]);
        buffers.edgeUvw.push_back(values.points[i][1]);
        // Each control point becomes u, v and its weight, which is 1.0 when the curve has no
        // weights.
        buffers.edgeUvw.push_back(values.weights != nullptr ? values.weights[i] : 1.0);
    }
    return true;
}

// The UV curve of an edge on the visited surface, with its direction there,
// or null. Releases the curve of the other side.
ProCurvedata* chooseEdgeCurve(const TrimVisitData& visit, const int surfaceIds[2], const ProEdgeDir directions[2],
                              ProCurvedata* curves[2], ProEdgeDir& direction) {
    int side = -1;
    int surfaceId = 0;
    // When the surface id cannot be read, side stays -1 and both curves are released.
    if (ProSurfaceIdGet(visit.surface, &surfaceId) == PRO_TK_NO_ERROR) {
        if (surfaceId == surfaceIds[0]) {
            side = 0;
        } else if (surfaceId == surfaceIds[1]) {
            side = 1;
        } else if (visit.jobSurfaceIds.count(surfaceIds[0]) == 0) {
            // The interface surfaces carry ids of their own.
            side = 0;
        } else if (visit.jobSurfaceIds.count(surfaceIds[1]) == 0) {
            side = 1;
        }
    }
    for (int i = 0; i < 2; ++i) {
        // Only the unchosen side is released; the chosen curve passes to the caller.
        if (i != side) releaseCurve(curves[i]);
    }
    if (side < 0) return nullptr;
    direction = directions[side];
    return curves[side];
}

bool isReadableBspline(ProCurvedata* curve) {
    ProEnttype type = 0;
    // Only B-spline curves whose values can be read can be appended to the trim arrays.
    if (tkCurveDataTypeGet(curve, &type) != PRO_TK_NO_ERROR || type != PRO_ENT_B_SPLINE) return false;
    return BsplineCurveValues(curve).readable();
}

// The curve as it runs along the contour, or null; takes `curve` over.
ProCurvedata* alongContour(ProCurvedata* curve, ProEdgeDir direction) {
    // A direction other than 1 keeps the curve as given.
    if (direction != 1) return curve;
    ProCurvedata* reversed = nullptr;
    if (ProCurvedataAlloc(&reversed) != PRO_TK_NO_ERROR) reversed = nullptr;
    if (reversed != nullptr && reverseBsplineCurve(curve, reversed) != PRO_TK_NO_ERROR) {
        releaseCurve(reversed);
        reversed = nullptr;
    }
    // The original is released whether or not reversing worked, so a null result means the curve
    // is gone.
    releaseCurve(curve);
    return reversed;
}

}  // namespace

ProError visitTrimContour(ProContour contour, ProError, ProAppData data) {
    auto* visit = static_cast<TrimVisitData*>(data);
    MeshBuffers& buffers = getPluginState()->meshBuffers;
    ProContourTraversal traversal = PRO_CONTOUR_TRAV_NONE;
    // An unreadable traversal counts as none, which later marks the loop as not internal.
    if (ProContourTraversalGet(contour, &traversal) != PRO_TK_NO_ERROR) traversal = PRO_CONTOUR_TRAV_NONE;
    // Opens this contour's edge count, which appendTrimCurve raises once per curve appended.
    buffers.trimNedges.push_back(0);
    ProContourEdgeVisit(visit->surface, contour, visitTrimEdge, nullptr, visit);
    // Moved out and then cleared, so the next contour starts with no curves.
    TrimLoop loop = assembleTrimLoops(std::move(visit->curves));
    visit->curves.clear();
    orientTrimLoop(loop, traversal);
    bool appending = true;
    for (ProCurvedata* curve : loop) {
        // After a curve that cannot be read the loop ends with the curves
        // already appended; the rest are only released.
        if (appending) appending = appendTrimCurve(buffers, curve);
        releaseCurve(curve);
    }
    // Pushed after the curves, giving one entry per contour, as trimNedges has.
    buffers.trimInside.push_back(traversal != PRO_CONTOUR_TRAV_INTERNAL ? 1 : 0);
    return PRO_TK_NO_ERROR;
}

ProError visitTrimEdge(ProEdge edge, ProError, ProAppData data) {
    auto* visit = static_cast<TrimVisitData*>(data);
    getPluginState();
    int id = 0;
    // Every return here is PRO_TK_NO_ERROR, so a skipped edge does not stop the edge visit.
    if (ProEdgeIdGet(edge, &id) != PRO_TK_NO_ERROR || visit->edgeIndexMap == nullptr) return PRO_TK_NO_ERROR;
    const auto index = visit->edgeIndexMap->find(id);
    // Only edges in the map have interface data; the mapped value indexes it.
    if (index == visit->edgeIndexMap->end()) return PRO_TK_NO_ERROR;
    ProEdgedata* edgeData = nullptr;
    if (ProIntfDataEdgeGet(visit->intfData, index->second, &edgeData) != PRO_TK_NO_ERROR || edgeData == nullptr) {
        return PRO_TK_NO_ERROR;
    }
    ProCurvedata* curves[2] = {nullptr, nullptr};
    for (ProCurvedata*& curve : curves) {
        // A failed allocation leaves that slot null, which releaseCurve ignores.
        if (ProCurvedataAlloc(&curve) != PRO_TK_NO_ERROR) curve = nullptr;
    }
    int surfaceIds[2] = {0, 0};
    ProEdgeDir directions[2] = {0, 0};
    ProCurvedata* chosen = nullptr;
    ProEdgeDir direction = 0;
    if (ProEdgedataGet(edgeData, nullptr, surfaceIds, directions, curves) == PRO_TK_NO_ERROR) {
        chosen = chooseEdgeCurve(*visit, surfaceIds, directions, curves, direction);
    } else {
        releaseCurve(curves[0]);
        releaseCurve(curves[1]);
    }
    if (chosen != nullptr && !isReadableBspline(chosen)) {
        releaseCurve(chosen);
        chosen = nullptr;
    }
    if (chosen != nullptr) {
        if (ProCurvedata* curve = alongContour(chosen, direction)) visit->curves.push_back(curve);
    }
    // The edge data is freed on every path past its read; the chosen curve is owned separately.
    ProEdgedataMemoryFree(edgeData);
    return PRO_TK_NO_ERROR;
}
