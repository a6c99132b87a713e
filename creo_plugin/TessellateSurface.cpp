/*
 * Ties the two per-surface steps together: the retried tessellation is appended only when one came
 * back, and emitSurfaceNurbs is called after it either way.
 */
#include "creo_plugin/PluginState.h"
#include "creo_plugin/SurfaceTessellation.h"

void tessellateSurface(PluginState& state, ProSurface surface, const MaterialRecord& record, ProSolid solid,
                       const std::string& modelName, ProIntfData intfData, const EdgeIndexMap& edgeIndexMap,
                       const std::set<int>& jobSurfaceIds, ProSurfaceTessellationInput input, int& vertexOffset,
                       const NurbsSurfaceMap& nurbsSurfaceMap) {
    // appendTessellation frees the tessellation, so it is not used after this call.
    if (ProTessellation tessellation = tessellateWithRetries(state, surface, solid, input)) {
        appendTessellation(state, tessellation, vertexOffset);
    }
    emitSurfaceNurbs(state, surface, record, solid, modelName, intfData, edgeIndexMap, jobSurfaceIds, nurbsSurfaceMap);
}
