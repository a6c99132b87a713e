#include "creo_plugin/TrimArrays.h"

#include <cstdint>
#include <vector>

#include "creo_plugin/PluginState.h"
#include "importers/sceneapi/noxScene_api.h"
#include "importers/sceneapi/noxSceneapi_oo.h"

namespace {

template <typename T>
void sendArray(noxScene_api& api, const char* name, int elementCode, const std::vector<T>& values) {
    const noxScene_array array{values.data(), static_cast<std::int32_t>(values.size())};
    api.set_parameter(name, noxScene_value_type::ARRAY | elementCode, &array);
}

}  // namespace

void emitTrimArrays(PluginState& state) {
    const MeshBuffers& b = state.meshBuffers;
    if (b.trimNedges.empty() || b.trimInside.empty() || b.edgeOrder.empty() || b.edgeNknots.empty()) return;
    noxScene_api* api = state.sceneWrapper != nullptr ? state.sceneWrapper->get_api() : nullptr;
    if (api == nullptr) return;
    sendArray(*api, "trim_nedges", noxScene_value_type::INT, b.trimNedges);
    sendArray(*api, "trim_inside", noxScene_value_type::INT, b.trimInside);
    sendArray(*api, "edge_order", noxScene_value_type::INT, b.edgeOrder);
    sendArray(*api, "edge_nknots", noxScene_value_type::INT, b.edgeNknots);
    sendArray(*api, "edge_min", noxScene_value_type::DOUBLE, b.edgeMin);
    sendArray(*api, "edge_max", noxScene_value_type::DOUBLE, b.edgeMax);
    sendArray(*api, "edge_knot", noxScene_value_type::DOUBLE, b.edgeKnot);
    sendArray(*api, "edge_uvw", noxScene_value_type::DOUBLE, b.edgeUvw);
}
