// Chaining reads every curve's ends once, whatever the order of the edges,
// and builds the same loops as the plain rule: every remaining curve tried
// against every chain curve, reading their ends for each try.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "creo_plugin/BsplineCurveValues.h"
#include "creo_plugin/TrimChaining.h"
#include "tests/creo_plugin/nurbs_test_support.h"

namespace {

using namespace nurbs_test;
namespace fx = standin::toolkit::fixtures;

class TrimChainingReadsTest : public NurbsTest {};

// Ends meet only when both coordinates differ by strictly less than kTrimJoinTolerance.
bool meets(const TrimPoint& a, const TrimPoint& b) {
    return std::fabs(a.u - b.u) < kTrimJoinTolerance && std::fabs(a.v - b.v) < kTrimJoinTolerance;
}

// The rule read literally, ends read through the TOOLKIT at every try.
TrimLoop referenceChain(TrimLoop& remaining) {
    // The first remaining curve seeds the chain. Each later curve is tried against the chain from
    // the front: it goes right after the first chain curve whose end meets its start, or else
    // right before one whose start meets its end. Passes repeat until one places nothing, so a
    // curve that fits only after others were placed still joins.
    TrimLoop chain;
    bool placedAny = true;
    while (placedAny && !remaining.empty()) {
        placedAny = false;
        for (std::size_t i = 0; i < remaining.size();) {
            bool placed = chain.empty();
            if (placed) chain.push_back(remaining[i]);
            CurveEnds ends;
            // Ends are read through the toolkit on every try, so reads grow with chain length
            // times remaining curves; chainTrimCurves must give the same chains without that cost.
            if (!placed && readCurveEnds(remaining[i], ends)) {
                for (std::size_t m = 0; m < chain.size() && !placed; ++m) {
                    CurveEnds link;
                    if (!readCurveEnds(chain[m], link)) continue;
                    if (meets(link.end, ends.start)) {
                        chain.insert(chain.begin() + static_cast<std::ptrdiff_t>(m) + 1, remaining[i]);
                        placed = true;
                    } else if (meets(link.start, ends.end)) {
                        chain.insert(chain.begin() + static_cast<std::ptrdiff_t>(m), remaining[i]);
                        placed = true;
                    }
                }
            }
            if (placed) {
                remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i));
                placedAny = true;
            } else {
                // The curve now at index i has not been tried yet, so i advances only when nothing
                // was erased.
                ++i;
            }
        }
    }
    return chain;
}

// Lines round the unit square, some cut out so that several chains form, and
// a spur that attaches inside a chain; listed in `order`.
std::vector<standin::toolkit::CurveData> brokenSquare(int edges) {
    std::vector<standin::toolkit::CurveData> lines = fx::linesAroundUnitSquare(edges);
    // Erasing shifts later lines down, so the lines removed are originals 7, 19, 31 and so on, one
    // in every twelve.
    for (std::size_t i = 7; i < lines.size(); i += 11) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    // The spur is a line from (0.5, 0) into the square.
    lines.push_back(fx::uvLine({0.5, 0}, {0.5, 0.5}));
    return lines;
}

TrimLoop records(const std::vector<standin::toolkit::CurveData>& lines, const std::vector<std::size_t>& order) {
    TrimLoop curves;
    for (std::size_t i : order) curves.push_back(curveRecord(lines[i]));
    return curves;
}

enum class Order { Contour, Reversed, Shuffled };

// A shuffle depends only on its seed, so a failing order can be replayed from the order and seed
// in the message.
std::vector<std::size_t> orderOf(std::size_t count, Order kind, unsigned seed) {
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    if (kind == Order::Reversed) std::reverse(order.begin(), order.end());
    if (kind == Order::Shuffled) std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    return order;
}

TEST_F(TrimChainingReadsTest, ChainsAreThoseOfThePlainRuleInAnyOrder) {
    const auto lines = brokenSquare(64);
    for (Order kind : {Order::Contour, Order::Reversed, Order::Shuffled}) {
        for (unsigned seed = 1; seed <= (kind == Order::Shuffled ? 5u : 1u); ++seed) {
            const auto order = orderOf(lines.size(), kind, seed);
            TrimLoop expectedLeft = records(lines, order);
            TrimLoop left = records(lines, order);
            // Each round takes one chain out of both lists, so also comparing the leftovers checks
            // which curves the two rules hold back and in what order.
            while (!left.empty()) {
                TrimLoop expected = referenceChain(expectedLeft);
                TrimLoop chain = chainTrimCurves(left);
                ASSERT_EQ(endsOf(chain), endsOf(expected)) << "order " << int(kind) << ", seed " << seed;
                ASSERT_EQ(endsOf(left), endsOf(expectedLeft));
                release(chain);
                release(expected);
            }
            release(expectedLeft);
        }
    }
}

TEST_F(TrimChainingReadsTest, EveryCurveIsReadOnceAndEveryChainTwiceForItsBridges) {
    for (int edges : {10, 100, 1000}) {
        for (Order kind : {Order::Contour, Order::Reversed, Order::Shuffled}) {
            const auto lines = fx::linesAroundUnitSquare(edges);
            TrimLoop curves = records(lines, orderOf(lines.size(), kind, 7));
            // Curve ends are read with ProBsplinedataGet, so the growth of its call count is the
            // number of reads.
            const std::size_t before = session().callCount("ProBsplinedataGet");
            TrimLoop loop = assembleTrimLoops(std::move(curves));
            // A closed square forms a single chain with no bridge, so whatever the order, the
            // reads equal the number of edges.
            EXPECT_EQ(session().callCount("ProBsplinedataGet") - before, static_cast<std::size_t>(edges))
                << edges << " edges, order " << int(kind);
            EXPECT_EQ(loop.size(), static_cast<std::size_t>(edges));
            release(loop);
        }
    }
    // Three chains: the curves once, then the ends of each chain for its bridge.
    TrimLoop curves{lineRecord({0, 0}, {1, 0}), lineRecord({3, 0}, {4, 0}), lineRecord({6, 0}, {7, 0}),
                    lineRecord({1, 0}, {2, 1})};
    const std::size_t before = session().callCount("ProBsplinedataGet");
    TrimLoop loop = assembleTrimLoops(std::move(curves));
    // The chains are 0,0>1,0 with 1,0>2,1, then 3,0>4,0, then 6,0>7,0. Four reads for the curves
    // plus two per chain for the bridges give 10, and three bridges bring the loop to 7 curves.
    EXPECT_EQ(session().callCount("ProBsplinedataGet") - before, 4u + 3u * 2u);
    EXPECT_EQ(loop.size(), 7u);
    release(loop);
}

}  // namespace
