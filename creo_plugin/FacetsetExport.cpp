#include <array>

#include "creo_plugin/MeshObject.h"
#include "creo_plugin/PluginState.h"
#include "creo_plugin/SolidExport.h"
#include "creo_plugin/SurfaceMaterial.h"

namespace {

// The three corners and the normal of a facet; false when any of them cannot
// be read, so that no unset value reaches the mesh. The vertices are freed
// whenever they were handed out.
bool readFacet(ProFacet facet, std::array<Pro3dPnt, 3>& corners, ProVector normal) {
    ProFacetVertex* vertices = nullptr;
    if (ProFacetVerticesGet(facet, &vertices) != PRO_TK_NO_ERROR || vertices == nullptr) return false;
    bool complete = ProFacetNormalGet(facet, normal) == PRO_TK_NO_ERROR;
    for (int i = 0; i < 3 && complete; ++i) {
        complete = ProFacetvertexPointGet(vertices[i], corners[i]) == PRO_TK_NO_ERROR;
    }
    ProFacetverticesFree(vertices);
    return complete;
}

}  // namespace

void exportFacetsets(PluginState& state, const std::vector<ProFacet>& facets, ProSolid model,
                     const ComponentPath& fullPath, bool exportGeometry) {
    if (!exportGeometry) return;
    const std::string modelName = solidModelName(model);
    const ModelLook look = readModelLook(model, false);
    const MaterialRecord record =
        readSurfaceMaterial(state, modelName.c_str(), nullptr, fullPath, look.appearance(), nullptr);

    MeshBuffers& mesh = state.meshBuffers;
    mesh.emptyMeshArrays();
    std::int32_t n = 0;
    for (ProFacet facet : facets) {
        std::array<Pro3dPnt, 3> corners;
        ProVector normal;
        if (!readFacet(facet, corners, normal)) continue;
        for (const Pro3dPnt& corner : corners) {
            for (int axis = 0; axis < 3; ++axis) mesh.meshVertices.push_back(static_cast<float>(corner[axis]));
            for (int axis = 0; axis < 3; ++axis) mesh.meshNormals.push_back(static_cast<float>(normal[axis]));
            mesh.meshTriangles.push_back(n++);
        }
    }
    sendMeshObject(state, modelName, record, false);
}
