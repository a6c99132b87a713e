/*
 * Surface, contour and edge queries over the session's geometry, plus the surface-data path.
 * ProSurfaceDataGet builds a GeometryDataHeld, an item plus its surface data, from the surface's
 * B-spline and contours, and hands it out through the ledger by the item's address.
 * ProGeomitemdataFree releases that surface data and then the allocation. In between, the contour,
 * shape and B-spline accessors hand out pointers into the held data, not copies. The two visit
 * calls log their own success before calling back, and stop at the first action that does not
 * return PRO_TK_NO_ERROR.
 */
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/call.h"
#include "platform/toolkit/pointer_text.h"
#include "platform/toolkit/pro_geometry.h"
#include "platform/toolkit/surface_data.h"

using standin::toolkit::Call;
using standin::toolkit::GeometryDataHeld;
using standin::toolkit::IntfRecipe;
using standin::toolkit::pointerText;
using standin::toolkit::session;

namespace {

// Log text naming the surface's id and model, or marking it unknown.
std::string surfaceText(ProSurface surface) {
    const pro_surface* known = session().findSurface(surface);
    if (known == nullptr) return "(unknown surface)";
    return "surface " + std::to_string(known->id) + " of " + session().describeModel(known->owner);
}

// Unknown data is shown with its pointer value, so a stale pointer can be spotted in the log.
std::string surfaceDataText(const void* data) {
    const pro_surface_data* known = standin::toolkit::findSurfaceData(data);
    return known == nullptr ? "(unknown surface data " + pointerText(data) + ")"
                            : "surface data " + std::to_string(known->id);
}

}  // namespace

ProError ProSurfaceIdGet(ProSurface surface, int* id) {
    Call call("ProSurfaceIdGet", [&] { return surfaceText(surface); });
    if (call.failed()) return call.failure();
    const pro_surface* known = call.session().findSurface(surface);
    if (known == nullptr || id == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    *id = known->id;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProSurfaceContourVisit(ProSurface surface, ProSurfaceContourVisitAction action,
                                ProSurfaceContourFilterAction filter, ProAppData data) {
    Call call("ProSurfaceContourVisit", [&] { return surfaceText(surface); });
    if (call.failed()) return call.failure();
    const pro_surface* known = call.session().findSurface(surface);
    if (known == nullptr || action == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // Logged before the callbacks run, so the log keeps the order of calls.
    const ProError result = call.done(PRO_TK_NO_ERROR);
    for (std::size_t i = 0; i < known->contours.size(); ++i) {
        ProContour contour = known->contours[i].get();
        // A filter answer of PRO_TK_CONTINUE skips that contour; any other answer lets the action
        // run.
        if (filter != nullptr && filter(contour, data) == PRO_TK_CONTINUE) continue;
        if (action(contour, PRO_TK_NO_ERROR, data) != PRO_TK_NO_ERROR) break;
    }
    return result;
}

ProError ProContourTraversalGet(ProContour contour, ProContourTraversal* traversal) {
    Call call("ProContourTraversalGet", [&] { return pointerText(contour); });
    if (call.failed()) return call.failure();
    const pro_contour* known = call.session().findContour(contour);
    if (known == nullptr || traversal == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // A contour whose traversal was never set is PRO_TK_GENERAL_ERROR, apart from bad input.
    if (!known->traversal) return call.done(PRO_TK_GENERAL_ERROR);
    *traversal = *known->traversal;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProContourEdgeVisit(ProSurface surface, ProContour contour, ProContourEdgeVisitAction action,
                             ProContourEdgeFilterAction filter, ProAppData data) {
    Call call("ProContourEdgeVisit", [&] { return surfaceText(surface); });
    if (call.failed()) return call.failure();
    const pro_surface* owner = call.session().findSurface(surface);
    const pro_contour* known = call.session().findContour(contour);
    // The contour must belong to the same model as the surface; otherwise the call is
    // PRO_TK_BAD_INPUTS.
    if (owner == nullptr || known == nullptr || action == nullptr ||
        call.session().ownerOf(contour) != owner->owner) {
        return call.done(PRO_TK_BAD_INPUTS);
    }
    const ProError result = call.done(PRO_TK_NO_ERROR);
    const std::vector<int> edgeIds = known->edgeIds;  // an action may change the model
    for (int id : edgeIds) {
        ProEdge edge = owner->owner->edges.find(id);
        // Ids that the model no longer holds are skipped without any report.
        if (edge == nullptr) continue;
        if (filter != nullptr && filter(edge, data) == PRO_TK_CONTINUE) continue;
        if (action(edge, PRO_TK_NO_ERROR, data) != PRO_TK_NO_ERROR) break;
    }
    return result;
}

ProError ProEdgeIdGet(ProEdge edge, int* id) {
    Call call("ProEdgeIdGet", [&] { return pointerText(edge); });
    if (call.failed()) return call.failure();
    const pro_edge* known = call.session().findEdge(edge);
    if (known == nullptr || id == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    *id = known->id;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProSurfaceDataGet(ProSurface surface, ProGeomitemdata** data) {
    Call call("ProSurfaceDataGet", [&] { return surfaceText(surface); });
    if (call.failed()) return call.failure();
    const pro_surface* known = call.session().findSurface(surface);
    if (known == nullptr || data == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // One owner keeps the item and its surface data together, so the item's pointer to `surface`
    // stays valid as long as the held object does.
    auto held = std::make_unique<GeometryDataHeld>();
    std::vector<IntfRecipe::Contour> contours;
    for (const auto& contour : known->contours) {
        // A contour with no traversal set is passed on as 0.
        contours.push_back(IntfRecipe::Contour{contour->traversal.value_or(0), contour->edgeIds});
    }
    standin::toolkit::fillSurfaceData(held->surface, known->id, known->bspline, contours);
    held->item.obj_type = standin::toolkit::kItemSurface;
    held->item.data.p_surface_data = &held->surface;
    ProGeomitemdata* item = &held->item;
    // The item's address is the ledger key, and ProGeomitemdataFree looks the item up by that
    // address.
    call.session().ledger().handOut(standin::toolkit::Allocation::GeometryData, item, std::move(held));
    *data = item;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProGeomitemdataFree(ProGeomitemdata** data) {
    Call call("ProGeomitemdataFree", [&] { return data == nullptr ? "(null)" : pointerText(*data); });
    if (call.failed()) return call.failure();
    if (data == nullptr || *data == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    auto* held = dynamic_cast<GeometryDataHeld*>(
        call.session().ledger().find(standin::toolkit::Allocation::GeometryData, *data));
    // The surface data's own contents are released before the holder goes. releaseAllocation still
    // runs when the lookup finds nothing, and then decides the result.
    if (held != nullptr) standin::toolkit::releaseSurfaceData(held->surface);
    if (!call.session().releaseAllocation(standin::toolkit::Allocation::GeometryData, *data, "ProGeomitemdataFree")) {
        return call.done(PRO_TK_BAD_INPUTS);
    }
    *data = nullptr;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProSurfacedataContourArrayGet(ProSurfacedata* data, ProContourdata** contours) {
    Call call("ProSurfacedataContourArrayGet", [&] { return surfaceDataText(data); });
    if (call.failed()) return call.failure();
    const pro_surface_data* known = standin::toolkit::findSurfaceData(data);
    // Surface data that holds no contour array is refused as PRO_TK_BAD_INPUTS.
    if (known == nullptr || contours == nullptr || known->contours == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    *contours = known->contours;
    return call.done(PRO_TK_NO_ERROR);
}

ProError tkSurfaceDataGet(ProSurfacedata* data, ProSurfaceshapedata** shape, int* id) {
    Call call("tkSurfaceDataGet", [&] { return surfaceDataText(data); });
    if (call.failed()) return call.failure();
    pro_surface_data* known = standin::toolkit::findSurfaceData(data);
    if (known == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // Both outputs are optional; a null output is simply skipped.
    if (shape != nullptr) *shape = &known->shape;
    if (id != nullptr) *id = known->id;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProBsplinesrfdataGet(ProSurfaceshapedata* shape, int degree[2], double** u_knots, double** v_knots,
                              double** weights, ProPoint3d** points, int* num_u_knots, int* num_v_knots,
                              int* num_points) {
    // Lets the Point3 vector be handed out directly as a ProPoint3d array below.
    static_assert(sizeof(standin::toolkit::Point3) == sizeof(ProPoint3d), "points are three doubles");
    Call call("ProBsplinesrfdataGet", [&] { return pointerText(shape); });
    if (call.failed()) return call.failure();
    pro_surface_shape* known = standin::toolkit::findSurfaceShape(shape);
    if (known == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // A shape with no B-spline form is PRO_TK_E_NOT_FOUND, not bad input.
    if (!known->bspline) return call.done(PRO_TK_E_NOT_FOUND);
    standin::toolkit::BsplineSurface& surface = *known->bspline;
    if (!standin::toolkit::holdsOneWeightPerPoint(surface)) {
        call.session().reportMisuse("a B-spline surface whose weights are not one per control point");
        return call.done(PRO_TK_BAD_INPUTS);
    }
    if (degree != nullptr) {
        degree[0] = surface.uDegree;
        degree[1] = surface.vDegree;
    }
    // Empty vectors are handed out as null instead of an empty vector's data().
    if (u_knots != nullptr) *u_knots = surface.uKnots.empty() ? nullptr : surface.uKnots.data();
    if (v_knots != nullptr) *v_knots = surface.vKnots.empty() ? nullptr : surface.vKnots.data();
    // A non-rational surface gives null weights.
    if (weights != nullptr) *weights = surface.weights ? surface.weights->data() : nullptr;
    if (points != nullptr) {
        *points = surface.points.empty() ? nullptr : reinterpret_cast<ProPoint3d*>(surface.points.data());
    }
    // Counts are vector sizes, so they always agree with the arrays handed out above.
    if (num_u_knots != nullptr) *num_u_knots = static_cast<int>(surface.uKnots.size());
    if (num_v_knots != nullptr) *num_v_knots = static_cast<int>(surface.vKnots.size());
    if (num_points != nullptr) *num_points = static_cast<int>(surface.points.size());
    return call.done(PRO_TK_NO_ERROR);
}
