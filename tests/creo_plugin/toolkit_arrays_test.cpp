/*
 * Checks the array calls ProArrayAlloc, ProArraySizeGet and ProArrayFree against the session
 * behind them. The session counts live arrays, logs calls and misuses, and can be told to fail a
 * named call once or after a number of calls; reset clears all of that. Allocation must zero the
 * memory and remember the count. Failed calls must leave their outputs untouched. Frees of unknown
 * or already freed handles are refused and logged as misuse.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/toolkit/session.h"
#include "platform/toolkit/toolkit.h"
#include "test_support.h"

namespace {

using standin::toolkit::session;

using ToolkitArrays = testing_support::SessionTest;

TEST_F(ToolkitArrays, AllocatedArrayIsZeroedSizedAndFreed) {
    ProArray array = nullptr;
    ASSERT_EQ(ProArrayAlloc(5, 24, 1, &array), PRO_TK_NO_ERROR);
    ASSERT_NE(array, nullptr);
    const unsigned char zeros[5 * 24] = {};
    // 5 elements of 24 bytes make 120 bytes, and every one of them must read as zero.
    EXPECT_EQ(std::memcmp(array, zeros, sizeof zeros), 0);
    int count = -1;
    EXPECT_EQ(ProArraySizeGet(array, &count), PRO_TK_NO_ERROR);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(session().liveArrayCount(), 1u);
    EXPECT_EQ(ProArrayFree(&array), PRO_TK_NO_ERROR);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(session().liveArrayCount(), 0u);
    EXPECT_TRUE(session().misuses().empty());
}

TEST_F(ToolkitArrays, EmptyArraysAreDistinct) {
    ProArray a = nullptr;
    ProArray b = nullptr;
    // Zero-length arrays still get handles of their own, so the two compare unequal and each can
    // be freed.
    ASSERT_EQ(ProArrayAlloc(0, 8, 1, &a), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProArrayAlloc(0, 8, 1, &b), PRO_TK_NO_ERROR);
    EXPECT_NE(a, b);
    int count = -1;
    EXPECT_EQ(ProArraySizeGet(a, &count), PRO_TK_NO_ERROR);
    EXPECT_EQ(count, 0);
    ProArrayFree(&a);
    ProArrayFree(&b);
}

TEST_F(ToolkitArrays, BadRequestsFailAndWriteNothing) {
    struct Case {
        int count, size, growth;
        ProError expected;
    };
    // Negative count, zero or negative element size and negative growth are bad inputs. The
    // largest int for both count and size asks for about 4.6e18 bytes, so that case fails as out
    // of memory instead.
    const Case cases[] = {
        {-1, 8, 1, PRO_TK_BAD_INPUTS},
        {1, 0, 1, PRO_TK_BAD_INPUTS},
        {1, -8, 1, PRO_TK_BAD_INPUTS},
        {1, 8, -1, PRO_TK_BAD_INPUTS},
        {0x7fffffff, 0x7fffffff, 1, PRO_TK_OUT_OF_MEMORY},
    };
    for (const Case& c : cases) {
        // A non-null sentinel: every failing case must leave it as it was, so a written null would
        // show.
        ProArray array = reinterpret_cast<ProArray>(0x1);
        EXPECT_EQ(ProArrayAlloc(c.count, c.size, c.growth, &array), c.expected) << c.count << " x " << c.size;
        EXPECT_EQ(array, reinterpret_cast<ProArray>(0x1));
    }
    // A null output pointer is refused as well. None of the failed requests above leaves an array
    // allocated.
    EXPECT_EQ(ProArrayAlloc(1, 8, 1, nullptr), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(session().liveArrayCount(), 0u);
}

TEST_F(ToolkitArrays, ForeignAndDoubleFreesAreRefusedAndReported) {
    ProArray array = nullptr;
    ASSERT_EQ(ProArrayAlloc(2, 8, 1, &array), PRO_TK_NO_ERROR);
    // The copy keeps the address after the first free nulls the original, so the second free
    // reaches a handle the session no longer knows.
    ProArray copy = array;
    ASSERT_EQ(ProArrayFree(&array), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProArrayFree(&copy), PRO_TK_BAD_INPUTS);  // freed already
    double local[2];
    ProArray foreign = local;
    EXPECT_EQ(ProArrayFree(&foreign), PRO_TK_BAD_INPUTS);
    int count = 99;
    EXPECT_EQ(ProArraySizeGet(foreign, &count), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(count, 99);
    // The three misuses are the double free, the free of the stack array and the size query on it.
    EXPECT_EQ(session().misuses().size(), 3u);

    ProArray none = nullptr;
    EXPECT_EQ(ProArrayFree(&none), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProArrayFree(nullptr), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(session().misuses().size(), 3u) << "freeing null is refused, not misuse";
}

TEST_F(ToolkitArrays, InjectedFailuresLeaveOutputsAlone) {
    // The middle argument is how many calls fail. The next ProArrayAlloc fails with the given
    // code, and the one after it succeeds.
    session().failCall("ProArrayAlloc", 1, PRO_TK_OUT_OF_MEMORY);
    ProArray array = nullptr;
    EXPECT_EQ(ProArrayAlloc(3, 8, 1, &array), PRO_TK_OUT_OF_MEMORY);
    EXPECT_EQ(array, nullptr);
    ASSERT_EQ(ProArrayAlloc(3, 8, 1, &array), PRO_TK_NO_ERROR) << "failure was for one call";

    // With only a name, one call fails, with PRO_TK_GENERAL_ERROR, as the second ProArrayFree
    // below succeeding shows.
    session().failCall("ProArraySizeGet");
    int count = 42;
    EXPECT_EQ(ProArraySizeGet(array, &count), PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(count, 42);

    session().failCall("ProArrayFree");
    EXPECT_EQ(ProArrayFree(&array), PRO_TK_GENERAL_ERROR);
    // A failed free keeps the handle and the array stays live, so it has to be freed again.
    EXPECT_NE(array, nullptr);
    EXPECT_EQ(session().liveArrayCount(), 1u);
    EXPECT_EQ(ProArrayFree(&array), PRO_TK_NO_ERROR);
}

TEST_F(ToolkitArrays, AFailureAfterSomeCallsHitsOnlyTheCallItCountsTo) {
    // Only ProArrayAlloc calls count toward the two. The first two pass, the third fails, and
    // later ones pass again.
    session().failCallAfter("ProArrayAlloc", 2, PRO_TK_OUT_OF_MEMORY);
    ProArray arrays[4] = {};
    EXPECT_EQ(ProArrayAlloc(1, 8, 1, &arrays[0]), PRO_TK_NO_ERROR);
    int count = 0;
    EXPECT_EQ(ProArraySizeGet(arrays[0], &count), PRO_TK_NO_ERROR) << "other calls do not count";
    EXPECT_EQ(ProArrayAlloc(1, 8, 1, &arrays[1]), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProArrayAlloc(1, 8, 1, &arrays[2]), PRO_TK_OUT_OF_MEMORY);
    EXPECT_EQ(arrays[2], nullptr);
    EXPECT_EQ(ProArrayAlloc(1, 8, 1, &arrays[3]), PRO_TK_NO_ERROR) << "one failure";
    // arrays[2] stayed null, so only the three allocated handles are freed.
    for (ProArray& array : arrays) {
        if (array != nullptr) ProArrayFree(&array);
    }

    // The countdown set here is still pending when reset runs, so neither allocation below fails.
    session().failCallAfter("ProArrayAlloc", 1);
    session().reset();
    ProArray array = nullptr;
    EXPECT_EQ(ProArrayAlloc(1, 8, 1, &array), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProArrayAlloc(1, 8, 1, &array), PRO_TK_NO_ERROR) << "reset drops a failure still counting";
    // This reset frees both arrays, including the first one whose handle was overwritten by the
    // second allocation.
    session().reset();
}

TEST_F(ToolkitArrays, ResetFreesWhatWasLeft) {
    ProArray array = nullptr;
    ASSERT_EQ(ProArrayAlloc(4, 4, 1, &array), PRO_TK_NO_ERROR);
    // A single reset both frees the still-live array and empties the call log.
    session().reset();
    EXPECT_EQ(session().liveArrayCount(), 0u);
    EXPECT_TRUE(session().calls().empty());
}

}  // namespace
