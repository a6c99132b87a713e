/*
 * Answers the facet queries from the session's facet records. A facet's normal is copied straight
 * out. Its vertices are handed out as a FacetVertexArray made in the session's ledger, whose three
 * handles point at that same array's own vertex records. ProFacetvertexPointGet traces a handle
 * back to a live array before reading through it, and ProFacetverticesFree gives the array back to
 * the ledger by the handle-array address. Each entry point opens a Call first and returns its
 * failure unchanged when call.failed().
 */
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/toolkit/call.h"
#include "platform/toolkit/pro_facet.h"

using standin::toolkit::Allocation;
using standin::toolkit::Call;
using standin::toolkit::Point3;
using standin::toolkit::session;

// One vertex of a facet, as handed out within its facet's vertex array.
struct pro_facet_vertex {
    Point3 point{};
};

namespace {

// What ProFacetVerticesGet hands out: the caller's array of three handles
// comes first, so its address is the allocation's.
struct FacetVertexArray {
    std::array<ProFacetVertex, 3> handles{};
    // findVertex works back from a handle to its array by subtracting this member's offset plus
    // index times sizeof(pro_facet_vertex).
    std::array<pro_facet_vertex, 3> vertices{};
};
// ProFacetverticesFree receives the handle pointer and releases it as the allocation's key, which
// matches the ledger's address only while handles sits at offset zero.
static_assert(offsetof(FacetVertexArray, handles) == 0, "the handle array must open the allocation");

// Argument text for the call log. It tells a null pointer apart from a pointer the session does
// not know; a known facet is shown just as "facet".
std::string facetText(const void* facet) {
    return session().findFacet(facet) == nullptr ? (facet == nullptr ? "(null facet)" : "(unknown facet)") : "facet";
}

// The vertex behind a handle, found without reading through it: it must be
// one of the three vertices of a live vertex array.
const pro_facet_vertex* findVertex(ProFacetVertex vertex) {
    const auto address = reinterpret_cast<std::uintptr_t>(vertex);
    // A live handle is &vertices[index] for an index from 0 to 2, so each index gives one
    // candidate array start; the ledger lookup decides which candidate, if any, is a live array.
    for (std::uintptr_t index = 0; index < 3; ++index) {
        const std::uintptr_t offset = offsetof(FacetVertexArray, vertices) + index * sizeof(pro_facet_vertex);
        // Skips offsets larger than the address, so the subtraction cannot wrap below zero.
        if (address < offset) continue;
        const auto* array = session().ledger().findValue<FacetVertexArray>(
            Allocation::FacetVertices, reinterpret_cast<const void*>(address - offset));
        // The address comparison confirms the handle is exactly that vertex slot, not just some
        // address near a live array.
        if (array != nullptr && &array->vertices[index] == vertex) return &array->vertices[index];
    }
    return nullptr;
}

}  // namespace

ProError ProFacetVerticesGet(ProFacet facet, ProFacetVertex** vertices) {
    Call call("ProFacetVerticesGet", [&] { return facetText(facet); });
    if (call.failed()) return call.failure();
    const pro_facet* record = call.session().findFacet(facet);
    // A null or unknown facet, or a null out-pointer, gives PRO_TK_BAD_INPUTS before anything is
    // allocated.
    if (record == nullptr || vertices == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    FacetVertexArray made;
    for (std::size_t i = 0; i < 3; ++i) made.vertices[i].point = record->points[i];
    FacetVertexArray* array = call.session().ledger().make(Allocation::FacetVertices, made);
    // The handles are set on the object that make returned, because they must point at that
    // object's own vertices; pointers into the local `made` would not outlive this call.
    for (std::size_t i = 0; i < 3; ++i) array->handles[i] = &array->vertices[i];
    *vertices = array->handles.data();
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProFacetverticesFree(ProFacetVertex* vertices) {
    Call call("ProFacetverticesFree");
    if (call.failed()) return call.failure();
    if (vertices == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // Any pointer that releaseAllocation refuses ends as PRO_TK_BAD_INPUTS, for example one
    // already freed.
    if (!call.session().releaseAllocation(Allocation::FacetVertices, vertices, "ProFacetverticesFree")) {
        return call.done(PRO_TK_BAD_INPUTS);
    }
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProFacetNormalGet(ProFacet facet, ProVector normal) {
    Call call("ProFacetNormalGet", [&] { return facetText(facet); });
    if (call.failed()) return call.failure();
    const pro_facet* record = call.session().findFacet(facet);
    if (record == nullptr || normal == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    for (std::size_t axis = 0; axis < 3; ++axis) normal[axis] = record->normal[axis];
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProFacetvertexPointGet(ProFacetVertex vertex, Pro3dPnt point) {
    Call call("ProFacetvertexPointGet");
    if (call.failed()) return call.failure();
    const pro_facet_vertex* record = findVertex(vertex);
    if (record == nullptr || point == nullptr) {
        // Only a handle that is not live is reported as misuse; a null point with a live handle
        // just returns PRO_TK_BAD_INPUTS.
        if (record == nullptr) call.session().reportMisuse("ProFacetvertexPointGet of a vertex that is not live");
        return call.done(PRO_TK_BAD_INPUTS);
    }
    for (std::size_t axis = 0; axis < 3; ++axis) point[axis] = record->point[axis];
    return call.done(PRO_TK_NO_ERROR);
}
