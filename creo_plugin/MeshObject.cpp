#include "creo_plugin/MeshObject.h"

#include <cstdint>

#include "creo_plugin/MaterialEmit.h"
#include "creo_plugin/PluginState.h"
#include "importers/sceneapi/noxScene_api.h"
#include "importers/sceneapi/noxSceneapi_oo.h"

namespace {

namespace vt = noxScene_value_type;

void sendArray(noxScene_api& api, const char* name, int elementCode, const void* data, std::size_t count) {
    const noxScene_array array{data, static_cast<std::int32_t>(count)};
    api.set_parameter(name, vt::ARRAY | elementCode, &array);
}

}  // namespace

std::string solidModelName(ProSolid solid) {
    ProName wide = L"";
    ProCharName narrow = "";
    if (ProMdlNameGet(solid, wide) != PRO_TK_NO_ERROR) return std::string();
    return tkWideToChar(wide, narrow) == nullptr ? std::string() : std::string(narrow);
}

ModelLook readModelLook(ProSolid solid, bool withTexture) {
    ModelLook look;
    ProModelitem item;
    if (ProMdlToModelitem(solid, &item) != PRO_TK_NO_ERROR) return look;
    look.hasAppearance = ProSurfaceAppearancepropsGet(&item, &look.appearanceProps) == PRO_TK_NO_ERROR;
    if (withTexture) look.hasTexture = ProSurfaceTexturepropsGet(&item, &look.textureProps) == PRO_TK_NO_ERROR;
    return look;
}

void sendMeshObject(PluginState& state, const std::string& modelName, const MaterialRecord& record, bool withUvs) {
    const MeshBuffers& mesh = state.meshBuffers;
    if (mesh.meshVertices.empty() || mesh.meshTriangles.empty() || state.sceneWrapper == nullptr) return;
    noxScene_api* api = state.sceneWrapper->get_api();
    if (api == nullptr) return;
    const std::size_t vertexCount = mesh.meshVertices.size() / 3;
    api->begin_object(modelName.c_str(), true);
    api->begin_geometry("triangles");
    sendArray(*api, "vertices", vt::FLOAT3, mesh.meshVertices.data(), vertexCount);
    if (!mesh.meshNormals.empty() && mesh.meshNormals.size() == 3 * vertexCount) {
        sendArray(*api, "normals", vt::FLOAT3, mesh.meshNormals.data(), vertexCount);
    }
    if (withUvs && !mesh.meshUvs.empty() && mesh.meshUvs.size() == 2 * vertexCount) {
        sendArray(*api, "uv_tex", vt::FLOAT, mesh.meshUvs.data(), mesh.meshUvs.size());
    }
    sendArray(*api, "triangles", vt::INT, mesh.meshTriangles.data(), mesh.meshTriangles.size());
    api->end_geometry();
    emitMaterial(state, modelName.c_str(), record);
    api->end_object();
}
