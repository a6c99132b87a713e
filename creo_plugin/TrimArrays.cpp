/*
 * Sends the trim arrays collected in the mesh buffers to the scene wrapper as named parameters.
 */
#include "creo_plugin/TrimArrays.h"

#include "creo_plugin/PluginState.h"
#include "importers/sceneapi/noxSceneapi_oo.h"

void emitTrimArrays(PluginState& state) {
    const MeshBuffers& b = state.meshBuffers;
    // Only the four integer arrays are checked; once they are non-empty, all eight are sent, the
    // four double arrays as they stand.
    if (b.trimNedges.empty() || b.trimInside.empty() || b.edgeOrder.empty() || b.edgeNknots.empty()) return;
    nox::noxSceneapi_oo* wrapper = state.sceneWrapper;
    // Without a scene wrapper, nothing is sent.
    if (wrapper == nullptr) return;
    wrapper->set_int_array_param("trim_nedges", b.trimNedges);
    wrapper->set_int_array_param("trim_inside", b.trimInside);
    wrapper->set_int_array_param("edge_order", b.edgeOrder);
    wrapper->set_int_array_param("edge_nknots", b.edgeNknots);
    wrapper->set_double_array_param("edge_min", b.edgeMin);
    wrapper->set_double_array_param("edge_max", b.edgeMax);
    wrapper->set_double_array_param("edge_knot", b.edgeKnot);
    wrapper->set_double_array_param("edge_uvw", b.edgeUvw);
}
