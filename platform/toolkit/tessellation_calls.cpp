/*
 * Implements the surface tessellation calls over the session: inputs and tessellations are ledger
 * records reached through their handles. ProSurfaceTessellationGet asks the surface's TessScript
 * for the outcome at the input's chord height and its per-surface call number, and wraps a
 * returned mesh in a tessellation record that shares it. The four getters each copy one mesh array
 * into a new TOOLKIT array. Each entry point opens its own Call frame and returns the frame's
 * failure, when it reports one, before any result is made.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "platform/toolkit/array_ledger.h"
#include "platform/toolkit/call.h"
#include "platform/toolkit/pro_tessellation.h"
#include "platform/toolkit/solid_text.h"

using standin::toolkit::Allocation;
using standin::toolkit::Call;
using standin::toolkit::Mesh;
using standin::toolkit::SharedMesh;
using standin::toolkit::session;
using standin::toolkit::surfaceText;
using standin::toolkit::TessOutcome;

// The input as last set; Creo chooses the chord height of an input nobody set.
struct pro_tess_input {
    // Passed to the script unchanged, so an input left at 0 is refused by curvedPatch scripts.
    double chordHeight = 0;
    int projection = 0;
};

// The mesh the surface's script gave, shared with the script.
struct pro_tessellation {
    SharedMesh mesh;
};

namespace {

std::string number(double value) {
    char text[40];
    // %.17g prints enough digits to read the same double back, so 0.1 logs as 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

pro_tess_input* findInput(ProSurfaceTessellationInput input) {
    return session().ledger().findValue<pro_tess_input>(Allocation::TessellationInput, input);
}

const Mesh* findMesh(ProTessellation tessellation) {
    const auto* record = session().ledger().findValue<pro_tessellation>(Allocation::Tessellation, tessellation);
    // Records are made only when the script's outcome carried a mesh, so the dereference finds
    // one.
    return record == nullptr ? nullptr : &*record->mesh;
}

// Copies one of the tessellation's arrays into a new TOOLKIT array; `call`
// is the frame of the call that asks (its own site, its own counter).
template <typename Element, typename Out>
ProError handOutArray(Call& call, ProTessellation tessellation, const std::optional<std::vector<Element>> Mesh::*member,
                      Out** out) {
    if (call.failed()) return call.failure();
    const Mesh* mesh = findMesh(tessellation);
    // A stale handle and a null out pointer both give bad inputs; an absent array then gives not
    // found, while a present empty one still yields a zero-length array.
    if (mesh == nullptr || out == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    const auto& source = mesh->*member;
    if (!source) return call.done(PRO_TK_E_NOT_FOUND);
    // The elements are copied byte for byte, so for example a Point3 must have the size of a
    // Pro3dPnt.
    static_assert(sizeof(Element) == sizeof(Out), "a TOOLKIT element is the record's element");
    void* array = call.session().arrays().allocateCopy(static_cast<int>(source->size()), sizeof(Out), 1,
                                                       source->data());
    // On failure *out is left unchanged.
    if (array == nullptr) return call.done(PRO_TK_OUT_OF_MEMORY);
    *out = static_cast<Out*>(array);
    return call.done(PRO_TK_NO_ERROR);
}

}  // namespace

ProError ProSurfacetessellationinputAlloc(ProSurfaceTessellationInput* input) {
    Call call("ProSurfacetessellationinputAlloc");
    if (call.failed()) return call.failure();
    if (input == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    *input = call.session().ledger().make(Allocation::TessellationInput, pro_tess_input{});
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProSurfacetessellationinputFree(ProSurfaceTessellationInput input) {
    Call call("ProSurfacetessellationinputFree");
    if (call.failed()) return call.failure();
    if (input == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    const bool released = call.session().releaseAllocation(Allocation::TessellationInput, input,
                                                           "ProSurfacetessellationinputFree");
    // When the session does not release the handle, the call reports bad inputs.
    return call.done(released ? PRO_TK_NO_ERROR : PRO_TK_BAD_INPUTS);
}

ProError ProSurfacetessellationinputChordheightSet(ProSurfaceTessellationInput input, double chordHeight) {
    Call call("ProSurfacetessellationinputChordheightSet", [&] { return number(chordHeight); });
    if (call.failed()) return call.failure();
    pro_tess_input* record = findInput(input);
    if (record == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // No range check: negative or NaN heights are stored and left to the surface's script to
    // accept or refuse.
    record->chordHeight = chordHeight;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProSurfacetessellationinputUvprojectionSet(ProSurfaceTessellationInput input,
                                                    ProSurfaceTessellationProjectionType type, void* data) {
    Call call("ProSurfacetessellationinputUvprojectionSet", [&] { return std::to_string(type) + (data == nullptr ? ", no data" : ", data"); });
    if (call.failed()) return call.failure();
    pro_tess_input* record = findInput(input);
    if (record == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // Only the type is kept; `data` is logged as present or absent and otherwise ignored.
    record->projection = type;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProSurfaceTessellationGet(ProSurface surface, ProSurfaceTessellationInput input,
                                   ProTessellation* tessellation) {
    // Looked up before the Call so its log text can show the chord height; an unknown input prints
    // as such.
    const pro_tess_input* settings = findInput(input);
    const bool quiet = session().quietCallLog();
    Call call("ProSurfaceTessellationGet", [&] { return quiet ? std::string()
                    : surfaceText(surface) + ", " +
                          (settings == nullptr ? "(unknown input)" : number(settings->chordHeight)); });
    if (call.failed()) return call.failure();
    pro_surface* record = call.session().findSurface(surface);
    if (record == nullptr || settings == nullptr || tessellation == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // The counter is bumped on every call that gets this far, failing or not, and the script sees
    // the value before the increment: a Sequence script of two outcomes gives outcome 0, then 1,
    // then 1 again.
    const TessOutcome outcome = record->tessellation.outcome(settings->chordHeight, record->tessellationCalls++);
    // On a failure *tessellation is not written.
    if (outcome.code != PRO_TK_NO_ERROR) return call.done(outcome.code);
    *tessellation = outcome.mesh
                        ? call.session().ledger().make(Allocation::Tessellation, pro_tessellation{outcome.mesh})
                        : nullptr;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProTessellationFree(ProTessellation tessellation) {
    Call call("ProTessellationFree");
    if (call.failed()) return call.failure();
    if (tessellation == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    const bool released =
        call.session().releaseAllocation(Allocation::Tessellation, tessellation, "ProTessellationFree");
    return call.done(released ? PRO_TK_NO_ERROR : PRO_TK_BAD_INPUTS);
}

ProError ProTessellationVerticesGet(ProTessellation tessellation, Pro3dPnt** vertices) {
    Call call("ProTessellationVerticesGet");
    return handOutArray(call, tessellation, &Mesh::vertices, vertices);
}

ProError ProTessellationNormalsGet(ProTessellation tessellation, ProVector** normals) {
    Call call("ProTessellationNormalsGet");
    return handOutArray(call, tessellation, &Mesh::normals, normals);
}

ProError ProTessellationParamsGet(ProTessellation tessellation, ProUvParam** params) {
    Call call("ProTessellationParamsGet");
    return handOutArray(call, tessellation, &Mesh::params, params);
}

ProError ProTessellationFacetsGet(ProTessellation tessellation, ProTriangle** facets) {
    Call call("ProTessellationFacetsGet");
    return handOutArray(call, tessellation, &Mesh::facets, facets);
}
