/*
 * Sends the exact B-spline form of model surfaces to the scene interface. emitNurbsObjects looks
 * up the interface surfaces made from one model surface and, for each, empties the trim arrays and
 * visits that model surface's trim contours. It then opens an object with a "nurbs" geometry
 * block, where emitNurbsSurface sends knots, orders, parameter range and weighted control points,
 * and emitTrimArrays follows. The scene calls keep the order begin_object, begin_geometry,
 * parameters, trims, end_geometry, material, end_object. emitSurfaceNurbs only adds the material
 * callback.
 */
#include <cstdint>
#include <limits>
#include <vector>

#include "creo_plugin/MaterialEmit.h"
#include "creo_plugin/NurbsSurfaces.h"
#include "creo_plugin/TrimArrays.h"
#include "creo_plugin/TrimContourVisit.h"
#include "importers/sceneapi/noxScene_api.h"

namespace {

void sendDouble(noxScene_api& api, const char* name, double value) {
    api.set_parameter(name, noxScene_value_type::DOUBLE, &value);
}

void sendInt(noxScene_api& api, const char* name, int value) { api.set_parameter(name, noxScene_value_type::INT, &value); }

// The count is narrowed to int32 for the array header. The knot counts already come in as int, and
// emitNurbsSurface checks that 4 * nu * nv fits before it sends Pw.
void sendDoubles(noxScene_api& api, const char* name, const double* values, std::int64_t count) {
    const noxScene_array array{values, static_cast<std::int32_t>(count)};
    api.set_parameter(name, noxScene_value_type::ARRAY | noxScene_value_type::DOUBLE, &array);
}

// Frees each curve the contour visit collected, then empties the loop so it holds no pointers to
// freed data.
void releaseCurves(TrimLoop& curves) {
    for (ProCurvedata* curve : curves) ProCurvedataMemoryFree(curve);
    curves.clear();
}

}  // namespace

void emitNurbsSurface(PluginState& state, ProSurfacedata* surface) {
    noxScene_api* api = state.sceneApi();
    ProSurfaceshapedata* shape = nullptr;
    // With no export running, or unreadable shape data, no parameters go into the open geometry
    // block.
    if (api == nullptr || tkSurfaceDataGet(surface, &shape, nullptr) != PRO_TK_NO_ERROR) return;
    int degree[2] = {0, 0};
    double* uKnots = nullptr;
    double* vKnots = nullptr;
    double* weights = nullptr;
    ProPoint3d* points = nullptr;
    int ku = 0;
    int kv = 0;
    int pointCount = 0;
    // Weights may come back null. The loop below then uses a weight of 1 for every point.
    if (ProBsplinesrfdataGet(shape, degree, &uKnots, &vKnots, &weights, &points, &ku, &kv, &pointCount) !=
        PRO_TK_NO_ERROR) {
        return;
    }
    // Example: a cubic direction (degree 3) with 8 knots has 8 - 3 - 1 = 4 control points.
    const int du = degree[0];
    const int dv = degree[1];
    // The numbers of control points follow from the knots and degrees; data
    // whose knots, degrees and points do not fit together sends no surface
    // rather than reading past its arrays.
    const std::int64_t nu = static_cast<std::int64_t>(ku) - du - 1;
    const std::int64_t nv = static_cast<std::int64_t>(kv) - dv - 1;
    // The 64-bit arithmetic keeps nu * nv and 4 * nu * nv from overflowing before they are
    // compared. The last test keeps the Pw length within the int32 count that sendDoubles sends.
    if (uKnots == nullptr || vKnots == nullptr || points == nullptr || du < 0 || dv < 0 || nu < 1 || nv < 1 ||
        nu * nv > pointCount || 4 * nu * nv > std::numeric_limits<std::int32_t>::max()) {
        return;
    }
    // Pw holds x, y, z, w per control point with u varying fastest. The source is indexed i * nv +
    // j (v fastest), so the loops transpose it. Example: nu = 2, nv = 3 reads source points 0, 3,
    // 1, 4, 2, 5.
    std::vector<double> pw;
    pw.reserve(static_cast<std::size_t>(4 * nu * nv));
    for (std::int64_t j = 0; j < nv; ++j) {
        for (std::int64_t i = 0; i < nu; ++i) {
            const std::int64_t at = i * nv + j;
            pw.insert(pw.end(), {points[at][0], points[at][1], points[at][2], weights != nullptr ? weights[at] : 1.0});
        }
    }
    // The range is the span the surface is defined on, from knot du to knot nu. Example: 8 knots
    // and degree 3 give umin = uKnots[3] and umax = uKnots[4].
    sendDouble(*api, "umin", uKnots[du]);
    sendDouble(*api, "umax", uKnots[nu]);
    sendDouble(*api, "vmin", vKnots[dv]);
    sendDouble(*api, "vmax", vKnots[nv]);
    // Order is degree plus one.
    sendInt(*api, "uorder", du + 1);
    sendInt(*api, "vorder", dv + 1);
    // The full knot vectors go out unchanged, ku and kv entries long.
    sendDoubles(*api, "uknot", uKnots, ku);
    sendDoubles(*api, "vknot", vKnots, kv);
    sendDoubles(*api, "Pw", pw.data(), static_cast<std::int64_t>(pw.size()));
}

void emitNurbsObjects(PluginState& state, ProSurface surface, ProSolid solid, const std::string& modelName,
                      ProIntfData intfData, const EdgeIndexMap& edgeIndexMap, const std::set<int>& jobSurfaceIds,
                      const NurbsSurfaceMap& nurbsSurfaceMap, const std::function<void()>& emitObjectMaterial) {
    // Nothing is sent when NURBS are off, the surface id cannot be read, or the map has no entry
    // for the id.
    if (!state.settings.includeNURBS) return;
    int id = 0;
    if (ProSurfaceIdGet(surface, &id) != PRO_TK_NO_ERROR) return;
    const auto entry = nurbsSurfaceMap.find(id);
    if (entry == nurbsSurfaceMap.end()) return;
    const std::vector<ProSurfacedata*> interfaceSurfaces = entry->second;
    for (ProSurfacedata* interfaceSurface : interfaceSurfaces) {
        // The arrays are emptied before every interface surface, null ones included, so no object
        // carries trims left from the previous one.
        state.meshBuffers.emptyTrimArrays();
        if (interfaceSurface == nullptr) continue;
        // Each pass visits the whole model surface's contours again, so every interface surface
        // made from it gets the same trims.
        TrimVisitData visit{solid, surface, intfData, &edgeIndexMap, jobSurfaceIds, {}};
        ProSurfaceContourVisit(surface, visitTrimContour, nullptr, &visit);
        // The visit's curves are freed before anything is sent.
        releaseCurves(visit.curves);
        noxScene_api* api = state.sceneApi();
        if (api == nullptr) continue;
        api->begin_object(modelName.c_str(), true);
        api->begin_geometry("nurbs");
        emitNurbsSurface(state, interfaceSurface);
        emitTrimArrays(state);
        api->end_geometry();
        // The material block goes after end_geometry but inside the object; an empty callback
        // sends none.
        if (emitObjectMaterial) emitObjectMaterial();
        api->end_object();
    }
}

void emitSurfaceNurbs(PluginState& state, ProSurface surface, const MaterialRecord& record, ProSolid solid,
                      const std::string& modelName, ProIntfData intfData, const EdgeIndexMap& edgeIndexMap,
                      const std::set<int>& jobSurfaceIds, const NurbsSurfaceMap& nurbsSurfaceMap) {
    // The lambda captures by reference, which holds because it runs only within this call.
    emitNurbsObjects(state, surface, solid, modelName, intfData, edgeIndexMap, jobSurfaceIds, nurbsSurfaceMap,
                     [&]() { emitMaterial(state, modelName.c_str(), record); });
}
