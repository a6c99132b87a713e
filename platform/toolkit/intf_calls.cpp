/*
 * Implements the interface-data calls over records kept in the session's ledger. ProIntfDataAlloc
 * hands out an empty record, ProPartToProIntfData fills it once from the model's own recipe or one
 * derived from the model, and the count and get calls then read it; before conversion every reader
 * treats the handle as unknown. Edge and quilt gets make new ledger records that the caller frees
 * with ProEdgedataMemoryFree or ProQuiltdataMemoryFree, whereas a surface get hands out surface
 * data held inside the interface data. Each call first lets Call decide whether it fails outright
 * and reports every result through call.done.
 */
#include <cstdio>
#include <string>

#include "platform/toolkit/array_ledger.h"
#include "platform/toolkit/call.h"
#include "platform/toolkit/pointer_text.h"
#include "platform/toolkit/intf_data.h"
#include "platform/toolkit/pro_intf.h"

using standin::toolkit::Allocation;
using standin::toolkit::Call;
using standin::toolkit::IntfRecipe;
using standin::toolkit::pointerText;
using standin::toolkit::session;

namespace {

// Description for the get calls: the handle's text, a comma and the index, so a trace shows which
// element was asked for.
std::string indexText(ProIntfData data, int index) { return pointerText(data) + ", " + std::to_string(index); }

// Converted interface data behind a handle, or null.
pro_intf_data* findConverted(ProIntfData data) {
    pro_intf_data* known = session().ledger().findValue<pro_intf_data>(Allocation::InterfaceData, data);
    return known != nullptr && known->converted ? known : nullptr;
}

// Shared body of the three count calls; `items` picks which vector of the converted data is
// counted, and Items is deduced from edgesOf, surfacesOf or quiltsOf. The count is the vector's
// size narrowed to int.
template <typename Items>
ProError countOf(const char* function, ProIntfData data, const Items& (*items)(const pro_intf_data&), int* count) {
    Call call(function, [&] { return pointerText(data); });
    if (call.failed()) return call.failure();
    const pro_intf_data* known = findConverted(data);
    if (known == nullptr || count == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    *count = static_cast<int>(items(*known).size());
    return call.done(PRO_TK_NO_ERROR);
}

// Negatives are rejected before the unsigned comparison, so an index such as the -1 of a null
// quilt entry reads as out of range.
bool inRange(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

// Accessors passed to countOf as plain function pointers.
const std::vector<IntfRecipe::Edge>& edgesOf(const pro_intf_data& data) { return data.edges; }
const std::vector<pro_intf_data::Surface>& surfacesOf(const pro_intf_data& data) { return data.surfaces; }
const std::vector<IntfRecipe::Quilt>& quiltsOf(const pro_intf_data& data) { return data.quilts; }

}  // namespace

ProError ProIntfDataAlloc(ProIntfData* data) {
    Call call("ProIntfDataAlloc");
    if (call.failed()) return call.failure();
    // The handle is the ledger address of a new, unconverted record; nothing is written when the
    // pointer is null.
    if (data == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    *data = call.session().ledger().make(Allocation::InterfaceData, pro_intf_data{});
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProPartToProIntfData(ProSolid solid, ProIntfConversionOptions options, ProIntfData data) {
    // The options serve only the trace text; snprintf cuts it at 79 characters, and the edge
    // representation is shown in hex.
    char optionText[80];
    std::snprintf(optionText, sizeof optionText, "edges 0x%x, curves %d, surfaces %d", options.edge_representation,
                  options.curve_conversion, options.surface_conversion);
    Call call("ProPartToProIntfData", [&] { return session().describeModel(solid) + ", " + optionText; });
    if (call.failed()) return call.failure();
    const pro_model* model = call.session().findModel(solid);
    pro_intf_data* known = call.session().ledger().findValue<pro_intf_data>(Allocation::InterfaceData, data);
    // A record converted once is rejected, because convertInto appends surfaces and a second pass
    // would add them again.
    if (model == nullptr || known == nullptr || known->converted) return call.done(PRO_TK_BAD_INPUTS);
    // A recipe set on the model takes precedence over the one recipeOf derives; either way it is
    // copied into the record, so later changes to the model do not reach the data.
    const IntfRecipe recipe = model->intfRecipe ? *model->intfRecipe : standin::toolkit::recipeOf(*model);
    // A failing recipe code is returned as it is and leaves the record unconverted, so the same
    // handle can be passed in again.
    if (recipe.code != PRO_TK_NO_ERROR) return call.done(recipe.code);
    standin::toolkit::convertInto(*known, recipe);
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProIntfDataFree(ProIntfData data) {
    Call call("ProIntfDataFree", [&] { return pointerText(data); });
    if (call.failed()) return call.failure();
    if (data == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    pro_intf_data* known = call.session().ledger().findValue<pro_intf_data>(Allocation::InterfaceData, data);
    // Conversion arrays are released while the record can still be found, before releaseAllocation
    // drops it; a handle the ledger does not hold skips this and is left for releaseAllocation to
    // accept or reject.
    if (known != nullptr) standin::toolkit::releaseConversion(*known);
    if (!call.session().releaseAllocation(Allocation::InterfaceData, data, "ProIntfDataFree")) {
        return call.done(PRO_TK_BAD_INPUTS);
    }
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProIntfDataEdgeCount(ProIntfData data, int* count) {
    return countOf("ProIntfDataEdgeCount", data, edgesOf, count);
}

ProError ProIntfDataEdgeGet(ProIntfData data, int index, ProEdgedata** edge) {
    Call call("ProIntfDataEdgeGet", [&] { return indexText(data, index); });
    if (call.failed()) return call.failure();
    const pro_intf_data* known = findConverted(data);
    if (known == nullptr || edge == nullptr || !inRange(index, known->edges.size())) {
        return call.done(PRO_TK_BAD_INPUTS);
    }
    const IntfRecipe::Edge& source = known->edges[static_cast<std::size_t>(index)];
    // An edge the recipe marks unreadable is a general error, distinct from the bad-input result
    // of a wrong index.
    if (!source.readable) return call.done(PRO_TK_GENERAL_ERROR);
    *edge = call.session().ledger().make(Allocation::EdgeData, pro_edge_data{source});
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProEdgedataGet(ProEdgedata* edge, int* id, int surface_ids[2], ProEdgeDir directions[2],
                        ProCurvedata* uv_curves[2]) {
    Call call("ProEdgedataGet", [&] { return pointerText(edge); });
    if (call.failed()) return call.failure();
    auto& ledger = call.session().ledger();
    const pro_edge_data* known = ledger.findValue<pro_edge_data>(Allocation::EdgeData, edge);
    if (known == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // Every curve handle is checked before any output is written, so a bad one returns bad input
    // with id, surfaces and directions untouched. A null curves array, or a null entry in it,
    // skips that side.
    pro_curvedata* targets[2] = {nullptr, nullptr};
    for (int side = 0; uv_curves != nullptr && side < 2; ++side) {
        if (uv_curves[side] == nullptr) continue;
        targets[side] = ledger.findValue<pro_curvedata>(Allocation::CurveRecord, uv_curves[side]);
        if (targets[side] == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    }
    // Each output pointer may be null and is then skipped.
    if (id != nullptr) *id = known->edge.id;
    for (int side = 0; side < 2; ++side) {
        if (surface_ids != nullptr) surface_ids[side] = known->edge.surfaceIds[side];
        if (directions != nullptr) directions[side] = known->edge.directions[side];
        if (targets[side] != nullptr) {
            // A side without a UV curve overwrites the target with a default CurveData rather than
            // leaving its old contents.
            targets[side]->curve = known->edge.uvCurves[side].value_or(standin::toolkit::CurveData{});
        }
    }
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProEdgedataMemoryFree(ProEdgedata* edge) {
    Call call("ProEdgedataMemoryFree", [&] { return pointerText(edge); });
    if (call.failed()) return call.failure();
    if (edge == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    if (!call.session().releaseAllocation(Allocation::EdgeData, edge, "ProEdgedataMemoryFree")) {
        return call.done(PRO_TK_BAD_INPUTS);
    }
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProIntfDataSurfaceCount(ProIntfData data, int* count) {
    return countOf("ProIntfDataSurfaceCount", data, surfacesOf, count);
}

ProError ProIntfDataSurfaceGet(ProIntfData data, int index, ProSurfacedata** surface) {
    Call call("ProIntfDataSurfaceGet", [&] { return indexText(data, index); });
    if (call.failed()) return call.failure();
    const pro_intf_data* known = findConverted(data);
    if (known == nullptr || surface == nullptr || !inRange(index, known->surfaces.size())) {
        return call.done(PRO_TK_BAD_INPUTS);
    }
    const pro_intf_data::Surface& source = known->surfaces[static_cast<std::size_t>(index)];
    if (!source.readable) return call.done(PRO_TK_GENERAL_ERROR);
    *surface = source.data.get();
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProIntfDataDatumCount(ProIntfData data, int* count) {
    Call call("ProIntfDataDatumCount", [&] { return pointerText(data); });
    if (call.failed()) return call.failure();
    const pro_intf_data* known = findConverted(data);
    if (known == nullptr || count == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    *count = known->datumCount;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProIntfDataQuiltCount(ProIntfData data, int* count) {
    return countOf("ProIntfDataQuiltCount", data, quiltsOf, count);
}

ProError ProIntfDataQuiltGet(ProIntfData data, int index, ProQuiltdata** quilt) {
    Call call("ProIntfDataQuiltGet", [&] { return indexText(data, index); });
    if (call.failed()) return call.failure();
    const pro_intf_data* known = findConverted(data);
    if (known == nullptr || quilt == nullptr || !inRange(index, known->quilts.size())) {
        return call.done(PRO_TK_BAD_INPUTS);
    }
    const IntfRecipe::Quilt& source = known->quilts[static_cast<std::size_t>(index)];
    // The surface array comes from the session's array allocator and is held by the quilt data;
    // ProQuiltdataMemoryFree releases it.
    auto** surfaces = static_cast<ProSurfacedata**>(call.session().arrays().allocate(
        static_cast<int>(source.surfaceRefs.size()), sizeof(ProSurfacedata*), 1));
    for (std::size_t i = 0; i < source.surfaceRefs.size(); ++i) {
        const int ref = source.surfaceRefs[i];
        // A ref of -1, or one at or past the number of surfaces, gives a null entry. Example: refs
        // [1, -1] over two surfaces give {the second surface's data, null}.
        surfaces[i] = inRange(ref, known->surfaces.size()) ? known->surfaces[static_cast<std::size_t>(ref)].data.get()
                                                           : nullptr;
    }
    *quilt = call.session().ledger().make(Allocation::QuiltData, ProQuiltdata{source.id, surfaces});
    return call.done(PRO_TK_NO_ERROR);
}

ProError tkQuiltDataIdGet(ProQuiltdata* quilt, int* id) {
    Call call("tkQuiltDataIdGet", [&] { return pointerText(quilt); });
    if (call.failed()) return call.failure();
    // Only a handle made by ProIntfDataQuiltGet is found under QuiltData.
    const ProQuiltdata* known = call.session().ledger().findValue<ProQuiltdata>(Allocation::QuiltData, quilt);
    if (known == nullptr || id == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    *id = known->id;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProQuiltdataMemoryFree(ProQuiltdata* quilt) {
    Call call("ProQuiltdataMemoryFree", [&] { return pointerText(quilt); });
    if (call.failed()) return call.failure();
    if (quilt == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    const ProQuiltdata* known = call.session().ledger().findValue<ProQuiltdata>(Allocation::QuiltData, quilt);
    // The surface array is released before the record that holds it; an unknown handle skips this
    // and is left to releaseAllocation.
    if (known != nullptr) call.session().arrays().release(known->surf_arr);
    if (!call.session().releaseAllocation(Allocation::QuiltData, quilt, "ProQuiltdataMemoryFree")) {
        return call.done(PRO_TK_BAD_INPUTS);
    }
    return call.done(PRO_TK_NO_ERROR);
}
