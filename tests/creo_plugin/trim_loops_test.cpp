// The contour and edge visits that fill the trim arrays, on generated parts
// and on the failures of their data; every case checks the sums that tie
// the arrays together.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "creo_plugin/NurbsSurfaces.h"
#include "creo_plugin/TrimArrays.h"
#include "creo_plugin/TrimContourVisit.h"
#include "platform/toolkit/intf_data.h"
#include "tests/creo_plugin/nurbs_test_support.h"

namespace {

using namespace nurbs_test;
using standin::toolkit::EdgeSide;
using standin::toolkit::fixtures::uvCurve;
using standin::toolkit::fixtures::uvLine;
namespace fx = standin::toolkit::fixtures;

// The interface data of a whole part, freed at the end of the test.
struct Job {
    Job(PluginState& state, ProMdl part) {
        part->surfaces.forEach([&](pro_surface& s) {
            surfaces.push_back(&s);
            ids.insert(s.id);
        });
        intfData = collectNurbsSurfaces(state, part, ids, surfaces, edges, nurbs);
    }
    ~Job() {
        if (intfData != nullptr) ProIntfDataFree(intfData);
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    std::set<int> ids;
    std::vector<ProSurface> surfaces;
    EdgeIndexMap edges;
    NurbsSurfaceMap nurbs;
    ProIntfData intfData = nullptr;
};

class TrimLoopsTest : public NurbsTest {
protected:
    // The trim arrays of one surface of the part, from an emptied start.
    const MeshBuffers& trimsOf(ProMdl part, int surfaceId) {
        Job job(state, part);
        TrimVisitData visit{part, part->surfaces.find(surfaceId), job.intfData, &job.edges, job.ids, {}};
        state.meshBuffers.emptyTrimArrays();
        EXPECT_EQ(ProSurfaceContourVisit(visit.surface, visitTrimContour, nullptr, &visit), PRO_TK_NO_ERROR);
        EXPECT_TRUE(visit.curves.empty());
        expectConsistentTrimArrays(state.meshBuffers);
        return state.meshBuffers;
    }

    // Every third value of edge_uvw, the weights.
    static std::vector<double> weightsOf(const MeshBuffers& b) {
        std::vector<double> w;
        for (std::size_t i = 2; i < b.edgeUvw.size(); i += 3) w.push_back(b.edgeUvw[i]);
        return w;
    }
};

// Edges visited bottom, right, top, left: the left one ends where the bottom
// one starts, so the chaining puts it first.
TEST_F(TrimLoopsTest, ACubeFaceGivesOneClosedCounterClockwiseLoopOfFourLines) {
    const MeshBuffers& b = trimsOf(fx::addUnitCubePart(session()), 3);
    EXPECT_EQ(b.trimNedges, (std::vector<std::int32_t>{4}));
    EXPECT_EQ(b.trimInside, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(b.edgeOrder, (std::vector<std::int32_t>{2, 2, 2, 2}));
    EXPECT_EQ(b.edgeNknots, (std::vector<std::int32_t>{4, 4, 4, 4}));
    EXPECT_EQ(b.edgeMin, (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(b.edgeMax, (std::vector<double>{1, 1, 1, 1}));
    EXPECT_EQ(weightsOf(b), std::vector<double>(8, 1.0));
    EXPECT_EQ(b.edgeUvw, (std::vector<double>{0, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1}));
}

TEST_F(TrimLoopsTest, EveryCubeFaceCloses) {
    ProMdl cube = fx::addUnitCubePart(session());
    for (int face = 1; face <= 6; ++face) {
        const MeshBuffers& b = trimsOf(cube, face);
        ASSERT_EQ(b.trimNedges, (std::vector<std::int32_t>{4})) << "face " << face;
        for (std::size_t c = 0; c < 4; ++c) {
            const std::size_t next = (c + 1) % 4;
            EXPECT_EQ(b.edgeUvw[c * 6 + 3], b.edgeUvw[next * 6 + 0]) << "face " << face << " joint " << c;
            EXPECT_EQ(b.edgeUvw[c * 6 + 4], b.edgeUvw[next * 6 + 1]) << "face " << face << " joint " << c;
        }
    }
}

TEST_F(TrimLoopsTest, APlateWithAHoleGetsTheReversedEdgeAndAClockwiseInnerLoop) {
    const MeshBuffers& b = trimsOf(fx::addPlateWithHole(session()), 1);
    EXPECT_EQ(b.trimNedges, (std::vector<std::int32_t>{4, 4}));
    EXPECT_EQ(b.trimInside, (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(b.edgeNknots, (std::vector<std::int32_t>{4, 4, 4, 4, 6, 6, 6, 6}));
    // The loop runs edges 14, 11, 12, 13; edge 12 is stored from (4, 4) to
    // (4, 0), against the loop.
    EXPECT_EQ(std::vector<double>(b.edgeUvw.begin() + 12, b.edgeUvw.begin() + 18),
              (std::vector<double>{4, 0, 1, 4, 4, 1}));
    // The hole's quarters, stored counter-clockwise, chain as 4, 1, 2, 3 and
    // are turned clockwise: 3, 2, 1, 4, each reversed.
    const std::size_t hole = 4 * 6;
    const double starts[4][2] = {{2, 1}, {1, 2}, {2, 3}, {3, 2}};
    for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_NEAR(b.edgeUvw[hole + c * 9 + 0], starts[c][0], 1e-12) << c;
        EXPECT_NEAR(b.edgeUvw[hole + c * 9 + 1], starts[c][1], 1e-12) << c;
        EXPECT_NEAR(b.edgeUvw[hole + c * 9 + 5], std::sqrt(0.5), 1e-15) << c;
    }
}

TEST_F(TrimLoopsTest, ALoopWithAGapAtBothEndsOfAnEdgeIsClosedByTwoBridges) {
    const MeshBuffers& b = trimsOf(fx::addLoopWithGap(session(), 1e-3), 1);
    EXPECT_EQ(b.trimNedges, (std::vector<std::int32_t>{6}));
    EXPECT_EQ(b.edgeOrder, (std::vector<std::int32_t>{2, 2, 2, 2, 2, 2}));
}

TEST_F(TrimLoopsTest, AGapBelowTheToleranceNeedsNoBridge) {
    const MeshBuffers& b = trimsOf(fx::addLoopWithGap(session(), 0.5e-10), 1);
    EXPECT_EQ(b.trimNedges, (std::vector<std::int32_t>{4}));
}

TEST_F(TrimLoopsTest, FourCurvesWithFourFourSixAndFourKnotsGiveEighteenKnots) {
    ProMdl part = fx::addLoopWithGap(session(), 0);
    // In loop order (4, 1, 2, 3) the third curve is edge 2's.
    part->edges.find(2)->sides[0].uvCurve = uvCurve(2, {0, 0, 0, 1, 1, 1}, {{1, 0}, {1.5, 0.5}, {1, 1}});
    const MeshBuffers& b = trimsOf(part, 1);
    EXPECT_EQ(b.trimNedges, (std::vector<std::int32_t>{4}));
    EXPECT_EQ(b.edgeNknots, (std::vector<std::int32_t>{4, 4, 6, 4}));
    EXPECT_EQ(b.edgeKnot.size(), 18u);
    EXPECT_EQ(b.edgeOrder, (std::vector<std::int32_t>{2, 2, 3, 2}));
}

TEST_F(TrimLoopsTest, ContoursWithoutUsableEdgesStillCountAsLoops) {
    ProMdl part = fx::addLoopWithGap(session(), 0);
    pro_surface& face = *part->surfaces.find(1);
    session().addContour(face, -1, {});          // no edges
    session().addContour(face, std::nullopt, {4});  // traversal unreadable
    session().addEdge(part, 9, EdgeSide{1, 0, uvCurve(1, {0, 0, 1, 1}, {{0, 0}, {1, 1}})}, EdgeSide{});
    part->edges.find(9)->sides[0].uvCurve->type = 5;  // not a B-spline
    session().addContour(face, 1, {9});
    const MeshBuffers& b = trimsOf(part, 1);
    EXPECT_EQ(b.trimNedges, (std::vector<std::int32_t>{4, 0, 1, 0}));
    EXPECT_EQ(b.trimInside, (std::vector<std::int32_t>{1, 0, 1, 1}));
}

// Seen from the split surface, whose interface surfaces carry ids of their
// own, edge 101 lies between surface 2, a job surface, and 1001, one of the
// split halves: the curve of side 1 is the one on the split surface.
TEST_F(TrimLoopsTest, AnEdgeBetweenAJobSurfaceAndAForeignIdTakesTheForeignSidesCurve) {
    ProMdl part = fx::addSplitSurfacePart(session());
    standin::toolkit::IntfRecipe recipe = *part->intfRecipe;
    standin::toolkit::IntfRecipe::Edge& shared = recipe.edges[0];
    ASSERT_EQ(shared.id, 101);
    std::swap(shared.surfaceIds[0], shared.surfaceIds[1]);
    std::swap(shared.directions[0], shared.directions[1]);
    std::swap(shared.uvCurves[0], shared.uvCurves[1]);
    ASSERT_EQ(shared.surfaceIds, (std::array<int, 2>{2, 1001}));
    session().setIntfRecipe(part, recipe);
    const MeshBuffers& b = trimsOf(part, 1);
    // One closed loop round [0, 2] x [0, 1], edge 106 first, then 101.
    EXPECT_EQ(b.trimNedges, (std::vector<std::int32_t>{6}));
    ASSERT_EQ(b.edgeUvw.size(), 36u);
    EXPECT_EQ(std::vector<double>(b.edgeUvw.begin() + 6, b.edgeUvw.begin() + 12),
              (std::vector<double>{0, 0, 1, 1, 0, 1}));
}

// A UV curve of another type than B-spline (type 2, a line) leaves its edge
// out; the loop keeps the other three curves, chained without a bridge.
TEST_F(TrimLoopsTest, AnEdgeWhoseUvCurveIsALineTypeIsLeftOutAndTheOtherCurvesStay) {
    ProMdl part = fx::addLoopWithGap(session(), 0);
    part->edges.find(3)->sides[0].uvCurve->type = 2;
    const MeshBuffers& b = trimsOf(part, 1);
    EXPECT_EQ(b.trimNedges, (std::vector<std::int32_t>{3}));
    EXPECT_EQ(b.trimInside, (std::vector<std::int32_t>{1}));
    // Edges 4, 1 and 2 in loop order.
    EXPECT_EQ(b.edgeUvw, (std::vector<double>{0, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1}));
    // Its type decides before any B-spline read: what reading another type
    // as a B-spline gives is nothing to rely on.
    for (const standin::toolkit::CallRecord& read : session().callsOf("ProBsplinedataGet")) {
        EXPECT_EQ(read.result, PRO_TK_NO_ERROR) << read.arguments;
    }
}

TEST_F(TrimLoopsTest, AnEdgeWithoutInterfaceDataOrWhoseDataFailsAddsNoCurve) {
    ProMdl part = fx::addLoopWithGap(session(), 0);
    standin::toolkit::IntfRecipe recipe = standin::toolkit::recipeOf(*part);
    recipe.edges.erase(recipe.edges.begin());  // edge 1 is not converted
    recipe.edges[0].readable = false;           // edge 2 cannot be read
    session().setIntfRecipe(part, recipe);
    const MeshBuffers& b = trimsOf(part, 1);
    EXPECT_EQ(b.trimNedges, (std::vector<std::int32_t>{2}));
}

TEST_F(TrimLoopsTest, AFailingEdgeDataReadOrCurveAllocationAddsNoCurveAndLeaksNothing) {
    ProMdl part = fx::addLoopWithGap(session(), 0);
    for (const char* call : {"ProEdgedataGet", "ProCurvedataAlloc", "ProEdgeIdGet", "ProSurfaceIdGet"}) {
        Job job(state, part);
        TrimVisitData visit{part, part->surfaces.find(1), job.intfData, &job.edges, job.ids, {}};
        state.meshBuffers.emptyTrimArrays();
        session().failCall(call);
        ProSurfaceContourVisit(visit.surface, visitTrimContour, nullptr, &visit);
        expectConsistentTrimArrays(state.meshBuffers);
        EXPECT_EQ(state.meshBuffers.trimNedges, (std::vector<std::int32_t>{3})) << call;
    }
}

TEST_F(TrimLoopsTest, AnEdgeReversalThatFailsDropsThatEdge) {
    ProMdl part = fx::addPlateWithHole(session());
    Job job(state, part);
    TrimVisitData visit{part, part->surfaces.find(1), job.intfData, &job.edges, job.ids, {}};
    ProContour outer = part->surfaces.find(1)->contours[0].get();
    state.meshBuffers.emptyTrimArrays();
    // The only reversal in the outer loop is edge 12's, the only init before the bridges.
    session().failCall("ProBsplinedataInit");
    visitTrimContour(outer, PRO_TK_NO_ERROR, &visit);
    expectConsistentTrimArrays(state.meshBuffers);
    EXPECT_EQ(state.meshBuffers.trimNedges, (std::vector<std::int32_t>{3}));
}

TEST_F(TrimLoopsTest, ALoopCurveThatCannotBeReadEndsTheLoopWithTheArraysConsistent) {
    ProMdl part = fx::addLoopWithGap(session(), 0);
    session().addContour(*part->surfaces.find(1), 0, {});
    Job job(state, part);
    ProCurvedata* unreadable = nullptr;
    ASSERT_EQ(ProCurvedataAlloc(&unreadable), PRO_TK_NO_ERROR);
    TrimVisitData visit{part, part->surfaces.find(1), job.intfData, &job.edges, job.ids, {}};
    visit.curves = {unreadable, lineRecord({0, 0}, {1, 0}), lineRecord({1, 0}, {1, 1})};
    state.meshBuffers.emptyTrimArrays();
    state.meshBuffers.trimNedges.push_back(2);  // a loop before, already complete
    state.meshBuffers.trimInside.push_back(1);
    visitTrimContour(part->surfaces.find(1)->contours[1].get(), PRO_TK_NO_ERROR, &visit);
    EXPECT_EQ(state.meshBuffers.trimNedges, (std::vector<std::int32_t>{2, 0}));
    EXPECT_EQ(state.meshBuffers.trimInside, (std::vector<std::int32_t>{1, 1}));
    EXPECT_TRUE(state.meshBuffers.edgeOrder.empty());
    EXPECT_TRUE(visit.curves.empty());
}

TEST_F(TrimLoopsTest, NanControlPointsAndCurvesWithoutKnotsPassWithTheArraysConsistent) {
    ProMdl part = fx::addLoopWithGap(session(), 0);
    part->edges.find(2)->sides[0].uvCurve->points[0][0] = std::nan("");
    part->edges.find(3)->sides[0].uvCurve->knots.clear();
    const MeshBuffers& b = trimsOf(part, 1);
    // The NaN start meets nothing; the curve still joins by its end.
    EXPECT_EQ(b.trimNedges, (std::vector<std::int32_t>{4}));
    EXPECT_EQ(std::count_if(b.edgeUvw.begin(), b.edgeUvw.end(), [](double x) { return std::isnan(x); }), 1);
    EXPECT_EQ(std::count(b.edgeMin.begin(), b.edgeMin.end(), std::numeric_limits<double>::max()), 1);
    EXPECT_EQ(std::count(b.edgeMax.begin(), b.edgeMax.end(), -std::numeric_limits<double>::max()), 1);
}

TEST_F(TrimLoopsTest, ASurfaceWithoutContoursSendsNoTrimArrays) {
    ProMdl part = session().addPart(L"BARE", L"mm");
    session().addFeature(part, 1);
    session().addSurface(part, 1, 1);
    const MeshBuffers& b = trimsOf(part, 1);
    EXPECT_TRUE(b.trimNedges.empty());
    emitTrimArrays(state);
    EXPECT_TRUE(scene().calls.empty());
}

TEST_F(TrimLoopsTest, TheTrimArraysAreSentInTheirOrderWithTheirValueCodes) {
    trimsOf(fx::addPlateWithHole(session()), 1);
    emitTrimArrays(state);
    EXPECT_EQ(scene().calls, (std::vector<std::string>{
                                 "set_parameter 'trim_nedges' 32774 array count=2",
                                 "set_parameter 'trim_inside' 32774 array count=2",
                                 "set_parameter 'edge_order' 32774 array count=8",
                                 "set_parameter 'edge_nknots' 32774 array count=8",
                                 "set_parameter 'edge_min' 32772 array count=8",
                                 "set_parameter 'edge_max' 32772 array count=8",
                                 "set_parameter 'edge_knot' 32772 array count=40",
                                 "set_parameter 'edge_uvw' 32772 array count=60",
                             }));
    EXPECT_EQ(scene().ints["trim_inside"], (std::vector<int>{1, 0}));
}

}  // namespace
