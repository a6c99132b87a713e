/*
 * Exercises the solid-level toolkit calls against a session fixture holding part BRACKET. Feature
 * 1 owns surfaces 11, 12 and 13, and feature 2, added with kFeatureSkipped, owns surface 21. The
 * free functions below are visit actions and filters that record surface, quilt or facet ids into
 * a Seen passed as app data, and note can end a visit early by returning an error at a chosen id.
 * Each test adds the bodies, quilts, facet sets, outlines or tessellation scripts it needs, then
 * checks the results and that failed reads leave their outputs alone. Several tests also use the
 * session's live-allocation and misuse counts to check that every handed-out array or object is
 * freed exactly once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/toolkit/session.h"
#include "platform/toolkit/solid_fixtures.h"
#include "platform/toolkit/toolkit.h"
#include "test_support.h"

namespace {

using namespace standin::toolkit;

class ToolkitSolidCalls : public testing_support::SessionTest {
protected:
    // The third argument of addSurface names the owning feature, so surface 21's geometry item
    // leads to feature 2 in GeometryItemsLeadToTheirFeatureAndFlags.
    ToolkitSolidCalls() {
        part_ = session().addPart(L"BRACKET", L"mm");
        session().addFeature(part_, 1);
        session().addFeature(part_, 2, kFeatureSkipped);
        for (int id : {11, 12, 13}) session().addSurface(part_, id, 1);
        session().addSurface(part_, 21, 2);
    }

    ProMdl part_ = nullptr;
};

// Shared app data of the visit callbacks: ids collects what a visit delivered, in order, and
// stopAt is the id at which note ends the visit; its default -1 matches none of the ids used here.
struct Seen {
    std::vector<int> ids;
    int stopAt = -1;
};

// Returns -1 when the id cannot be read, with the failed expectation already recorded, so a bad
// read shows up as -1 in Seen::ids.
int idOf(ProSurface surface) {
    int id = -1;
    EXPECT_EQ(ProSurfaceIdGet(surface, &id), PRO_TK_NO_ERROR);
    return id;
}

// The stopping id is pushed before the error is returned, so with order 13, 11, 12, 21 and stopAt
// 11 the visit yields {13, 11}.
ProError note(ProSurface surface, ProError status, ProAppData data) {
    EXPECT_EQ(status, PRO_TK_NO_ERROR);
    auto& seen = *static_cast<Seen*>(data);
    seen.ids.push_back(idOf(surface));
    return seen.ids.back() == seen.stopAt ? PRO_TK_GENERAL_ERROR : PRO_TK_NO_ERROR;
}

// Odd ids are filtered out with PRO_TK_CONTINUE; of 13, 11, 12 and 21 only 12 is even, so the
// filtered visit delivers {12}.
ProError skipOdd(ProSurface surface, ProAppData) { return idOf(surface) % 2 != 0 ? PRO_TK_CONTINUE : PRO_TK_NO_ERROR; }

// Records the quilt id and then visits that quilt's surfaces with note into the same Seen, so
// quilt 40 with surfaces {21, 13} yields {40, 21, 13}; the inner visit's status is what the outer
// visit receives.
ProError noteQuilt(ProQuilt quilt, ProError, ProAppData data) {
    int id = 0;
    EXPECT_EQ(ProQuiltIdGet(quilt, &id), PRO_TK_NO_ERROR);
    static_cast<Seen*>(data)->ids.push_back(id);
    return ProQuiltSurfaceVisit(quilt, note, nullptr, data);
}

// Pushes a placeholder 0 per facet; only the size of ids is checked.
ProError countFacet(ProFacet, ProError, ProAppData data) {
    static_cast<Seen*>(data)->ids.push_back(0);
    return PRO_TK_NO_ERROR;
}

ProError visitFacets(ProFacetSet set, ProError, ProAppData data) {
    return ProFacetsetFacetVisit(set, countFacet, nullptr, data);
}

TEST_F(ToolkitSolidCalls, BodiesComeAsAnArrayOfBodyItemsTheCallerFrees) {
    session().addBody(part_, 7, L"Main", {12, 11});
    // Body 8 has no name, so reading its name below must fail.
    session().addBody(part_, 8, std::nullopt, {});
    ProSolidBody* bodies = nullptr;
    ASSERT_EQ(ProSolidBodiesCollect(part_, &bodies), PRO_TK_NO_ERROR);
    int count = 0;
    ASSERT_EQ(ProArraySizeGet(bodies, &count), PRO_TK_NO_ERROR);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(bodies[0].type, kItemBody);
    EXPECT_EQ(bodies[1].id, 8);
    Seen seen;
    // Surfaces come in the order the body lists them, 12 then 11, not in id order.
    EXPECT_EQ(ProSolidBodySurfaceVisit(&bodies[0], note, &seen), PRO_TK_NO_ERROR);
    EXPECT_EQ(seen.ids, (std::vector<int>{12, 11}));
    ProName name;
    EXPECT_NE(ProModelitemNameGet(&bodies[1], name), PRO_TK_NO_ERROR);
    // ProArrayFree takes the address of the array pointer; this free matters because the test ends
    // by requiring no live allocation.
    ASSERT_EQ(ProArrayFree(reinterpret_cast<ProArray*>(&bodies)), PRO_TK_NO_ERROR);

    ProMdl plain = session().addPart(L"PLAIN");
    ASSERT_EQ(ProSolidBodiesCollect(plain, &bodies), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProArraySizeGet(bodies, &count), PRO_TK_NO_ERROR);
    EXPECT_EQ(count, 0);
    ProArrayFree(reinterpret_cast<ProArray*>(&bodies));
    // Resetting bodies to nullptr before the failing collect shows that the failure writes nothing
    // to the output.
    session().findModel(plain)->bodiesReadable = false;
    bodies = nullptr;
    EXPECT_EQ(ProSolidBodiesCollect(plain, &bodies), PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(bodies, nullptr);
    EXPECT_EQ(session().liveAllocationCount(), 0u);
}

TEST_F(ToolkitSolidCalls, VisitsDeliverInOrderThroughTheFilterUntilAnActionStops) {
    session().setSolidSurfaceOrder(part_, {13, 11, 12, 21});
    Seen all;
    EXPECT_EQ(ProSolidSurfaceVisit(part_, note, nullptr, &all), PRO_TK_NO_ERROR);
    EXPECT_EQ(all.ids, (std::vector<int>{13, 11, 12, 21}));
    Seen even;
    ProSolidSurfaceVisit(part_, note, skipOdd, &even);
    EXPECT_EQ(even.ids, (std::vector<int>{12}));
    Seen stopped;
    stopped.stopAt = 11;
    ProSolidSurfaceVisit(part_, note, nullptr, &stopped);
    EXPECT_EQ(stopped.ids, (std::vector<int>{13, 11}));

    // Quilt surfaces are delivered in the order listed here, 21 before 13.
    session().addQuilt(part_, 40, 2, {21, 13});
    Seen quilts;
    EXPECT_EQ(ProSolidQuiltVisit(part_, noteQuilt, nullptr, &quilts), PRO_TK_NO_ERROR);
    EXPECT_EQ(quilts.ids, (std::vector<int>{40, 21, 13}));

    const Facet facet{{Point3{0, 0, 0}, Point3{1, 0, 0}, Point3{0, 1, 0}}, Point3{0, 0, 1}};
    session().addFacetSet(part_, 50, {facet, facet});
    session().addFacetSet(part_, 51, {facet});
    Seen facets;
    EXPECT_EQ(ProSolidFacetsetVisit(part_, visitFacets, nullptr, &facets), PRO_TK_NO_ERROR);
    EXPECT_EQ(facets.ids.size(), 3u);

    // A model object the session never created is refused, as is a null quilt.
    pro_model stranger;
    EXPECT_EQ(ProSolidSurfaceVisit(&stranger, note, nullptr, &all), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProQuiltSurfaceVisit(nullptr, note, nullptr, &all), PRO_TK_BAD_INPUTS);
}

TEST_F(ToolkitSolidCalls, GeometryItemsLeadToTheirFeatureAndFlags) {
    pro_surface& surface = *session().findModel(part_)->surfaces.find(21);
    surface.inactive = true;
    Quilt& quilt = session().addQuilt(part_, 40, 2, {21});
    quilt.hidden = true;
    // With no backup-geometry value, the read at the end returns PRO_TK_E_NOT_FOUND and leaves the
    // flag at 7.
    quilt.backupGeometry = std::nullopt;
    session().findModel(part_)->features.find(2)->hidden = true;

    ProGeomitem item;
    ASSERT_EQ(ProSurfaceToGeomitem(part_, &surface, &item), PRO_TK_NO_ERROR);
    EXPECT_EQ(item.type, kItemSurface);
    EXPECT_EQ(item.id, 21);
    ProFeature feature;
    ASSERT_EQ(ProGeomitemFeatureGet(&item, &feature), PRO_TK_NO_ERROR);
    EXPECT_EQ(feature.id, 2);
    ProBoolean flag = PRO_B_FALSE;
    ASSERT_EQ(ProGeomitemIsInactive(&item, &flag), PRO_TK_NO_ERROR);
    EXPECT_EQ(flag, PRO_B_TRUE);
    ASSERT_EQ(ProModelitemIsHidden(&feature, &flag), PRO_TK_NO_ERROR);
    EXPECT_EQ(flag, PRO_B_TRUE);

    ProGeomitem quiltItem;
    ASSERT_EQ(ProQuiltToGeomitem(part_, &quilt, &quiltItem), PRO_TK_NO_ERROR);
    EXPECT_EQ(quiltItem.type, kItemQuilt);
    flag = PRO_B_FALSE;
    ASSERT_EQ(ProModelitemIsHidden(&quiltItem, &flag), PRO_TK_NO_ERROR);
    EXPECT_EQ(flag, PRO_B_TRUE);
    flag = 7;
    EXPECT_EQ(ProQuiltIsBackupgeometry(&quilt, &flag), PRO_TK_E_NOT_FOUND);
    EXPECT_EQ(flag, 7) << "a failed read writes nothing";

    // The surface and quilt belong to BRACKET, so converting them against another part is refused.
    ProMdl other = session().addPart(L"OTHER");
    EXPECT_EQ(ProSurfaceToGeomitem(other, &surface, &item), PRO_TK_BAD_INPUTS) << "the surface is not the solid's";
    EXPECT_EQ(ProQuiltToGeomitem(other, &quilt, &item), PRO_TK_BAD_INPUTS);
}

TEST_F(ToolkitSolidCalls, OutlineIsTheStoredCorners) {
    Pro3dPnt outline[2] = {{9, 9, 9}, {9, 9, 9}};
    EXPECT_EQ(ProSolidOutlineGet(part_, outline), PRO_TK_E_NOT_FOUND);
    EXPECT_EQ(outline[0][0], 9.0);
    // outline[0] receives the first corner and outline[1] the second, so [0][1] is -2 and [1][2]
    // is 6.
    session().setOutline(part_, {-1, -2, -3}, {4, 5, 6});
    ASSERT_EQ(ProSolidOutlineGet(part_, outline), PRO_TK_NO_ERROR);
    EXPECT_EQ(outline[0][1], -2.0);
    EXPECT_EQ(outline[1][2], 6.0);
}

TEST_F(ToolkitSolidCalls, FacetVerticesLiveUntilFreed) {
    const Facet facet{{Point3{0, 0, 0}, Point3{1, 0, 0}, Point3{0, 2, 0}}, Point3{0, 0, 1}};
    pro_facet_set& set = session().addFacetSet(part_, 50, {facet});
    // The handle points into the set's own facet storage; only the vertex array fetched from it
    // counts as an allocation.
    ProFacet handle = set.facets[0].get();
    ProFacetVertex* vertices = nullptr;
    ASSERT_EQ(ProFacetVerticesGet(handle, &vertices), PRO_TK_NO_ERROR);
    Pro3dPnt point;
    ASSERT_EQ(ProFacetvertexPointGet(vertices[2], point), PRO_TK_NO_ERROR);
    EXPECT_EQ(point[1], 2.0);
    ProVector normal;
    ASSERT_EQ(ProFacetNormalGet(handle, normal), PRO_TK_NO_ERROR);
    EXPECT_EQ(normal[2], 1.0);
    EXPECT_EQ(session().live(Allocation::FacetVertices), 1u);
    // A copied vertex handle dies with its array, so reading it after the free is refused and
    // logged as a misuse, and so is the second free.
    ProFacetVertex kept = vertices[0];
    ASSERT_EQ(ProFacetverticesFree(vertices), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProFacetvertexPointGet(kept, point), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProFacetverticesFree(vertices), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(session().misuses().size(), 2u) << "a freed vertex read and a second free";
}

TEST_F(ToolkitSolidCalls, LayerItemStatusIsOneUnlessTheModelSaysOtherwise) {
    // Quilt 40 reports the stored 0, feature 1 has no setting and reports the default 1, and
    // feature 2's nullopt makes the read fail without writing.
    session().setLayerItemStatus(part_, kItemQuilt, 40, 0);
    session().setLayerItemStatus(part_, kItemFeature, 2, std::nullopt);
    ProLayerItem item;
    ProLayerItemStatus status = -5;
    ASSERT_EQ(ProLayerItemInit(PRO_LAYER_FEAT, 1, part_, &item), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProLayeritemStatusGet(&item, nullptr, &status), PRO_TK_NO_ERROR);
    EXPECT_EQ(status, 1);
    ProLayerItemInit(PRO_LAYER_QUILT, 40, part_, &item);
    ASSERT_EQ(ProLayeritemStatusGet(&item, nullptr, &status), PRO_TK_NO_ERROR);
    EXPECT_EQ(status, 0);
    ProLayerItemInit(PRO_LAYER_FEAT, 2, part_, &item);
    status = -5;
    EXPECT_EQ(ProLayeritemStatusGet(&item, nullptr, &status), PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(status, -5);
    ProLayer layer{kItemLayer, 1, part_};
    EXPECT_EQ(ProLayeritemStatusGet(&item, &layer, &status), PRO_TK_BAD_INPUTS);
}

TEST_F(ToolkitSolidCalls, TessellationsFollowTheScriptAndHandOutCopies) {
    Mesh mesh = gridMesh(1, 1);
    // gridMesh(1, 1) gives four vertices and two triangles; dropping its normals makes the normals
    // read return PRO_TK_E_NOT_FOUND.
    mesh.normals.reset();
    pro_surface& surface = *session().findModel(part_)->surfaces.find(11);
    // bySequence plays one outcome per call: the first get fails with PRO_TK_E_NOT_FOUND and the
    // second returns the mesh.
    session().setTessellation(surface, TessScript::bySequence({{PRO_TK_E_NOT_FOUND, std::nullopt}, {0, mesh}}));
    ProSurfaceTessellationInput input = nullptr;
    ASSERT_EQ(ProSurfacetessellationinputAlloc(&input), PRO_TK_NO_ERROR);
    // The negative chord height is accepted and passed on unchanged, as the call log of the second
    // get shows.
    ASSERT_EQ(ProSurfacetessellationinputChordheightSet(input, -0.5), PRO_TK_NO_ERROR);
    ProTessellation tessellation = nullptr;
    EXPECT_EQ(ProSurfaceTessellationGet(&surface, input, &tessellation), PRO_TK_E_NOT_FOUND);
    ASSERT_EQ(ProSurfaceTessellationGet(&surface, input, &tessellation), PRO_TK_NO_ERROR);
    EXPECT_EQ(session().callsOf("ProSurfaceTessellationGet")[1].arguments, "surface 11 of BRACKET, -0.5");

    Pro3dPnt* vertices = nullptr;
    ProVector* normals = nullptr;
    ProTriangle* facets = nullptr;
    ASSERT_EQ(ProTessellationVerticesGet(tessellation, &vertices), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProTessellationNormalsGet(tessellation, &normals), PRO_TK_E_NOT_FOUND);
    ASSERT_EQ(ProTessellationFacetsGet(tessellation, &facets), PRO_TK_NO_ERROR);
    int count = 0;
    ProArraySizeGet(vertices, &count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(vertices[3][0], 1.0);
    EXPECT_EQ(facets[1][2], 2);
    // The vertex and facet arrays are the caller's to free separately from the tessellation; the
    // final live count of zero depends on both frees.
    ProArrayFree(reinterpret_cast<ProArray*>(&vertices));
    ProArrayFree(reinterpret_cast<ProArray*>(&facets));
    EXPECT_EQ(ProTessellationFree(tessellation), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProTessellationFree(tessellation), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProSurfacetessellationinputFree(input), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProSurfaceTessellationGet(&surface, input, &tessellation), PRO_TK_BAD_INPUTS) << "a freed input";
    EXPECT_EQ(session().misuses().size(), 1u);
    EXPECT_EQ(session().liveAllocationCount(), 0u);
}

TEST_F(ToolkitSolidCalls, CurvedPatchRefusesHeightsThatAreNotPositive) {
    EXPECT_EQ(curvedPatchSegments(10, 3, 0), 0);
    EXPECT_EQ(curvedPatchSegments(10, 3, -1), 0);
    EXPECT_EQ(curvedPatchSegments(10, 3, std::nan("")), 0);
    EXPECT_EQ(curvedPatchSegments(10, 3, 20), 1);
    EXPECT_EQ(curvedPatchSegments(10, 3, 1e-12), 4096);
    EXPECT_LT(curvedPatchSegments(10, 3, 0.1), curvedPatchSegments(10, 3, 0.01));
    const TessScript patch = curvedPatch(10, 3, 5);
    EXPECT_EQ(patch.outcome(-1, 0).code, PRO_TK_BAD_INPUTS);
    const TessOutcome made = patch.outcome(0.1, 0);
    ASSERT_TRUE(made.mesh);
    // Each segment yields two triangles, so at a height of 0.1 the facet count is twice the
    // segment count.
    EXPECT_EQ(made.mesh->facets->size(), 2u * curvedPatchSegments(10, 3, 0.1));
}

}  // namespace
