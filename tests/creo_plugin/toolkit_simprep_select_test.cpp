/*
 * Tests simplified representations and interactive picks. Representations are kept per assembly
 * with their items, and a visit reports them in the order added. Data read out is a counted
 * allocation that ProSimprepdataFree releases. The choice and pick calls take their results from
 * answers scripted in order; an unscripted call acts as a cancel and records a misuse.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/toolkit/session.h"
#include "platform/toolkit/toolkit.h"
#include "test_support.h"

namespace {

using namespace standin::toolkit;

using ToolkitSimprepCalls = testing_support::SessionTest;
using ToolkitSelectCalls = testing_support::SessionTest;

// The action's first data byte is set to type + 40, so type 1 gives 41, letting a test see that
// the data was copied along with the type.
SimprepItem item(std::vector<int> ids, int pathSize, int actionType) {
    SimprepItem made;
    made.pathIds = std::move(ids);
    made.pathSize = pathSize;
    made.action.type = actionType;
    made.action.data[0] = static_cast<unsigned char>(actionType + 40);
    return made;
}

// Copies each visited representation into the vector passed as app data, and expects each visit's
// status to be no error.
ProError collectReps(ProSimprep* rep, ProError status, ProAppData data) {
    EXPECT_EQ(status, PRO_TK_NO_ERROR);
    static_cast<std::vector<ProSimprep>*>(data)->push_back(*rep);
    return PRO_TK_NO_ERROR;
}

// Copies each visited item into the vector passed as app data; the status is ignored.
ProError collectItems(ProSimprepitem* item, ProError, ProAppData data) {
    static_cast<std::vector<ProSimprepitem>*>(data)->push_back(*item);
    return PRO_TK_NO_ERROR;
}

// Ids are kept as given, including -1, and the order is that of addition, not of id.
TEST_F(ToolkitSimprepCalls, VisitGivesEveryRepresentationInOrder) {
    ProMdl car = session().addAssembly(L"CAR");
    session().addSimprep(car, 4, L"LIGHT", 1, {});
    session().addSimprep(car, -1, L"MASTER", 2, {});
    std::vector<ProSimprep> reps;
    EXPECT_EQ(ProSolidSimprepVisit(car, nullptr, collectReps, &reps), PRO_TK_NO_ERROR);
    ASSERT_EQ(reps.size(), 2u);
    EXPECT_EQ(reps[0].id, 4);
    EXPECT_EQ(reps[1].id, -1);
    EXPECT_EQ(reps[1].owner, car);
    EXPECT_EQ(reps[1].type, kItemSimprep);
}

// Each get allocates data, counted as SimprepData until freed. Freeing also nulls the caller's
// pointer.
TEST_F(ToolkitSimprepCalls, DataCarriesTheDefaultActionAndItemsUntilFreed) {
    ProMdl car = session().addAssembly(L"CAR");
    session().addSimprep(car, 4, L"LIGHT", 3, {item({10, 20}, 2, 1), item({}, -1, 3)});
    ProSimprep rep{kItemSimprep, 4, car};
    ProSimprepdata* data = nullptr;
    ASSERT_EQ(ProSimprepdataGet(&rep, &data), PRO_TK_NO_ERROR);
    EXPECT_EQ(data->deflt, 3);
    EXPECT_EQ(std::wcscmp(data->name, L"LIGHT"), 0);
    EXPECT_EQ(session().live(Allocation::SimprepData), 1u);

    std::vector<ProSimprepitem> items;
    EXPECT_EQ(tkSimprepItemsVisit(data, nullptr, collectItems, &items), PRO_TK_NO_ERROR);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].path_size, 2);
    EXPECT_EQ(items[0].comp_ids[0], 10);
    EXPECT_EQ(items[0].comp_ids[1], 20);
    EXPECT_EQ(items[0].action.type, 1);
    EXPECT_EQ(items[0].action.data[0], 41);
    // A path size of -1 is passed through unchanged.
    EXPECT_EQ(items[1].path_size, -1);

    EXPECT_EQ(ProSimprepdataFree(&data), PRO_TK_NO_ERROR);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(session().liveAllocationCount(), 0u);
    EXPECT_TRUE(session().misuses().empty());
}

// An unreadable representation is not found, and an unknown id is bad input; neither allocates nor
// writes data.
TEST_F(ToolkitSimprepCalls, UnreadableOrUnknownDataGivesNothing) {
    ProMdl car = session().addAssembly(L"CAR");
    session().addSimprep(car, 4, L"LIGHT", 3, {}).dataReadable = false;
    ProSimprepdata* data = nullptr;
    ProSimprep unreadable{kItemSimprep, 4, car};
    ProSimprep unknown{kItemSimprep, 5, car};
    EXPECT_EQ(ProSimprepdataGet(&unreadable, &data), PRO_TK_E_NOT_FOUND);
    EXPECT_EQ(ProSimprepdataGet(&unknown, &data), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(session().liveAllocationCount(), 0u);
}

// Freeing again through the copy, and visiting the freed data, are both refused as bad input, and
// together they record one misuse.
TEST_F(ToolkitSimprepCalls, FreeingTwiceOrForeignDataIsReported) {
    ProMdl car = session().addAssembly(L"CAR");
    session().addSimprep(car, 4, L"LIGHT", 3, {});
    ProSimprep rep{kItemSimprep, 4, car};
    ProSimprepdata* data = nullptr;
    ASSERT_EQ(ProSimprepdataGet(&rep, &data), PRO_TK_NO_ERROR);
    ProSimprepdata* copy = data;
    EXPECT_EQ(ProSimprepdataFree(&data), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProSimprepdataFree(&copy), PRO_TK_BAD_INPUTS);
    std::vector<ProSimprepitem> items;
    EXPECT_EQ(tkSimprepItemsVisit(copy, nullptr, collectItems, &items), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(session().misuses().size(), 1u);
}

// Answers are used in the order scripted. A success writes id 7, and the abort leaves it. The
// general error still writes its scripted id 4, so an answer's id is written whatever its code.
TEST_F(ToolkitSimprepCalls, ChoiceWritesOnlyWhatTheUserChose) {
    ProMdl car = session().addAssembly(L"CAR");
    session().addSimprep(car, 4, L"LIGHT", 3, {});
    session().addSimprep(car, 7, L"HEAVY", 3, {});
    session().answerSimprep(PRO_TK_NO_ERROR, 7);
    session().answerSimprep(PRO_TK_USER_ABORT);
    session().answerSimprep(PRO_TK_GENERAL_ERROR, 4);
    ProSimprep rep{kItemSimprep, 4, car};
    EXPECT_EQ(ProSimprepSelect(car, &rep), PRO_TK_NO_ERROR);
    EXPECT_EQ(rep.id, 7);
    EXPECT_EQ(ProSimprepSelect(car, &rep), PRO_TK_USER_ABORT);
    EXPECT_EQ(rep.id, 7);
    EXPECT_EQ(ProSimprepSelect(car, &rep), PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(rep.id, 4);
    EXPECT_TRUE(session().misuses().empty());
    // Unscripted: a cancel, reported.
    EXPECT_EQ(ProSimprepSelect(car, &rep), PRO_TK_USER_ABORT);
    EXPECT_EQ(session().misuses().size(), 1u);
}

// A pick path is given from the current model: path {5} gives table_num 1 with car as owner, and
// an empty path gives 0. A pick scripted with false has no path; it is not found and leaves path
// as the previous call set it. The array belongs to the session, and the log shows the quoted
// filter and the maximum count.
TEST_F(ToolkitSelectCalls, PicksGiveTheirPathsFromTheTopModel) {
    ProMdl wheel = session().addPart(L"WHEEL");
    ProMdl car = session().addAssembly(L"CAR");
    session().addComponent(car, 5, wheel);
    session().setCurrent(car);
    session().answerPick(PRO_TK_NO_ERROR, {Pick{{5}, true}, Pick{{}, true}, Pick{{5}, false}});
    ProSelection* picks = nullptr;
    int count = 0;
    ASSERT_EQ(ProSelect("prt_or_asm", -1, nullptr, nullptr, nullptr, nullptr, &picks, &count), PRO_TK_NO_ERROR);
    ASSERT_EQ(count, 3);
    ProAsmcomppath path{};
    ASSERT_EQ(ProSelectionAsmcomppathGet(picks[0], &path), PRO_TK_NO_ERROR);
    EXPECT_EQ(path.owner, car);
    EXPECT_EQ(path.table_num, 1);
    EXPECT_EQ(path.comp_id_table[0], 5);
    ASSERT_EQ(ProSelectionAsmcomppathGet(picks[1], &path), PRO_TK_NO_ERROR);
    EXPECT_EQ(path.table_num, 0);
    EXPECT_EQ(ProSelectionAsmcomppathGet(picks[2], &path), PRO_TK_E_NOT_FOUND);
    EXPECT_EQ(path.table_num, 0);
    // Creo's array: nothing for the caller to free.
    EXPECT_EQ(session().liveAllocationCount(), 0u);
    EXPECT_EQ(session().callsOf("ProSelect").at(0).arguments, "\"prt_or_asm\", -1");
}

// A cancel leaves picks null and count 0. A second call with no scripted answer also cancels, and
// it records a misuse.
TEST_F(ToolkitSelectCalls, CancelWritesNothingAndAnUnscriptedPickIsReported) {
    ProMdl car = session().addAssembly(L"CAR");
    session().setCurrent(car);
    session().answerPick(PRO_TK_USER_ABORT);
    ProSelection* picks = nullptr;
    int count = 0;
    EXPECT_EQ(ProSelect("prt_or_asm", -1, nullptr, nullptr, nullptr, nullptr, &picks, &count), PRO_TK_USER_ABORT);
    EXPECT_EQ(picks, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(session().misuses().empty());
    EXPECT_EQ(ProSelect("prt_or_asm", -1, nullptr, nullptr, nullptr, nullptr, &picks, &count), PRO_TK_USER_ABORT);
    EXPECT_EQ(session().misuses().size(), 1u);
}

// 26 levels exceed what a path holds, so scripting such a pick throws.
TEST_F(ToolkitSelectCalls, PicksDeeperThanAPathHoldsAreRefused) {
    EXPECT_THROW(session().answerPick(PRO_TK_NO_ERROR, {Pick{std::vector<int>(26, 1), true}}),
                 std::invalid_argument);
}

}  // namespace
