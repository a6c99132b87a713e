/*
 * Sends a solid's surfaces as one mesh object per distinct material. Each surface's material is
 * read first and the surface indices are grouped by that record. Then each group's mesh arrays are
 * emptied, filled by tessellating its surfaces in order, and sent. With NURBS on, the interface
 * data and the edge and surface maps are collected once up front, and each group is wrapped in its
 * own scene group.
 */
#include <cstdint>

#include "creo_plugin/MaterialRecord.h"
#include "creo_plugin/MeshObject.h"
#include "creo_plugin/NurbsSurfaces.h"
#include "creo_plugin/PluginState.h"
#include "creo_plugin/SolidExport.h"
#include "creo_plugin/SurfaceMaterial.h"
#include "creo_plugin/SurfaceTessellation.h"
#include "creo_plugin/TessellationInput.h"
#include "importers/sceneapi/noxScene_api.h"
#include "importers/sceneapi/noxSceneapi_oo.h"

namespace {

// Flags set on each NURBS group right after it opens.
constexpr unsigned kNurbsGroupFlags = 0x10400;

}  // namespace

void exportSurfaceMeshes(PluginState& state, const std::set<int>& jobSurfaceIds,
                         const std::vector<ProSurface>& surfaces, ProSolid model, const ComponentPath& fullPath,
                         bool exportGeometry) {
    noxScene_api* api = state.sceneApi();
    // Without geometry export or a scene API, nothing is read or sent.
    if (!exportGeometry || api == nullptr) return;
    const std::string modelName = solidModelName(model);
    ProSurfaceTessellationInput input = makeTessellationInput(state, model, state.settings.tessellationQuality);
    const ModelLook look = readModelLook(model, true);

    const bool nurbs = state.settings.includeNURBS;
    EdgeIndexMap edgeIndexMap;
    NurbsSurfaceMap nurbsSurfaceMap;
    // The surface map points into the interface data, so it lives to the end.
    ProIntfData intfData =
        nurbs ? collectNurbsSurfaces(state, model, jobSurfaceIds, surfaces, edgeIndexMap, nurbsSurfaceMap) : nullptr;

    MaterialGroupMap groups;
    for (std::size_t p = 0; p < surfaces.size(); ++p) {
        ProGeomitem item;
        // When the surface yields no item, the material falls back to the model's look or the
        // itemless look.
        const bool hasItem = ProSurfaceToGeomitem(model, surfaces[p], &item) == PRO_TK_NO_ERROR;
        const MaterialRecord record = readSurfaceMaterial(state, modelName.c_str(), hasItem ? &item : nullptr,
                                                          fullPath, look.appearance(), look.texture());
        // Equal records share one group, and indices are stored so the later pass can find the
        // ProSurface again. Example: surfaces 0 and 2 red and surface 1 blue give two groups,
        // {0,2} and {1}.
        groups[record].push_back(static_cast<std::int32_t>(p));
    }

    for (const auto& group : groups) {
        if (nurbs) {
            state.sceneWrapper->begin_group(modelName);
            api->set_flags(kNurbsGroupFlags);
        }
        state.meshBuffers.emptyMeshArrays();
        // Restarted per group because the arrays were just emptied; each appended tessellation
        // shifts its facet indices by the vertices already in the group.
        int vertexOffset = 0;
        for (std::int32_t position : group.second) {
            tessellateSurface(state, surfaces[position], group.first, model, modelName, intfData, edgeIndexMap,
                              jobSurfaceIds, input, vertexOffset, nurbsSurfaceMap);
        }
        sendMeshObject(state, modelName, group.first, true);
        if (nurbs) api->end_group();
    }

    if (intfData != nullptr) ProIntfDataFree(intfData);
    // The input may be null when Creo could not allocate it.
    if (input != nullptr) ProSurfacetessellationinputFree(input);
}
