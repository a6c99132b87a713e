/*
 * Reads a solid's name and its own appearance, then sends the shared mesh buffers as one triangle
 * object. The material is emitted inside that object, after its geometry. Empty buffers or no open
 * scene send nothing.
 */
#include "creo_plugin/MeshObject.h"

#include "creo_plugin/MaterialEmit.h"
#include "creo_plugin/PluginState.h"
#include "importers/sceneapi/noxScene_api.h"
#include "importers/sceneapi/noxSceneapi_oo.h"

std::string solidModelName(ProSolid solid) {
    ProName wide = L"";
    ProCharName narrow = "";
    // A failure to read the name or to convert it gives an empty string, not a partial one.
    if (ProMdlNameGet(solid, wide) != PRO_TK_NO_ERROR) return std::string();
    return tkWideToChar(wide, narrow) == nullptr ? std::string() : std::string(narrow);
}

ModelLook readModelLook(ProSolid solid, bool withTexture) {
    ModelLook look;
    ProModelitem item;
    if (ProMdlToModelitem(solid, &item) != PRO_TK_NO_ERROR) return look;
    look.hasAppearance = ProSurfaceAppearancepropsGet(&item, &look.appearanceProps) == PRO_TK_NO_ERROR;
    // Without withTexture, hasTexture stays false, so texture() returns null.
    if (withTexture) look.hasTexture = ProSurfaceTexturepropsGet(&item, &look.textureProps) == PRO_TK_NO_ERROR;
    return look;
}

void sendMeshObject(PluginState& state, const std::string& modelName, const MaterialRecord& record, bool withUvs) {
    const MeshBuffers& mesh = state.meshBuffers;
    // No object is begun unless there are vertices, triangles and an open scene api, so a scene
    // never holds an empty object.
    if (mesh.meshVertices.empty() || mesh.meshTriangles.empty() || state.sceneWrapper == nullptr) return;
    noxScene_api* api = state.sceneWrapper->get_api();
    if (api == nullptr) return;
    nox::noxSceneapi_oo& wrapper = *state.sceneWrapper;
    api->begin_object(modelName.c_str(), true);
    api->begin_geometry("triangles");
    wrapper.set_float3_array_param("vertices", mesh.meshVertices);
    if (!mesh.meshNormals.empty() && !mesh.meshNormalsMisplaced) {
        wrapper.set_float3_array_param("normals", mesh.meshNormals);
    }
    if (withUvs && !mesh.meshUvs.empty() && !mesh.meshUvsMisplaced) {
        wrapper.set_float_array_param("uv_tex", mesh.meshUvs);
    }
    wrapper.set_int_array_param("triangles", mesh.meshTriangles);
    api->end_geometry();
    // The model name passed here becomes part of the material name when separateMaterials is set.
    emitMaterial(state, modelName.c_str(), record);
    api->end_object();
}
