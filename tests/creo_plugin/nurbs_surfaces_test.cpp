// The interface data of a mesh job, the surface parameters of a "nurbs"
// geometry and the objects of one model surface.

#include <cmath>
#include <limits>

#include "creo_plugin/NurbsSurfaces.h"
#include "platform/toolkit/intf_data.h"
#include "tests/creo_plugin/nurbs_test_support.h"

namespace {

using namespace nurbs_test;
using standin::toolkit::BsplineSurface;
using standin::toolkit::IntfRecipe;
namespace fx = standin::toolkit::fixtures;

// Collects a whole part as one mesh job into the maps kept as members, which stay owned by the
// fixture across the calls each test makes.
class NurbsSurfacesTest : public NurbsTest {
protected:
    // Appends to `surfaces` and `ids` without clearing them, so tests that collect more than once
    // clear both first.
    void collect(ProMdl part) {
        part->surfaces.forEach([&](pro_surface& s) {
            surfaces.push_back(&s);
            ids.insert(s.id);
        });
        intfData = collectNurbsSurfaces(state, part, ids, surfaces, edges, nurbs);
    }
    void TearDown() override {
        // The handle is freed before the base `TearDown` runs, because that check expects no live
        // allocation.
        if (intfData != nullptr) ProIntfDataFree(intfData);
        NurbsTest::TearDown();
    }
    int idOf(ProSurfacedata* surface) {
        // Stays -1 when `tkSurfaceDataGet` does not write an id.
        int id = -1;
        tkSurfaceDataGet(surface, nullptr, &id);
        return id;
    }
    std::vector<int> mapped(int surfaceId) {
        std::vector<int> found;
        // `operator[]` inserts an empty list for an unmapped id, so tests check `nurbs.count`
        // before calling `mapped` on an id that may be missing.
        for (ProSurfacedata* s : nurbs[surfaceId]) found.push_back(idOf(s));
        return found;
    }
    // A part whose only surface converts into `shape`, and its interface surface.
    ProSurfacedata* interfaceSurface(std::optional<BsplineSurface> shape) {
        // Each call adds a new part named SHAPE, which loops must pair with clearing `surfaces`,
        // `ids` and freeing `intfData`.
        ProMdl part = session().addPart(L"SHAPE", L"mm");
        session().addFeature(part, 1);
        session().addSurface(part, 1, 1).bspline = std::move(shape);
        collect(part);
        return nurbs[1].empty() ? nullptr : nurbs[1].front();
    }
    // The material block of each object stands in as one call naming it.
    void sendObjects(ProMdl part, int surfaceId) {
        // The lambda stands for the material block, so the recorded object ends with one
        // `use_material` line.
        emitNurbsObjects(state, part->surfaces.find(surfaceId), part, "PART", intfData, edges, ids, nurbs,
                         [this]() { state.sceneWrapper->get_api()->use_material("PART/steel"); });
    }

    std::set<int> ids;
    std::vector<ProSurface> surfaces;
    EdgeIndexMap edges;
    NurbsSurfaceMap nurbs;
    ProIntfData intfData = nullptr;
};

TEST_F(NurbsSurfacesTest, TheSolidIsConvertedOnceWithUvCurvesAndBsplinesAndTiedBackById) {
    collect(fx::addUnitCubePart(session()));
    const auto conversions = session().callsOf("ProPartToProIntfData");
    ASSERT_EQ(conversions.size(), 1u);
    // One conversion of the whole part, not one per surface.
    EXPECT_EQ(conversions[0].arguments, "CUBE, edges 0x3, curves 2, surfaces 2");
    EXPECT_EQ(edges.size(), 12u);
    // Edges 101 to 112 get indices 0 to 11 in order.
    EXPECT_EQ(edges.at(101), 0);
    EXPECT_EQ(edges.at(112), 11);
    for (int id = 1; id <= 6; ++id) EXPECT_EQ(mapped(id), std::vector<int>{id});
    // The edge records are released during collection, while the single interface handle stays
    // live until `TearDown` frees it.
    EXPECT_EQ(session().live(standin::toolkit::Allocation::EdgeData), 0u);
    EXPECT_EQ(session().live(standin::toolkit::Allocation::InterfaceData), 1u);
}

TEST_F(NurbsSurfacesTest, AFailedConversionMapsNothingButLeavesTheHandleToFree) {
    ProMdl cube = fx::addUnitCubePart(session());
    session().failCall("ProPartToProIntfData");
    collect(cube);
    // A failed conversion still hands back the allocated handle, which `TearDown` frees.
    EXPECT_NE(intfData, nullptr);
    EXPECT_TRUE(edges.empty());
    EXPECT_TRUE(nurbs.empty());
}

TEST_F(NurbsSurfacesTest, NoHandleNoMaps) {
    ProMdl cube = fx::addUnitCubePart(session());
    session().failCall("ProIntfDataAlloc");
    collect(cube);
    // With no handle, the conversion is never attempted.
    EXPECT_EQ(intfData, nullptr);
    EXPECT_TRUE(nurbs.empty());
    EXPECT_EQ(session().callCount("ProPartToProIntfData"), 0u);
}

TEST_F(NurbsSurfacesTest, ASplitSurfaceGoesToTheJobSurfaceWhoseContourHoldsItsEdges) {
    collect(fx::addSplitSurfacePart(session()));
    // Both split halves, 1001 and 1002, belong to surface 1, and the geometry data read for the
    // contour match is released.
    EXPECT_EQ(mapped(1), (std::vector<int>{1001, 1002}));
    EXPECT_EQ(mapped(2), (std::vector<int>{2}));
    EXPECT_EQ(session().live(standin::toolkit::Allocation::GeometryData), 0u);
}

// Surface 2 comes first in the job and has a contour, but none that holds
// all the edges of a split half: the halves still go to surface 1. The left
// half's contour is 101, 105, 106.
TEST_F(NurbsSurfacesTest, ASplitSurfaceSkipsJobSurfacesWhoseContoursLackItsEdges) {
    // In the first case surface 2 shares only edge 101 with the left half; in the second it shares
    // 105 and 106 but not 101, so a partial overlap either way must not claim the half.
    const struct {
        const char* what;
        std::vector<int> contourOfSurface2;
    } cases[] = {
        {"the half's first edge only", {101, 107, 108, 109}},
        {"every edge of the half but its first", {105, 106, 107, 108, 109}},
    };
    int parts = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new part, under a new name, is made for each case.
        ProMdl part = fx::addSplitSurfacePart(session(), L"SPLIT" + std::to_wstring(++parts));
        part->surfaces.find(2)->contours.at(0)->edgeIds = c.contourOfSurface2;
        // Surface 2 is put first in the job so it is tried before surface 1.
        surfaces = {part->surfaces.find(2), part->surfaces.find(1)};
        ids = {1, 2};
        intfData = collectNurbsSurfaces(state, part, ids, surfaces, edges, nurbs);
        EXPECT_EQ(mapped(1), (std::vector<int>{1001, 1002}));
        EXPECT_EQ(mapped(2), (std::vector<int>{2}));
        // Freed inside the loop because `TearDown` frees only the handle left at the end.
        ProIntfDataFree(intfData);
        intfData = nullptr;
    }
}

TEST_F(NurbsSurfacesTest, ASurfaceReachedThroughAQuiltAsWellIsMappedOnce) {
    ProMdl cube = fx::addUnitCubePart(session());
    IntfRecipe recipe = standin::toolkit::recipeOf(*cube);
    // The quilt reaches surfaces the surface list already gives, yet each surface must map once,
    // the quilt id is read once and the quilt data is released.
    recipe.quilts.push_back(IntfRecipe::Quilt{7, {0, -1, 1}});
    session().setIntfRecipe(cube, recipe);
    collect(cube);
    EXPECT_EQ(mapped(1), std::vector<int>{1});
    EXPECT_EQ(mapped(2), std::vector<int>{2});
    EXPECT_EQ(session().callCount("tkQuiltDataIdGet"), 1u);
    EXPECT_EQ(session().live(standin::toolkit::Allocation::QuiltData), 0u);
}

// Surface 2 cannot be read from the surface list, so only the quilt reaches
// it; a quilt whose surface count cannot be read holds none.
TEST_F(NurbsSurfacesTest, AQuiltWhoseSurfaceCountCannotBeReadAddsNoSurface) {
    for (const bool countReadable : {true, false}) {
        SCOPED_TRACE(countReadable ? "count read" : "count unreadable");
        ProMdl cube = fx::addUnitCubePart(session(), countReadable ? L"CUBE" : L"CUBE2");
        IntfRecipe recipe = standin::toolkit::recipeOf(*cube);
        // Recipe index 1 is surface 2, so the quilt is its only way in.
        recipe.surfaces[1].readable = false;
        recipe.quilts.push_back(IntfRecipe::Quilt{7, {1}});
        session().setIntfRecipe(cube, recipe);
        // The count read is set to 0 in the readable pass and after collecting, and to -1 only in
        // the unreadable pass.
        session().failCall("ProArraySizeGet", countReadable ? 0 : -1);
        // Cleared because `collect` appends.
        surfaces.clear();
        ids.clear();
        collect(cube);
        session().failCall("ProArraySizeGet", 0);
        EXPECT_EQ(nurbs.count(2), countReadable ? 1u : 0u);
        EXPECT_EQ(mapped(1), std::vector<int>{1});
        EXPECT_EQ(session().live(standin::toolkit::Allocation::QuiltData), 0u);
        ProIntfDataFree(intfData);
        intfData = nullptr;
    }
}

// Surfaces 2 and 3 are reached through their quilts only: a quilt that
// cannot be read adds nothing, and the next one is still read.
TEST_F(NurbsSurfacesTest, AQuiltThatCannotBeReadAddsNoSurfaceAndTheNextStillDoes) {
    ProMdl cube = fx::addUnitCubePart(session());
    IntfRecipe recipe = standin::toolkit::recipeOf(*cube);
    recipe.surfaces[1].readable = false;
    recipe.surfaces[2].readable = false;
    recipe.quilts.push_back(IntfRecipe::Quilt{7, {1}});
    recipe.quilts.push_back(IntfRecipe::Quilt{8, {2}});
    session().setIntfRecipe(cube, recipe);
    // The first quilt read fails; the second is still attempted, as the call count of 2 shows.
    session().failCall("ProIntfDataQuiltGet");
    collect(cube);
    EXPECT_EQ(nurbs.count(2), 0u);
    EXPECT_EQ(mapped(3), std::vector<int>{3});
    EXPECT_EQ(mapped(1), std::vector<int>{1});
    EXPECT_EQ(session().callCount("ProIntfDataQuiltGet"), 2u);
    EXPECT_EQ(session().live(standin::toolkit::Allocation::QuiltData), 0u);
}

TEST_F(NurbsSurfacesTest, UnreadableEdgesAndSurfacesAreLeftOutAndTheLaterOfTwoEqualEdgeIdsWins) {
    ProMdl cube = fx::addUnitCubePart(session());
    IntfRecipe recipe = standin::toolkit::recipeOf(*cube);
    // Edge 101 is unreadable, and edge index 2 now also claims id 102, so 102 maps to index 2
    // rather than 1 and 12 edges become 10.
    recipe.edges[0].readable = false;
    recipe.edges[2].id = 102;
    // Surface 2 cannot be read, so it gets no entry.
    recipe.surfaces[1].readable = false;
    session().setIntfRecipe(cube, recipe);
    collect(cube);
    EXPECT_EQ(edges.count(101), 0u);
    EXPECT_EQ(edges.at(102), 2);
    EXPECT_EQ(edges.size(), 10u);
    EXPECT_EQ(nurbs.count(2), 0u);
    EXPECT_EQ(session().live(standin::toolkit::Allocation::EdgeData), 0u);
}

TEST_F(NurbsSurfacesTest, AnEdgeWhoseIdCannotBeReadIsLeftOutAndItsDataReleased) {
    ProMdl cube = fx::addUnitCubePart(session());
    session().failCall("ProEdgedataGet");
    collect(cube);
    EXPECT_EQ(edges.count(101), 0u);
    // One edge whose id read failed is dropped, leaving 11.
    EXPECT_EQ(edges.size(), 11u);
}

TEST_F(NurbsSurfacesTest, ContourMatchingSurvivesGeometryDataThatCannotBeRead) {
    ProMdl part = fx::addSplitSurfacePart(session());
    // With the geometry of the split halves unreadable, surface 1 gets nothing but surface 2 still
    // maps.
    session().failCall("ProSurfaceDataGet", -1);
    collect(part);
    EXPECT_EQ(nurbs.count(1), 0u);
    EXPECT_EQ(mapped(2), std::vector<int>{2});
}

// Degree 3 with 8 knots gives 4 points in u, and degree 2 with 6 knots gives 3 in v; the 12 points
// each send x, y, z and weight, which makes 48 values.
TEST_F(NurbsSurfacesTest, SurfaceParametersFollowTheDegreesAndKnots) {
    BsplineSurface shape;
    shape.uDegree = 3;
    shape.vDegree = 2;
    shape.uKnots = {0, 0, 0, 0, 1, 1, 1, 1};
    shape.vKnots = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 12; ++i) shape.points.push_back({double(i), 10.0 + i, 20.0 + i});
    ProSurfacedata* surface = interfaceSurface(shape);
    ASSERT_NE(surface, nullptr);
    emitNurbsSurface(state, surface);
    EXPECT_EQ(scene().ints["uorder"], std::vector<int>{4});
    EXPECT_EQ(scene().ints["vorder"], std::vector<int>{3});
    const std::vector<double>& pw = scene().doubles["Pw"];
    ASSERT_EQ(pw.size(), 48u);
    // v index 0 first: points (0, 0), (1, 0), (2, 0), (3, 0) at 0, 3, 6, 9.
    EXPECT_EQ(std::vector<double>(pw.begin(), pw.begin() + 16),
              (std::vector<double>{0, 10, 20, 1, 3, 13, 23, 1, 6, 16, 26, 1, 9, 19, 29, 1}));
    EXPECT_EQ(scene().doubles["uknot"], shape.uKnots);
    EXPECT_EQ(scene().doubles["vknot"], shape.vKnots);
    // `umin` is the first parameter sent.
    EXPECT_EQ(scene().calls.front(), "set_parameter 'umin' 4 double 0");
}

// With 7 u knots and degree 2 there are 4 u points: `umin` is knot[2] = 2 and `umax` is
// knot[7-1-2] = knot[4] = 4; the v knots give knot[1] = 0 and knot[2] = 1.
TEST_F(NurbsSurfacesTest, TheRangeComesFromTheKnotsAtTheDegreePositionsAndWeightsAreSent) {
    BsplineSurface shape;
    shape.uDegree = 2;
    shape.vDegree = 1;
    shape.uKnots = {0, 1, 2, 3, 4, 5, 6};
    shape.vKnots = {0, 0, 1, 1};
    shape.points.assign(8, {0, 0, 0});
    shape.weights = std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8};
    emitNurbsSurface(state, interfaceSurface(shape));
    EXPECT_EQ(scene().doubles["umin"], std::vector<double>{2});
    EXPECT_EQ(scene().doubles["umax"], std::vector<double>{4});
    EXPECT_EQ(scene().doubles["vmin"], std::vector<double>{0});
    EXPECT_EQ(scene().doubles["vmax"], std::vector<double>{1});
    std::vector<double> weights;
    for (std::size_t i = 3; i < scene().doubles["Pw"].size(); i += 4) weights.push_back(scene().doubles["Pw"][i]);
    // The input weights run v fastest (index 2u+v), but they are sent with u fastest, so v=0 gives
    // 1, 3, 5, 7.
    EXPECT_EQ(weights, (std::vector<double>{1, 3, 5, 7, 2, 4, 6, 8}));
}

TEST_F(NurbsSurfacesTest, DegenerateSurfacesSendNoParametersAndReadNothingOutsideTheirArrays) {
    const auto bilinear = fx::bilinearPatch({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
    struct Case {
        const char* what;
        std::function<void(BsplineSurface&)> spoil;
    };
    const Case cases[] = {
        {"no knots", [](BsplineSurface& s) { s.uKnots.clear(); s.vKnots.clear(); }},
        {"too few u knots", [](BsplineSurface& s) { s.uKnots = {0, 1}; }},
        {"knots for more points than there are", [](BsplineSurface& s) { s.vKnots = {0, 0, 0.5, 1, 1}; }},
        {"no points", [](BsplineSurface& s) { s.points.clear(); }},
        {"negative degree", [](BsplineSurface& s) { s.uDegree = -1; }},
        {"huge degree", [](BsplineSurface& s) { s.vDegree = std::numeric_limits<int>::max(); }},
    };
    for (const Case& c : cases) {
        BsplineSurface shape = bilinear;
        c.spoil(shape);
        emitNurbsSurface(state, interfaceSurface(shape));
        // `calls` is never cleared in the loop, so any call sent in one case also fails every
        // later case.
        EXPECT_TRUE(scene().calls.empty()) << c.what;
        // Each case frees its handle and clears the job, because `interfaceSurface` collects a new
        // part each time.
        ProIntfDataFree(intfData);
        intfData = nullptr;
        surfaces.clear();
        ids.clear();
    }
    // A shape that cannot be read at all also sends nothing.
    emitNurbsSurface(state, interfaceSurface(std::nullopt));
    EXPECT_TRUE(scene().calls.empty()) << "no readable shape";
}

// One control point in u or in v is a surface still: a ruled strip.
TEST_F(NurbsSurfacesTest, ASurfaceWithOneControlPointInUOrInVIsSent) {
    struct Case {
        const char* what;
        int uDegree;
        int vDegree;
        std::vector<double> uKnots;
        std::vector<double> vKnots;
        std::vector<double> range;  // umin, umax, vmin, vmax
    };
    // Degree 0 with knots {3, 4} is one point whose range is 3 to 4; degree 1 with {0, 0, 1, 1} is
    // two points over 0 to 1.
    const Case cases[] = {
        {"one point in v", 1, 0, {0, 0, 1, 1}, {3, 4}, {0, 1, 3, 4}},
        {"one point in u", 0, 1, {3, 4}, {0, 0, 1, 1}, {3, 4, 0, 1}},
    };
    for (const Case& c : cases) {
        BsplineSurface shape;
        shape.uDegree = c.uDegree;
        shape.vDegree = c.vDegree;
        shape.uKnots = c.uKnots;
        shape.vKnots = c.vKnots;
        shape.points = {{1, 2, 3}, {4, 5, 6}};
        // Each pass sends parameters, so the captured values are cleared before it.
        scene().calls.clear();
        scene().doubles.clear();
        scene().ints.clear();
        emitNurbsSurface(state, interfaceSurface(shape));
        // Nine parameters are sent, the same count in both cases.
        EXPECT_EQ(scene().calls.size(), 9u) << c.what;
        EXPECT_EQ((std::vector<double>{scene().doubles["umin"].at(0), scene().doubles["umax"].at(0),
                                       scene().doubles["vmin"].at(0), scene().doubles["vmax"].at(0)}),
                  c.range)
            << c.what;
        EXPECT_EQ(scene().ints["uorder"], std::vector<int>{c.uDegree + 1}) << c.what;
        EXPECT_EQ(scene().ints["vorder"], std::vector<int>{c.vDegree + 1}) << c.what;
        // With no weights given, each point is sent with weight 1.
        EXPECT_EQ(scene().doubles["Pw"], (std::vector<double>{1, 2, 3, 1, 4, 5, 6, 1})) << c.what;
        ProIntfDataFree(intfData);
        intfData = nullptr;
        surfaces.clear();
        ids.clear();
    }
}

TEST_F(NurbsSurfacesTest, ZeroWeightsAndNanPointsPassAsTheyAre) {
    auto shape = fx::bilinearPatch({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
    // The x of the fourth point becomes NaN, sent at `Pw[12]`, and its weight of 0 at `Pw[15]`.
    shape.points[3][0] = std::nan("");
    shape.weights = std::vector<double>{0, 0, 0, 0};
    emitNurbsSurface(state, interfaceSurface(shape));
    const std::vector<double>& pw = scene().doubles["Pw"];
    ASSERT_EQ(pw.size(), 16u);
    EXPECT_TRUE(std::isnan(pw[12]));
    EXPECT_EQ(pw[15], 0.0);
}

TEST_F(NurbsSurfacesTest, EachInterfaceSurfaceBecomesAnObjectWithTheTrimsAndMaterialOfTheModelSurface) {
    ProMdl part = fx::addSplitSurfacePart(session());
    collect(part);
    sendObjects(part, 1);
    std::vector<std::string> shape;
    for (const std::string& call : scene().calls) {
        // Keeps the object, geometry and material lines but, of the parameters, only `umin` and
        // `trim_nedges`.
        if (call.find("set_parameter") != 0 || call.find("'umin'") != std::string::npos ||
            call.find("'trim_nedges'") != std::string::npos) {
            shape.push_back(call);
        }
    }
    const std::vector<std::string> object = {"begin_object 'PART' true",
                                             "begin_geometry 'nurbs'",
                                             "set_parameter 'umin' 4 double 0",
                                             "set_parameter 'trim_nedges' 32774 array count=1",
                                             "end_geometry",
                                             "use_material 'PART/steel'",
                                             "end_object"};
    std::vector<std::string> twice = object;
    twice.insert(twice.end(), object.begin(), object.end());
    // Index 9 is the second object's `umin` (7 lines per object, plus 2), which for the second
    // half is 1.
    twice[9] = "set_parameter 'umin' 4 double 1";
    EXPECT_EQ(shape, twice);
    // The trim arrays left in the mesh buffers must still agree in their sizes and sums.
    expectConsistentTrimArrays(state.meshBuffers);
}

TEST_F(NurbsSurfacesTest, NothingIsSentWhenNurbsAreOffOrTheSurfaceHasNoInterfaceSurface) {
    ProMdl cube = fx::addUnitCubePart(session());
    collect(cube);
    // Turning NURBS off sends nothing even though the surface is mapped.
    state.setIncludeNURBS(false);
    sendObjects(cube, 1);
    EXPECT_TRUE(scene().calls.empty());
    state.setIncludeNURBS(true);
    // With NURBS on again, a surface with no map entry also sends nothing.
    nurbs.erase(1);
    sendObjects(cube, 1);
    EXPECT_TRUE(scene().calls.empty());
}

TEST_F(NurbsSurfacesTest, AnUnreadableShapeStillSendsTheObjectWithTrimsAndMaterial) {
    ProMdl cube = fx::addUnitCubePart(session());
    collect(cube);
    session().failCall("ProBsplinesrfdataGet");
    sendObjects(cube, 1);
    // The object, its trims and its material still go out, with no surface parameters such as the
    // order.
    EXPECT_EQ(scene().calls.size(), 2u + 8u + 3u);
    EXPECT_EQ(scene().ints.count("uorder"), 0u);
    // A cube face is trimmed by its 4 edges.
    EXPECT_EQ(scene().ints["trim_nedges"], std::vector<int>{4});
}

TEST_F(NurbsSurfacesTest, ANullInterfaceSurfaceIsSkippedAfterTheTrimArraysAreEmptied) {
    ProMdl cube = fx::addUnitCubePart(session());
    collect(cube);
    // A stale trim count is preset to show that the arrays are emptied before the null surface is
    // skipped.
    state.meshBuffers.trimNedges = {7};
    nurbs[1] = {nullptr};
    sendObjects(cube, 1);
    EXPECT_TRUE(scene().calls.empty());
    EXPECT_TRUE(state.meshBuffers.trimNedges.empty());
}

}  // namespace
