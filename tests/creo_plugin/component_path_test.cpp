/*
 * Tests the ordering of component paths used as map keys. ComponentPathLess ranks paths by id
 * count first, then by ids from the top level down, and it never looks at the owning model.
 * Helpers build paths through ProAsmcomppathInit and print them as parenthesised id lists for
 * failure messages. The map tests check that VersionStampMap, AnimationFrameMap and
 * SimprepActionMap iterate in that order. They also check that a lookup is lower_bound followed by
 * isComponentPathFound, which accepts the bound only when it holds an equal key. The last test
 * expects a count above the table to compare like a full table, and a negative count like an empty
 * one.
 */
#include "creo_plugin/ComponentPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/toolkit/session.h"
#include "test_support.h"

namespace {

using standin::toolkit::session;

// Builds the path through the toolkit's own initialiser, so the key fields are filled the way the
// plug-in fills them. The EXPECT records a failure without stopping, and the zero-initialised path
// is returned either way. The owner defaults to null, which is how frame-file keys are stored.
ComponentPath pathOf(const std::vector<int>& ids, ProSolid owner = nullptr) {
    ComponentPath path{};
    EXPECT_EQ(ProAsmcomppathInit(owner, ids.data(), static_cast<int>(ids.size()), &path), PRO_TK_NO_ERROR);
    return path;
}

// Prints the first table_num ids, for example {3, 7} as "(3 7)" and an empty path as "()". The
// map-order test compares against these same strings.
std::string text(const ComponentPath& path) {
    std::string out = "(";
    for (int i = 0; i < path.table_num; ++i) out += (i > 0 ? " " : "") + std::to_string(path.comp_id_table[i]);
    return out + ")";
}

using ComponentPathTest = testing_support::SessionTest;

// One pair with the expected answer of less in each direction; both false means the keys are
// equivalent.
struct OrderCase {
    std::vector<int> first;
    std::vector<int> second;
    bool firstBefore;
    bool secondBefore;
};

TEST_F(ComponentPathTest, OrdersByCountThenIdsFromTheTop) {
    // Twenty-five ids fill the whole table, and only the last slot differs (7 against 8), so the
    // comparison must run to the final slot.
    const std::vector<int> deep25(25, 7);
    std::vector<int> deep25Last = deep25;
    deep25Last.back() = 8;
    const OrderCase cases[] = {
        {{}, {1}, true, false},               // the top model first
        {{}, {-5, -5}, true, false},
        {{9, 9}, {1, 1, 1}, true, false},     // count decides before ids
        {{3, 7}, {3, 8}, true, false},
        {{4}, {3, 7}, true, false},
        {{2, 1}, {1, 2}, false, true},        // first level decides
        {{-1}, {0}, true, false},             // ids are signed
        {{3, 7}, {3, 7}, false, false},       // equal keys
        {{}, {}, false, false},
        {deep25, deep25Last, true, false},    // the deepest level counts too
    };
    ComponentPathLess less;
    // Each case is checked both ways, which catches an order that answers true in both directions
    // or misses equivalence.
    for (const OrderCase& c : cases) {
        const ComponentPath a = pathOf(c.first);
        const ComponentPath b = pathOf(c.second);
        EXPECT_EQ(less(a, b), c.firstBefore) << text(a) << " before " << text(b);
        EXPECT_EQ(less(b, a), c.secondBefore) << text(b) << " before " << text(a);
    }
}

// Seven keys go in out of order and must come back by count, then by ids. (2) comes before (4), (3
// 7) before (3 8) before (9 9), and (1 1 1) comes last even though its ids are smallest.
TEST_F(ComponentPathTest, MapKeepsKeysInPathOrder) {
    VersionStampMap stamps;
    for (const ComponentPath& path : {pathOf({1, 1, 1}), pathOf({3, 8}), pathOf({4}), pathOf({}), pathOf({9, 9}),
                                      pathOf({3, 7}), pathOf({2})}) {
        stamps[path] = nullptr;
    }
    std::vector<std::string> order;
    for (const auto& entry : stamps) order.push_back(text(entry.first));
    EXPECT_EQ(order, (std::vector<std::string>{"()", "(2)", "(4)", "(3 7)", "(3 8)", "(9 9)", "(1 1 1)"}));
}

TEST_F(ComponentPathTest, OwnerIsNeverCompared) {
    ProMdl top = session().addAssembly(L"TOP");
    ProMdl other = session().addAssembly(L"OTHER");
    ProVerstamp first = reinterpret_cast<ProVerstamp>(0x10);
    ProVerstamp second = reinterpret_cast<ProVerstamp>(0x20);

    VersionStampMap stamps;
    stamps[pathOf({3, 7}, top)] = first;
    // The second key is equivalent to the first, so operator[] assigns to the existing entry.
    // std::map keeps the key object inserted first, which is why owner stays top.
    stamps[pathOf({3, 7}, other)] = second;  // the same key: replaces
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps.begin()->second, second);
    EXPECT_EQ(stamps.begin()->first.owner, top) << "the stored key stays the first one";

    // Frame-file keys carry no owner and find paths built under the top model.
    AnimationFrameMap frames;
    // The key is stored without an owner and looked up with one owned by top. It is found only
    // because the owner is left out of the comparison.
    frames[pathOf({5, 6})].push_back(identityMatrix4());
    const ComponentPath key = pathOf({5, 6}, top);
    auto hit = frames.lower_bound(key);
    ASSERT_TRUE(isComponentPathFound(frames, hit, key));
    EXPECT_EQ(hit->second.size(), 1u);
}

// The map keeps the whole action record as the visit hands it over.
static_assert(std::is_same<SimprepActionMap::mapped_type, ProSimprepAction>::value, "whole action records");

// Five keys get types 1 to 5 in insertion order. Each probe must either land on its own entry or
// land on a bound that isComponentPathFound rejects.
TEST_F(ComponentPathTest, LookupHitsExactlyTheEqualKeys) {
    SimprepActionMap actions;
    int type = 1;
    for (const ComponentPath& path : {pathOf({}), pathOf({4}), pathOf({3, 7}), pathOf({3, 8}), pathOf({1, 1, 1})}) {
        ProSimprepAction action{};
        action.type = type++;
        actions[path] = action;
    }
    struct LookupCase {
        std::vector<int> key;
        int foundType;  // 0: no hit
    };
    const LookupCase cases[] = {
        {{}, 1},         {{4}, 2},        {{3, 7}, 3},  {{3, 8}, 4}, {{1, 1, 1}, 5},
        {{2}, 0},        // lower bound is (4)
        {{3, 9}, 0},     // lower bound is (1 1 1)
        {{5}, 0},        {{3}, 0},      {{3, 7, 0}, 0},
        {{9, 9, 9, 9}, 0},  // larger than every key: the lower bound is the end
    };
    for (const LookupCase& c : cases) {
        const ComponentPath key = pathOf(c.key);
        auto lower = actions.lower_bound(key);
        const bool found = isComponentPathFound(actions, lower, key);
        EXPECT_EQ(found, c.foundType != 0) << text(key);
        // The type is checked only on a hit, so a wrong miss is reported once, not twice.
        if (found && c.foundType != 0) {
            EXPECT_EQ(lower->second.type, c.foundType) << text(key);
        }
    }
}

TEST_F(ComponentPathTest, EmptyMapHasNoHit) {
    const VersionStampMap stamps;
    const ComponentPath top = pathOf({});
    // With nothing stored, lower_bound returns end(), and isComponentPathFound must answer false
    // for it.
    EXPECT_FALSE(isComponentPathFound(stamps, stamps.lower_bound(top), top));
}

TEST_F(ComponentPathTest, CountOutsideTheTableIsReadOnlyAsFarAsTheTable) {
    ComponentPath broken = pathOf({});
    std::fill(std::begin(broken.comp_id_table), std::end(broken.comp_id_table), 1);
    // A count of 1000 over a table of ones must equal the full 25-id path of ones, so the count is
    // taken as at most the table's 25 slots. A count of -4 must equal the empty path.
    broken.table_num = 1000;
    const ComponentPath full = pathOf(std::vector<int>(25, 1));
    ComponentPathLess less;
    EXPECT_FALSE(less(broken, full));
    EXPECT_FALSE(less(full, broken));
    broken.table_num = -4;
    EXPECT_FALSE(less(broken, pathOf({})));
    EXPECT_FALSE(less(pathOf({}), broken));
}

}  // namespace
