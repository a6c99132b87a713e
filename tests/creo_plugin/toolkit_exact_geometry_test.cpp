// The stand-in's curve records, surface and geometry data, interface data
// and the contour and edge visits.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/toolkit/fixtures_nurbs.h"
#include "platform/toolkit/intf_data.h"
#include "platform/toolkit/toolkit.h"
#include "tests/creo_plugin/test_support.h"

namespace {

using standin::toolkit::Allocation;
using standin::toolkit::CurveData;
using standin::toolkit::session;
namespace fx = standin::toolkit::fixtures;

// Every test in this file ends with both checks: nothing allocated is still live and no misuse was
// logged. Tests that provoke misuses on purpose therefore end with session().reset(), so that
// these checks still hold.
class ExactGeometryTest : public testing_support::SessionTest {
protected:
    void TearDown() override {
        EXPECT_EQ(session().liveAllocationCount(), 0u);
        EXPECT_TRUE(session().misuses().empty());
    }
};

// ProArrayFree needs the address of a ProArray, so the typed pointer is copied into a local handle
// first. A null pointer is skipped.
void freeArray(void* array) {
    ProArray handle = array;
    if (handle != nullptr) ProArrayFree(&handle);
}

// The curve has degree 2, six knots and three weighted control points. Six is 3 points + degree 2
// + 1.
TEST_F(ExactGeometryTest, BsplineValuesMayBeAskedForOneAtATime) {
    ProCurvedata* curve = fx::newCurveRecord(fx::uvCurve(2, {0, 0, 0, 1, 1, 1}, {{0, 0}, {1, 2}, {3, 3}},
                                                         std::vector<double>{1, 0.5, 1}));
    ASSERT_NE(curve, nullptr);
    // Snapshot of the arrays the record itself holds. Later counts then measure only what each
    // query hands out.
    const std::size_t heldByRecord = session().liveArrayCount();
    int degree = 0;
    // Asking for the degree alone, with every other output null, must hand out no array, so the
    // live count stays at the snapshot.
    ASSERT_EQ(ProBsplinedataGet(curve, &degree, nullptr, nullptr, nullptr, nullptr, nullptr), PRO_TK_NO_ERROR);
    EXPECT_EQ(degree, 2);
    EXPECT_EQ(session().liveArrayCount(), heldByRecord);
    double* weights = nullptr;
    ASSERT_EQ(ProBsplinedataGet(curve, nullptr, nullptr, &weights, nullptr, nullptr, nullptr), PRO_TK_NO_ERROR);
    EXPECT_EQ(weights[1], 0.5);
    // Asking for the weights hands out one new array that the caller owns. That is why it is freed
    // straight away.
    EXPECT_EQ(session().liveArrayCount(), heldByRecord + 1);
    freeArray(weights);
    ProPoint3d* points = nullptr;
    int count = 0;
    // The last output receives the number of control points, 3. points[2][1] is the y of the third
    // point (3, 3), so it reads 3.
    ASSERT_EQ(ProBsplinedataGet(curve, nullptr, nullptr, nullptr, &points, nullptr, &count), PRO_TK_NO_ERROR);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(points[2][1], 3);
    freeArray(points);
    EXPECT_EQ(ProCurvedataMemoryFree(curve), PRO_TK_NO_ERROR);
}

// A freshly allocated record reports type 0. Asking it for a B-spline fails, and the degree keeps
// its prior value 7, which shows nothing was written.
TEST_F(ExactGeometryTest, AnEmptyRecordHoldsNoBspline) {
    ProCurvedata* curve = nullptr;
    ASSERT_EQ(ProCurvedataAlloc(&curve), PRO_TK_NO_ERROR);
    ProEnttype type = -1;
    EXPECT_EQ(tkCurveDataTypeGet(curve, &type), PRO_TK_NO_ERROR);
    EXPECT_EQ(type, 0);
    int degree = 7;
    EXPECT_NE(ProBsplinedataGet(curve, &degree, nullptr, nullptr, nullptr, nullptr, nullptr), PRO_TK_NO_ERROR);
    EXPECT_EQ(degree, 7);
    ProCurvedataMemoryFree(curve);
}

// A TOOLKIT array (ProArrayAlloc) holding `values`, as the initialiser takes them.
double* knotArray(std::vector<double> values) {
    ProArray array = nullptr;
    // The helper returns a value, so gtest allows only EXPECT here, not ASSERT. The array stays
    // live in the session until it is freed or handed to ProBsplinedataInit.
    EXPECT_EQ(ProArrayAlloc(static_cast<int>(values.size()), sizeof(double), 1, &array), PRO_TK_NO_ERROR);
    std::copy(values.begin(), values.end(), static_cast<double*>(array));
    return static_cast<double*>(array);
}
// Builds a TOOLKIT array with one ProPoint3d row per Point3, copying its three coordinates.
ProPoint3d* pointArray(std::vector<standin::toolkit::Point3> values) {
    ProArray array = nullptr;
    EXPECT_EQ(ProArrayAlloc(static_cast<int>(values.size()), sizeof(ProPoint3d), 1, &array), PRO_TK_NO_ERROR);
    auto* points = static_cast<ProPoint3d*>(array);
    for (std::size_t i = 0; i < values.size(); ++i) std::copy(values[i].begin(), values[i].end(), points[i]);
    return points;
}

TEST_F(ExactGeometryTest, TheInitialiserRefusesCurvesThatAreNoBsplines) {
    struct Case {
        int degree;
        std::vector<double> knots;  // empty: none given
        int knotCount;
    };
    // Each case changes one thing from the call accepted after the loop (degree 1, knots 0 0 1 1,
    // count 4, two points). The cases are: degree 0; a knot count of 3 instead of 4; knots that
    // decrease; no knots at all; and the largest int as degree, which overflows an int once it is
    // added to the point count.
    const Case refused[] = {{0, {0, 0, 1, 1}, 4},
                            {1, {0, 0, 1, 1}, 3},
                            {1, {0, 1, 0, 1}, 4},
                            {1, {}, 4},
                            {2147483647, {0, 0, 1, 1}, 4}};
    // One record serves every case. Each refusal leaves it usable, so the accepted call at the end
    // can still fill it.
    ProCurvedata* curve = nullptr;
    ASSERT_EQ(ProCurvedataAlloc(&curve), PRO_TK_NO_ERROR);
    for (const Case& c : refused) {
        double* knots = c.knots.empty() ? nullptr : knotArray(c.knots);
        // The points array is made inside the call, so both arrays belong to the initialiser from
        // that moment.
        EXPECT_NE(ProBsplinedataInit(c.degree, knots, nullptr, pointArray({{0, 0, 0}, {1, 1, 0}}), c.knotCount, 2, curve),
                  PRO_TK_NO_ERROR)
            << c.degree << ", " << c.knotCount;
        // Refused or not, the arrays were handed over.
        EXPECT_EQ(session().liveArrayCount(), 0u);
    }
    // The same points with valid knots are accepted. This shows each refusal above came from the
    // field its case changed.
    EXPECT_EQ(ProBsplinedataInit(1, knotArray({0, 0, 1, 1}), nullptr, pointArray({{0, 0, 0}, {1, 1, 0}}), 4, 2, curve),
              PRO_TK_NO_ERROR);
    ProCurvedataMemoryFree(curve);
}

TEST_F(ExactGeometryTest, TheInitialiserRefusesMemoryThatIsNoToolkitArray) {
    const double knots[] = {0, 0, 1, 1};
    const ProPoint3d points[] = {{0, 0, 0}, {1, 1, 0}};
    ProCurvedata* curve = nullptr;
    ASSERT_EQ(ProCurvedataAlloc(&curve), PRO_TK_NO_ERROR);
    // Neither input comes from ProArrayAlloc: the call is refused, and one misuse is logged for
    // each of the two arrays (the weights are null).
    EXPECT_EQ(ProBsplinedataInit(1, knots, nullptr, points, 4, 2, curve), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(session().misuses().size(), 2u);
    // The one TOOLKIT array among them is taken all the same.
    EXPECT_EQ(ProBsplinedataInit(1, knotArray({0, 0, 1, 1}), nullptr, points, 4, 2, curve), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(session().misuses().size(), 3u);
    // Even so, the one TOOLKIT array, the knots, was consumed.
    EXPECT_EQ(session().liveArrayCount(), 0u);
    ProEnttype type = -1;
    EXPECT_EQ(tkCurveDataTypeGet(curve, &type), PRO_TK_NO_ERROR);
    // No refused call left a curve in the record.
    EXPECT_EQ(type, 0);
    // A short array would be read past its end.
    EXPECT_EQ(ProBsplinedataInit(1, knotArray({0, 0, 1}), nullptr, pointArray({{0, 0, 0}, {1, 1, 0}}), 4, 2, curve),
              PRO_TK_BAD_INPUTS);
    ProCurvedataMemoryFree(curve);
    // Clears the misuses provoked here, so the TearDown checks hold.
    session().reset();
}

// The record frees its arrays only when it is refilled or freed itself.
TEST_F(ExactGeometryTest, TheRecordKeepsTheArraysItWasGivenUntilItIsFreed) {
    ProCurvedata* curve = nullptr;
    ASSERT_EQ(ProCurvedataAlloc(&curve), PRO_TK_NO_ERROR);
    double* weights = knotArray({1, 0.5});
    ASSERT_EQ(ProBsplinedataInit(1, knotArray({0, 0, 1, 1}), weights, pointArray({{0, 0, 0}, {1, 1, 0}}), 4, 2, curve),
              PRO_TK_NO_ERROR);
    // Three arrays are live: knots, weights and points.
    EXPECT_EQ(session().liveArrayCount(), 3u);
    // A second curve in the same record releases the first one's arrays.
    ASSERT_EQ(ProBsplinedataInit(1, knotArray({0, 0, 2, 2}), nullptr, pointArray({{0, 0, 0}, {2, 2, 0}}), 4, 2, curve),
              PRO_TK_NO_ERROR);
    // The old three are released and the new knots and points remain, giving 2.
    EXPECT_EQ(session().liveArrayCount(), 2u);
    EXPECT_EQ(ProCurvedataMemoryFree(curve), PRO_TK_NO_ERROR);
    EXPECT_EQ(session().liveArrayCount(), 0u);
}

TEST_F(ExactGeometryTest, FreeingAnArrayTheRecordTookOverIsADoubleFreeTheLedgerReports) {
    ProCurvedata* curve = nullptr;
    ASSERT_EQ(ProCurvedataAlloc(&curve), PRO_TK_NO_ERROR);
    ProArray knots = knotArray({0, 0, 1, 1});
    ASSERT_EQ(ProBsplinedataInit(1, static_cast<double*>(knots), nullptr, pointArray({{0, 0, 0}, {1, 1, 0}}), 4, 2,
                                 curve),
              PRO_TK_NO_ERROR);
    // The caller frees the knots after the record took them over. The ledger says nothing yet; the
    // misuse appears only when the record frees its arrays.
    ProArrayFree(&knots);
    EXPECT_TRUE(session().misuses().empty());
    ProCurvedataMemoryFree(curve);
    ASSERT_EQ(session().misuses().size(), 1u);
    EXPECT_NE(session().misuses()[0].find("after ProBsplinedataInit took it over"), std::string::npos);
    // The second free does not leave anything counted as live.
    EXPECT_EQ(session().liveAllocationCount(), 0u);
    session().reset();
}

TEST_F(ExactGeometryTest, FreeingARecordTwiceIsReportedNotExecuted) {
    ProCurvedata* curve = nullptr;
    ASSERT_EQ(ProCurvedataAlloc(&curve), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProCurvedataMemoryFree(curve), PRO_TK_NO_ERROR);
    // The second free is refused with BAD_INPUTS and logged as one misuse.
    EXPECT_EQ(ProCurvedataMemoryFree(curve), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(session().misuses().size(), 1u);
    session().reset();
}

TEST_F(ExactGeometryTest, EdgeDataFillsTheCallersRecordsAndLeavesASideWithoutCurveEmpty) {
    ProMdl plate = fx::addPlateWithHole(session());
    ProIntfData data = nullptr;
    ASSERT_EQ(ProIntfDataAlloc(&data), PRO_TK_NO_ERROR);
    // The options {3, 2, 2} show up in the call log as "edges 0x3, curves 2, surfaces 2".
    ASSERT_EQ(ProPartToProIntfData(plate, ProIntfConversionOptions{3, 2, 2}, data), PRO_TK_NO_ERROR);
    int count = 0;
    ASSERT_EQ(ProIntfDataEdgeCount(data, &count), PRO_TK_NO_ERROR);
    // Eight edges means valid indices run from 0 to 7. That is why index 8 is refused further
    // down.
    EXPECT_EQ(count, 8);
    ProEdgedata* edge = nullptr;
    ASSERT_EQ(ProIntfDataEdgeGet(data, 1, &edge), PRO_TK_NO_ERROR);
    // The caller allocates both curve records; ProEdgedataGet only fills them.
    ProCurvedata* curves[2] = {nullptr, nullptr};
    ProCurvedataAlloc(&curves[0]);
    ProCurvedataAlloc(&curves[1]);
    int id = 0;
    int surfaces[2] = {-1, -1};
    ProEdgeDir directions[2] = {-1, -1};
    // Only side 0 has a curve. It comes out as a B-spline, while side 1 keeps type 0.
    ASSERT_EQ(ProEdgedataGet(edge, &id, surfaces, directions, curves), PRO_TK_NO_ERROR);
    EXPECT_EQ(id, 12);
    EXPECT_EQ(surfaces[0], 1);
    EXPECT_EQ(directions[0], 1);
    ProEnttype types[2] = {-1, -1};
    tkCurveDataTypeGet(curves[0], &types[0]);
    tkCurveDataTypeGet(curves[1], &types[1]);
    EXPECT_EQ(types[0], PRO_ENT_B_SPLINE);
    EXPECT_EQ(types[1], 0);
    EXPECT_NE(ProIntfDataEdgeGet(data, 8, &edge), PRO_TK_NO_ERROR);
    // The two curve records, the edge data and then the interface data are each freed separately.
    ProCurvedataMemoryFree(curves[0]);
    ProCurvedataMemoryFree(curves[1]);
    ProEdgedataMemoryFree(edge);
    EXPECT_EQ(session().callsOf("ProPartToProIntfData")[0].arguments, "PLATE, edges 0x3, curves 2, surfaces 2");
    ProIntfDataFree(data);
}

TEST_F(ExactGeometryTest, SurfaceDataHoldsItsContoursAsArraysUntilTheInterfaceDataIsFreed) {
    ProMdl plate = fx::addPlateWithHole(session());
    ProIntfData data = nullptr;
    ProIntfDataAlloc(&data);
    ASSERT_EQ(ProPartToProIntfData(plate, ProIntfConversionOptions{3, 2, 2}, data), PRO_TK_NO_ERROR);
    ProSurfacedata* surface = nullptr;
    ASSERT_EQ(ProIntfDataSurfaceGet(data, 0, &surface), PRO_TK_NO_ERROR);
    // The contour array belongs to the interface data, so the test never frees it. The array count
    // reaches 0 only through ProIntfDataFree.
    ProContourdata* contours = nullptr;
    ASSERT_EQ(ProSurfacedataContourArrayGet(surface, &contours), PRO_TK_NO_ERROR);
    int count = 0;
    ASSERT_EQ(ProArraySizeGet(contours, &count), PRO_TK_NO_ERROR);
    ASSERT_EQ(count, 2);
    // The second contour is the hole: it is internal, has four edges, and its last edge id is 24.
    EXPECT_EQ(contours[1].trav, PRO_CONTOUR_TRAV_INTERNAL);
    ASSERT_EQ(ProArraySizeGet(contours[1].edge_id_arr, &count), PRO_TK_NO_ERROR);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(contours[1].edge_id_arr[3], 24);
    ProSurfaceshapedata* shape = nullptr;
    int id = 0;
    ASSERT_EQ(tkSurfaceDataGet(surface, &shape, &id), PRO_TK_NO_ERROR);
    EXPECT_EQ(id, 1);
    int knots[2] = {0, 0};
    // A non-null sentinel, so that reading back null shows the call actually wrote the weights.
    double* weights = reinterpret_cast<double*>(1);
    ASSERT_EQ(ProBsplinesrfdataGet(shape, nullptr, nullptr, nullptr, &weights, nullptr, &knots[0], &knots[1], nullptr),
              PRO_TK_NO_ERROR);
    // This surface has no weights and reports null. Its first knot count is 4.
    EXPECT_EQ(weights, nullptr);
    EXPECT_EQ(knots[0], 4);
    ProIntfDataFree(data);
    EXPECT_EQ(session().liveArrayCount(), 0u);
    // The data is gone with its interface data: its pointer is refused.
    EXPECT_EQ(tkSurfaceDataGet(surface, nullptr, &id), PRO_TK_BAD_INPUTS);
}

TEST_F(ExactGeometryTest, GeometryDataOfAModelSurfaceIsTheCallersToFree) {
    ProMdl cube = fx::addUnitCubePart(session());
    ProGeomitemdata* data = nullptr;
    // The geometry data is one GeometryData allocation owned by the caller. The contours read from
    // inside it are not freed separately.
    ASSERT_EQ(ProSurfaceDataGet(cube->surfaces.find(3), &data), PRO_TK_NO_ERROR);
    ProContourdata* contours = nullptr;
    ASSERT_EQ(ProSurfacedataContourArrayGet(data->data.p_surface_data, &contours), PRO_TK_NO_ERROR);
    EXPECT_EQ(contours[0].trav, PRO_CONTOUR_TRAV_EXTERNAL);
    EXPECT_EQ(session().live(Allocation::GeometryData), 1u);
    // ProGeomitemdataFree takes the pointer's address and sets it to null.
    EXPECT_EQ(ProGeomitemdataFree(&data), PRO_TK_NO_ERROR);
    EXPECT_EQ(data, nullptr);
}

TEST_F(ExactGeometryTest, QuiltDataListsItsSurfacesWithNullEntries) {
    ProMdl cube = fx::addUnitCubePart(session());
    standin::toolkit::IntfRecipe recipe = standin::toolkit::recipeOf(*cube);
    // Adds quilt 40 with surface entries {2, -1}. The -1 entry comes out as a null pointer in
    // surf_arr.
    recipe.quilts.push_back({40, {2, -1}});
    recipe.datumCount = 3;
    session().setIntfRecipe(cube, recipe);
    ProIntfData data = nullptr;
    ProIntfDataAlloc(&data);
    ASSERT_EQ(ProPartToProIntfData(cube, ProIntfConversionOptions{3, 2, 2}, data), PRO_TK_NO_ERROR);
    int datums = 0;
    ProIntfDataDatumCount(data, &datums);
    EXPECT_EQ(datums, 3);
    ProQuiltdata* quilt = nullptr;
    ASSERT_EQ(ProIntfDataQuiltGet(data, 0, &quilt), PRO_TK_NO_ERROR);
    int id = 0;
    tkQuiltDataIdGet(quilt, &id);
    EXPECT_EQ(id, 40);
    int count = 0;
    ASSERT_EQ(ProArraySizeGet(quilt->surf_arr, &count), PRO_TK_NO_ERROR);
    ASSERT_EQ(count, 2);
    // Only the first entry names a surface; the id read back from it is 3.
    EXPECT_EQ(quilt->surf_arr[1], nullptr);
    tkSurfaceDataGet(quilt->surf_arr[0], nullptr, &id);
    EXPECT_EQ(id, 3);
    // The quilt data is freed on its own, before its interface data.
    ProQuiltdataMemoryFree(quilt);
    ProIntfDataFree(data);
}

TEST_F(ExactGeometryTest, ARecipeThatFailsConvertsNothing) {
    ProMdl cube = fx::addUnitCubePart(session());
    // A default recipe whose code is NOT_FOUND: the conversion returns that code and converts
    // nothing.
    standin::toolkit::IntfRecipe recipe;
    recipe.code = PRO_TK_E_NOT_FOUND;
    session().setIntfRecipe(cube, recipe);
    ProIntfData data = nullptr;
    ProIntfDataAlloc(&data);
    EXPECT_EQ(ProPartToProIntfData(cube, ProIntfConversionOptions{3, 2, 2}, data), PRO_TK_E_NOT_FOUND);
    int count = -1;
    // Even the surface count is refused on the data left behind.
    EXPECT_NE(ProIntfDataSurfaceCount(data, &count), PRO_TK_NO_ERROR);
    ProIntfDataFree(data);
}

// Edge visitor: appends each edge id to the vector passed as app data, and returns NO_ERROR so the
// visit goes on.
ProError collectId(ProEdge edge, ProError, ProAppData data) {
    int id = 0;
    ProEdgeIdGet(edge, &id);
    static_cast<std::vector<int>*>(data)->push_back(id);
    return PRO_TK_NO_ERROR;
}

// Contour visitor: counts the contours it is given in the int passed as app data.
ProError countContour(ProContour, ProError, ProAppData data) {
    ++*static_cast<int*>(data);
    return PRO_TK_NO_ERROR;
}

TEST_F(ExactGeometryTest, VisitsDeliverContoursAndTheirKnownEdgesInOrder) {
    ProMdl plate = fx::addPlateWithHole(session());
    pro_surface& surface = *plate->surfaces.find(1);
    // Adds a third contour with no traversal and edges 13, 99 and 11, where 99 is not an edge of
    // the surface.
    session().addContour(surface, std::nullopt, {13, 99, 11});
    int contours = 0;
    EXPECT_EQ(ProSurfaceContourVisit(&surface, countContour, nullptr, &contours), PRO_TK_NO_ERROR);
    EXPECT_EQ(contours, 3);
    std::vector<int> ids;
    EXPECT_EQ(ProContourEdgeVisit(&surface, surface.contours[2].get(), collectId, nullptr, &ids), PRO_TK_NO_ERROR);
    // The unknown edge 99 is skipped, and the others keep their order.
    EXPECT_EQ(ids, (std::vector<int>{13, 11}));
    ProContourTraversal traversal = 5;
    // The contour added without a traversal makes the query fail, and the output keeps its prior
    // value 5.
    EXPECT_NE(ProContourTraversalGet(surface.contours[2].get(), &traversal), PRO_TK_NO_ERROR);
    EXPECT_EQ(traversal, 5);
}

}  // namespace
