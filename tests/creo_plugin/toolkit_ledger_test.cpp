/*
 * Tests the allocation ledger, which counts live allocations by kind. make stores a new value,
 * handOut registers an existing pointer, and releaseAllocation removes an entry. A foreign
 * pointer, a wrong-kind release or a second release is logged as a misuse. reset frees whatever is
 * still held. The last test checks that the quiet call log keeps counts without entries.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/toolkit/session.h"
#include "platform/toolkit/toolkit.h"
#include "test_support.h"

namespace {

using namespace standin::toolkit;

using ToolkitLedger = testing_support::SessionTest;

struct Tessellation {
    // A local value type used with make and findValue.
    int facets = 0;
};

TEST_F(ToolkitLedger, HandOutAddsReleaseRemovesPerKind) {
    AllocationLedger& ledger = session().ledger();
    Tessellation* tess = ledger.make(Allocation::Tessellation, Tessellation{12});
    int wide = 0;
    ASSERT_TRUE(ledger.handOut(Allocation::WideString, &wide));
    // The same pointer cannot be handed out twice under one kind while it is live.
    EXPECT_FALSE(ledger.handOut(Allocation::WideString, &wide)) << "live already";
    ProArray array = nullptr;
    ASSERT_EQ(ProArrayAlloc(2, 8, 1, &array), PRO_TK_NO_ERROR);

    EXPECT_EQ(session().live(Allocation::Tessellation), 1u);
    EXPECT_EQ(session().live(Allocation::WideString), 1u);
    EXPECT_EQ(session().live(Allocation::Array), 1u);
    EXPECT_EQ(session().live(Allocation::InterfaceData), 0u);
    // Three allocations are live, one of each kind in use.
    EXPECT_EQ(session().liveAllocationCount(), 3u);
    // findValue finds a value only when both the kind and the type match. Otherwise it returns
    // null.
    ASSERT_NE(ledger.findValue<Tessellation>(Allocation::Tessellation, tess), nullptr);
    EXPECT_EQ(ledger.findValue<Tessellation>(Allocation::Tessellation, tess)->facets, 12);
    EXPECT_EQ(ledger.findValue<int>(Allocation::Tessellation, tess), nullptr) << "another type";
    EXPECT_EQ(ledger.findValue<Tessellation>(Allocation::InterfaceData, tess), nullptr) << "another kind";

    EXPECT_TRUE(session().releaseAllocation(Allocation::Tessellation, tess, "ProTessellationFree"));
    EXPECT_TRUE(session().releaseAllocation(Allocation::WideString, &wide, "ProWstringFree"));
    EXPECT_EQ(ProArrayFree(&array), PRO_TK_NO_ERROR);
    EXPECT_EQ(session().liveAllocationCount(), 0u);
    EXPECT_TRUE(session().misuses().empty());
}

TEST_F(ToolkitLedger, ForeignDoubleAndWrongKindReleasesAreMisuse) {
    AllocationLedger& ledger = session().ledger();
    Tessellation* tess = ledger.make(Allocation::Tessellation, Tessellation{});
    int foreign = 0;
    EXPECT_FALSE(session().releaseAllocation(Allocation::CurveRecord, &foreign, "ProCurvedataFree"));
    EXPECT_FALSE(session().releaseAllocation(Allocation::InterfaceData, tess, "ProIntfDataFree"));
    EXPECT_EQ(session().live(Allocation::Tessellation), 1u) << "a wrong-kind release frees nothing";
    EXPECT_TRUE(session().releaseAllocation(Allocation::Tessellation, tess, "ProTessellationFree"));
    EXPECT_FALSE(session().releaseAllocation(Allocation::Tessellation, tess, "ProTessellationFree"));
    // Three misuses are logged: the foreign pointer, the wrong kind and the second release, in
    // that order. Each message names the freeing call and the kind.
    ASSERT_EQ(session().misuses().size(), 3u);
    EXPECT_NE(session().misuses()[0].find("ProCurvedataFree"), std::string::npos);
    EXPECT_NE(session().misuses()[0].find("curve record"), std::string::npos);
    EXPECT_NE(session().misuses()[1].find("interface data"), std::string::npos);
}

TEST_F(ToolkitLedger, ResetFreesWhatIsStillHeld) {
    session().ledger().make(Allocation::OtkReference, 1);
    ProArray array = nullptr;
    ASSERT_EQ(ProArrayAlloc(1, 8, 1, &array), PRO_TK_NO_ERROR);
    EXPECT_EQ(session().liveAllocationCount(), 2u);
    session().reset();
    EXPECT_EQ(session().liveAllocationCount(), 0u);
    EXPECT_EQ(session().live(Allocation::OtkReference), 0u);
    int count = -1;
    // After reset the array handle is unknown, so its size query is refused and logged as a
    // misuse.
    EXPECT_EQ(ProArraySizeGet(array, &count), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(session().misuses().size(), 1u);
}

TEST_F(ToolkitLedger, EveryKindHasAName) {
    // Every kind from 0 up to KindCount must have a name other than the generic "allocation".
    for (int k = 0; k < static_cast<int>(Allocation::KindCount); ++k) {
        EXPECT_STRNE(allocationName(static_cast<Allocation>(k)), "allocation") << k;
    }
}

TEST_F(ToolkitLedger, QuietCallLogKeepsCountsOnly) {
    session().setQuietCallLog(true);
    // The call log counts calls even when their arguments are null.
    for (int i = 0; i < 3; ++i) ProAsmcomppathInit(nullptr, nullptr, 0, nullptr);
    // In quiet mode no entries are recorded, but each call is still counted.
    EXPECT_TRUE(session().calls().empty());
    EXPECT_EQ(session().callCount("ProAsmcomppathInit"), 3u);
    session().setQuietCallLog(false);
    ProAsmcomppathInit(nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(session().calls().size(), 1u);
    // The count carries on across modes: three quiet calls plus one logged call gives 4.
    EXPECT_EQ(session().callCount("ProAsmcomppathInit"), 4u);
    EXPECT_EQ(session().callCount("ProMdlNameGet"), 0u);
}

}  // namespace
