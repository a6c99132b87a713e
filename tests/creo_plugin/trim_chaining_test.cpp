// Chaining UV curves into loops: the 1e-10 tolerance, insertion inside a
// chain, bridges between chains (and the bridge that cannot be made).

#include <optional>

#include "creo_plugin/BsplineCurveValues.h"
#include "creo_plugin/TrimChaining.h"
#include "tests/creo_plugin/nurbs_test_support.h"

namespace {

using namespace nurbs_test;

class TrimChainingTest : public NurbsTest {};

// A gap between the end (0, 0) of the first line and the start of the second.
struct GapCase {
    double du;
    double dv;
    std::size_t loopSize;  // 2: one chain; 4: two chains and two bridges
};

TEST_F(TrimChainingTest, EndsMeetOnlyWhenCloserThanTheToleranceInBothDirections) {
    // The tolerance is strict and applies to u and v separately: 0.99e-10 joins, exactly 1e-10
    // does not, and (2e-10, 0.5e-10) fails on u alone.
    const GapCase cases[] = {
        {0, 0, 2},           {0.99e-10, 0, 2}, {0, -0.99e-10, 2}, {0.5e-10, 0.5e-10, 2},
        {1e-10, 0, 4},       {0, 1e-10, 4},    {-1e-10, 0, 4},    {2e-10, 0.5e-10, 4},
        {0.5e-10, 3e-10, 4},
    };
    for (const GapCase& c : cases) {
        // A single chain gets no bridge even though its ends (-1, -1) and (5, 5) are far apart,
        // which is why a join gives a loop of 2.
        TrimLoop curves{lineRecord({-1, -1}, {0, 0}), lineRecord({c.du, c.dv}, {5, 5})};
        TrimLoop loop = assembleTrimLoops(std::move(curves));
        EXPECT_EQ(loop.size(), c.loopSize) << "gap " << c.du << ", " << c.dv;
        release(loop);
    }
}

TEST_F(TrimChainingTest, ACurveAttachesInsideTheChainRightAfterTheFirstCurveItMeets) {
    // The chain starts with 0,0>1,0 and takes 1,0>2,0 after it. 1,0>1,5 also starts at (1, 0), and
    // the walk from the front reaches 0,0>1,0 first, so it lands between the two.
    TrimLoop curves{lineRecord({0, 0}, {1, 0}), lineRecord({1, 0}, {2, 0}), lineRecord({1, 0}, {1, 5})};
    TrimLoop loop = assembleTrimLoops(std::move(curves));
    EXPECT_EQ(endsOf(loop), (std::vector<std::string>{"0,0>1,0", "1,0>1,5", "1,0>2,0"}));
    release(loop);
}

TEST_F(TrimChainingTest, ACurveEndingAtAChainCurvesStartGoesRightBeforeIt) {
    // 0,1>0,0 ends where the chain starts, so it goes before 0,0>1,0. Then 1,1>0,1 ends where the
    // new first curve starts and goes before it, giving a loop that starts with 1,1>0,1.
    TrimLoop curves{lineRecord({0, 0}, {1, 0}), lineRecord({1, 0}, {1, 1}), lineRecord({0, 1}, {0, 0}),
                    lineRecord({1, 1}, {0, 1})};
    TrimLoop loop = assembleTrimLoops(std::move(curves));
    EXPECT_EQ(endsOf(loop), (std::vector<std::string>{"1,1>0,1", "0,1>0,0", "0,0>1,0", "1,0>1,1"}));
    release(loop);
}

TEST_F(TrimChainingTest, CurvesThatFitNowhereStayInTheirOrderForTheNextChain) {
    // Only the two lines meeting at (1, 0) chain; the other two keep their relative order in
    // remaining for a later chain.
    TrimLoop remaining{lineRecord({0, 0}, {1, 0}), lineRecord({7, 7}, {8, 8}), lineRecord({1, 0}, {2, 0}),
                       lineRecord({9, 9}, {9, 8})};
    TrimLoop chain = chainTrimCurves(remaining);
    EXPECT_EQ(endsOf(chain), (std::vector<std::string>{"0,0>1,0", "1,0>2,0"}));
    EXPECT_EQ(endsOf(remaining), (std::vector<std::string>{"7,7>8,8", "9,9>9,8"}));
    release(chain);
    release(remaining);
}

TEST_F(TrimChainingTest, TwoChainsAreJoinedByTwoStraightBridgesCopyingAllThreeCoordinates) {
    CurveData lifted = standin::toolkit::fixtures::uvLine({5, 5}, {6, 5});
    // Only the end point of this line has a third coordinate of 0.25, which the closing bridge
    // must copy as its start.
    lifted.points.back()[2] = 0.25;
    TrimLoop curves{lineRecord({0, 0}, {1, 0}), curveRecord(lifted)};
    TrimLoop loop = assembleTrimLoops(std::move(curves));
    // Bridges run from each chain's end to the next chain's start, and the last one runs from 6,5
    // back to 0,0 to close the loop.
    ASSERT_EQ(endsOf(loop), (std::vector<std::string>{"0,0>1,0", "1,0>5,5", "5,5>6,5", "6,5>0,0"}));
    const CurveData bridge = curveOf(loop[3]);
    EXPECT_EQ(bridge.degree, 1);
    // A bridge is a straight degree-1 B-spline on knots 0, 0, 1, 1 without weights.
    EXPECT_EQ(bridge.knots, (std::vector<double>{0, 0, 1, 1}));
    EXPECT_FALSE(bridge.weights.has_value());
    EXPECT_EQ(bridge.points.front(), (standin::toolkit::Point3{6, 5, 0.25}));
    release(loop);
}

TEST_F(TrimChainingTest, ThreeChainsGetThreeBridgesTheLastBackToTheFirstChain) {
    TrimLoop curves{lineRecord({0, 0}, {1, 0}), lineRecord({3, 0}, {4, 0}), lineRecord({6, 0}, {7, 0}),
                    lineRecord({1, 0}, {2, 1})};
    TrimLoop loop = assembleTrimLoops(std::move(curves));
    // The last bridge returns from 7,0 to the first chain's start at 0,0.
    EXPECT_EQ(endsOf(loop), (std::vector<std::string>{"0,0>1,0", "1,0>2,1", "2,1>3,0", "3,0>4,0", "4,0>6,0",
                                                      "6,0>7,0", "7,0>0,0"}));
    release(loop);
}

// Whichever step of the first bridge fails, the loop goes on without it and
// what the bridge had made so far is given back.
TEST_F(TrimChainingTest, ABridgeWhoseCurveCannotBeMadeIsLeftOutAndItsRecordReleased) {
    const struct {
        const char* call;
        int passing;  // calls of it that succeed first
    } cases[] = {
        {"ProBsplinedataInit", 0},
        {"ProArrayAlloc", 0},  // the knots
        {"ProArrayAlloc", 1},  // the points
        {"ProCurvedataAlloc", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " after " + std::to_string(c.passing));
        TrimLoop curves{lineRecord({0, 0}, {1, 0}), lineRecord({5, 5}, {6, 5})};
        const std::size_t arraysOfTheCurves = session().liveArrayCount();
        // failCallAfter lets the given number of calls succeed and fails the next one, so
        // ProArrayAlloc after one success fails on the points while the knots are already
        // allocated.
        session().failCallAfter(c.call, c.passing);
        TrimLoop loop = assembleTrimLoops(std::move(curves));
        // Only the first bridge fails; the closing bridge is built afterwards and stays.
        EXPECT_EQ(endsOf(loop), (std::vector<std::string>{"0,0>1,0", "5,5>6,5", "6,5>0,0"}));
        // The two line records and the closing bridge are live; the failed bridge's record was
        // released.
        EXPECT_EQ(session().live(standin::toolkit::Allocation::CurveRecord), 3u);
        EXPECT_EQ(session().liveArrayCount(), arraysOfTheCurves + 2) << "the knots and points of one bridge";
        release(loop);
        EXPECT_EQ(session().liveArrayCount(), 0u);
    }
}

// An empty record cannot be read; a B-spline without control points reads,
// but has no ends either.
TEST_F(TrimChainingTest, ACurveWithoutReadablePointsStartsAChainButJoinsNothing) {
    const struct {
        const char* what;
        std::optional<CurveData> held;  // absent: the record stays empty
    } cases[] = {
        {"an empty record", std::nullopt},
        {"a B-spline without points", standin::toolkit::fixtures::uvCurve(1, {0, 0, 1, 1}, {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProCurvedata* pointless = nullptr;
        ASSERT_EQ(ProCurvedataAlloc(&pointless), PRO_TK_NO_ERROR);
        if (c.held) {
            // The record's curve is replaced directly in the session ledger, so it reads as a
            // B-spline with no control points.
            session().ledger().findValue<pro_curvedata>(standin::toolkit::Allocation::CurveRecord, pointless)->curve =
                *c.held;
        }
        CurveEnds ends{};
        EXPECT_FALSE(readCurveEnds(pointless, ends));
        // The unreadable record comes first, so it seeds its own chain, and the two lines then
        // form a second chain.
        TrimLoop curves{pointless, lineRecord({0, 0}, {1, 0}), lineRecord({1, 0}, {2, 0})};
        TrimLoop loop = assembleTrimLoops(std::move(curves));
        // Two chains, and no bridge out of or into the chain that cannot be read.
        EXPECT_EQ(loop.size(), 3u);
        EXPECT_EQ(loop[0], pointless);
        release(loop);
    }
}

}  // namespace
