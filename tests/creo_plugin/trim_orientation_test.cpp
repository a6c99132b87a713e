// Reversing B-spline curves and turning trim loops the way their contour's
// traversal asks.

#include "creo_plugin/TrimOrientation.h"
#include "tests/creo_plugin/nurbs_test_support.h"

namespace {

using namespace nurbs_test;
using standin::toolkit::Point3;
using standin::toolkit::fixtures::uvCurve;

class TrimOrientationTest : public NurbsTest {
protected:
    // A square loop of four lines, counter-clockwise or clockwise.
    TrimLoop square(bool counterClockwise, double side = 1) {
        const UvPoint corners[4] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
        TrimLoop loop;
        for (int i = 0; i < 4; ++i) {
            const UvPoint a = corners[counterClockwise ? i : (4 - i) % 4];
            const UvPoint b = corners[counterClockwise ? (i + 1) % 4 : (3 - i) % 4];
            loop.push_back(lineRecord(a, b));
        }
        return loop;
    }

    // The square [0, 4]^2 notched at its left side, either way round; the
    // notch's tip (1, 2), its only concave vertex, comes last.
    TrimLoop notchedSquare(bool counterClockwise) {
        const std::vector<UvPoint> corners = counterClockwise
                                                 ? std::vector<UvPoint>{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 2}}
                                                 : std::vector<UvPoint>{{0, 4}, {4, 4}, {4, 0}, {0, 0}, {1, 2}};
        TrimLoop loop;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            loop.push_back(lineRecord(corners[i], corners[(i + 1) % corners.size()]));
        }
        return loop;
    }
};

TEST_F(TrimOrientationTest, AReversedCurveTakesTheKnotGapsBackwardsAndItsPointsAndWeightsInReverse) {
    ProCurvedata* source = curveRecord(uvCurve(1, {0, 0, 1, 3, 3}, {{0, 0}, {1, 2}, {4, 5}}, std::vector<double>{1, 2, 3}));
    ProCurvedata* target = nullptr;
    ASSERT_EQ(ProCurvedataAlloc(&target), PRO_TK_NO_ERROR);
    const std::size_t heldBySource = session().liveArrayCount();
    ASSERT_EQ(reverseBsplineCurve(source, target), PRO_TK_NO_ERROR);
    const CurveData reversed = curveOf(target);
    EXPECT_EQ(reversed.type, PRO_ENT_B_SPLINE);
    EXPECT_EQ(reversed.degree, 1);
    EXPECT_EQ(reversed.knots, (std::vector<double>{0, 0, 2, 3, 3}));
    EXPECT_EQ(reversed.weights, (std::vector<double>{3, 2, 1}));
    EXPECT_EQ(reversed.points, (std::vector<Point3>{{4, 5, 0}, {1, 2, 0}, {0, 0, 0}}));
    // The target took over the reversal's three arrays; the source's arrays
    // read for it are freed, and the target's go with the target.
    EXPECT_EQ(session().liveArrayCount(), heldBySource + 3);
    ProCurvedataMemoryFree(target);
    EXPECT_EQ(session().liveArrayCount(), heldBySource);
    ProCurvedataMemoryFree(source);
}

TEST_F(TrimOrientationTest, ReversingKeepsTheParameterRangeAndOmitsAbsentWeights) {
    ProCurvedata* source = curveRecord(uvCurve(2, {2, 2, 2, 2.5, 7, 7, 7}, {{0, 0}, {1, 0}, {2, 1}, {3, 3}}));
    ProCurvedata* target = nullptr;
    ASSERT_EQ(ProCurvedataAlloc(&target), PRO_TK_NO_ERROR);
    ASSERT_EQ(reverseBsplineCurve(source, target), PRO_TK_NO_ERROR);
    const CurveData reversed = curveOf(target);
    EXPECT_EQ(reversed.knots, (std::vector<double>{2, 2, 2, 6.5, 7, 7, 7}));
    EXPECT_FALSE(reversed.weights.has_value());
    ProCurvedataMemoryFree(source);
    ProCurvedataMemoryFree(target);
}

TEST_F(TrimOrientationTest, ACurveWithoutKnotsHasNoReverseAndLeavesNothingBehind) {
    ProCurvedata* source = nullptr;
    ProCurvedata* target = nullptr;
    ASSERT_EQ(ProCurvedataAlloc(&source), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProCurvedataAlloc(&target), PRO_TK_NO_ERROR);
    CurveData noKnots = uvCurve(1, {}, {{0, 0}, {1, 1}});
    session().ledger().findValue<pro_curvedata>(standin::toolkit::Allocation::CurveRecord, source)->curve = noKnots;
    EXPECT_NE(reverseBsplineCurve(source, target), PRO_TK_NO_ERROR);
    EXPECT_EQ(curveOf(target).type, 0);
    // Refused as it is read: nothing is made for a reverse there is none of.
    EXPECT_EQ(session().callCount("ProArrayAlloc"), 0u);
    EXPECT_EQ(session().callCount("ProBsplinedataInit"), 0u);
    EXPECT_EQ(session().liveArrayCount(), 0u);
    ProCurvedataMemoryFree(source);
    ProCurvedataMemoryFree(target);
}

// The reversal makes its three arrays before it looks at any: whichever
// cannot be made, the others are given back and the target stays empty.
TEST_F(TrimOrientationTest, AReversalWhoseArraysCannotAllBeMadeFreesTheOthers) {
    const struct {
        const char* what;
        int passing;  // array allocations that succeed first
    } cases[] = {{"knots", 0}, {"weights", 1}, {"points", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProCurvedata* source =
            curveRecord(uvCurve(1, {0, 0, 1, 3, 3}, {{0, 0}, {1, 2}, {4, 5}}, std::vector<double>{1, 2, 3}));
        ProCurvedata* target = nullptr;
        ASSERT_EQ(ProCurvedataAlloc(&target), PRO_TK_NO_ERROR);
        const std::size_t heldBySource = session().liveArrayCount();
        const std::size_t inits = session().callCount("ProBsplinedataInit");
        session().failCallAfter("ProArrayAlloc", c.passing);
        EXPECT_NE(reverseBsplineCurve(source, target), PRO_TK_NO_ERROR);
        EXPECT_EQ(session().liveArrayCount(), heldBySource);
        EXPECT_EQ(session().callCount("ProBsplinedataInit"), inits);
        EXPECT_EQ(curveOf(target).type, 0);
        ProCurvedataMemoryFree(source);
        ProCurvedataMemoryFree(target);
    }
}

struct TurnCase {
    bool counterClockwise;
    int traversal;
    bool reversed;
    bool notched = false;
    double side = 1;  // of the square
};

TEST_F(TrimOrientationTest, ExternalLoopsTurnCounterClockwiseAndInternalOnesClockwise) {
    const TurnCase cases[] = {
        {false, 1, true}, {true, 1, false}, {true, -1, true}, {false, -1, false}, {false, 0, false}, {true, 0, false},
        {false, 1, true, true}, {true, 1, false, true}, {true, -1, true, true}, {false, -1, false, true},
        // A turn is told by the sign of its cross product, however small.
        {true, 1, false, false, 0.5}, {false, 1, true, false, 0.5},
    };
    for (const TurnCase& c : cases) {
        TrimLoop loop = c.notched ? notchedSquare(c.counterClockwise) : square(c.counterClockwise, c.side);
        const std::vector<std::string> before = endsOf(loop);
        orientTrimLoop(loop, c.traversal);
        std::vector<std::string> expected = before;
        if (c.reversed) {
            // Every curve reversed, and their order too.
            expected.clear();
            for (auto e = before.rbegin(); e != before.rend(); ++e) {
                const std::size_t arrow = e->find('>');
                expected.push_back(e->substr(arrow + 1) + ">" + e->substr(0, arrow));
            }
        }
        EXPECT_EQ(endsOf(loop), expected) << "counter-clockwise " << c.counterClockwise << ", traversal " << c.traversal
                                          << (c.notched ? ", notched" : "") << ", side " << c.side;
        release(loop);
    }
}

TEST_F(TrimOrientationTest, TheTurnIsJudgedOnThePolygonOfControlPointsNotOnTheCurveEnds) {
    // Two curves whose polygon (each curve without its last point) turns
    // clockwise: the loop of an external contour is reversed.
    TrimLoop loop{curveRecord(uvCurve(1, {0, 0, 1, 2, 2}, {{0, 0}, {0, 2}, {2, 2}})),
                  curveRecord(uvCurve(1, {0, 0, 1, 2, 2}, {{2, 2}, {2, 0}, {0, 0}}))};
    orientTrimLoop(loop, 1);
    EXPECT_EQ(endsOf(loop), (std::vector<std::string>{"0,0>2,2", "2,2>0,0"}));
    EXPECT_EQ(curveOf(loop[0]).points[1], (Point3{2, 0, 0}));
    release(loop);
}

TEST_F(TrimOrientationTest, ACurveWhoseReverseCannotBeMadeLeavesTheLoop) {
    TrimLoop loop = square(false);
    session().failCall("ProBsplinedataInit");
    orientTrimLoop(loop, 1);
    EXPECT_EQ(loop.size(), 3u);
    release(loop);
}

TEST_F(TrimOrientationTest, ALoopWithoutPolygonPointsStaysAsItIs) {
    ProCurvedata* empty = nullptr;
    ASSERT_EQ(ProCurvedataAlloc(&empty), PRO_TK_NO_ERROR);
    TrimLoop loop{empty};
    orientTrimLoop(loop, -1);
    ASSERT_EQ(loop.size(), 1u);
    EXPECT_EQ(loop[0], empty);
    release(loop);
}

}  // namespace
