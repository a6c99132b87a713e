/*
 * Tests how chooseSimplifiedRep picks a simplified representation of an assembly and writes it
 * into a TraversalFrame: its default action, its visibility and one action per component path in
 * the shared SimprepActionMap. With no representation, or one whose data cannot be read,
 * everything is shown. One representation is taken without asking the user; several go through
 * ProSimprepSelect. A cancel returns false and leaves the frame as it was, while any other
 * selection failure falls back to the first representation. The last tests check
 * recordSimprepItemAction on its own, and computeUnitScale's mapping of a part's unit name to a
 * scale factor.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "creo_plugin/ExportRoutes.h"
#include "creo_plugin/SimplifiedRep.h"
#include "creo_plugin/TraversalFrame.h"
#include "platform/toolkit/session.h"
#include "test_support.h"

namespace {

using namespace standin::toolkit;

class SimplifiedRepChoice : public testing_support::SessionTest {
protected:
    SimplifiedRepChoice() {
        car_ = session().addAssembly(L"CAR");
        // The choice fills actions_ through this pointer, which is why actionOf can read the
        // results straight from actions_.
        root_.simprepActionsRef = &actions_;
        // Anything the choice leaves alone shows up as these.
        root_.visible = false;
        root_.simprepDefaultAction = 99;
    }
    // Each test must end with every toolkit allocation freed and no misuse recorded, so a leak in
    // the choice fails the test that caused it.
    ~SimplifiedRepChoice() override {
        EXPECT_EQ(session().liveAllocationCount(), 0u);
        EXPECT_TRUE(session().misuses().empty());
    }

    // Builds the path from ids below car_ and looks it up; for example, actionOf({10, 20}) finds
    // the entry for the component path 10 then 20. It returns -100 when no entry exists, a value
    // no item here records.
    int actionOf(std::vector<int> ids) const {
        ComponentPath path{};
        EXPECT_EQ(ProAsmcomppathInit(car_, ids.data(), static_cast<int>(ids.size()), &path), PRO_TK_NO_ERROR);
        auto found = actions_.find(path);
        return found == actions_.end() ? -100 : found->second.type;
    }

    ProMdl car_ = nullptr;
    SimprepActionMap actions_;
    TraversalFrame root_;
};

// The path size is passed apart from the ids so that a test can give a size that disagrees with
// them, such as -1 with no ids.
SimprepItem item(std::vector<int> ids, int pathSize, int actionType) {
    SimprepItem made;
    made.pathIds = std::move(ids);
    made.pathSize = pathSize;
    made.action.type = actionType;
    return made;
}

TEST_F(SimplifiedRepChoice, NoRepresentationShowsEverything) {
    EXPECT_TRUE(chooseSimplifiedRep(car_, root_));
    EXPECT_EQ(root_.simprepDefaultAction, 2);
    EXPECT_TRUE(root_.visible);
    EXPECT_TRUE(actions_.empty());
    EXPECT_EQ(session().callCount("ProSimprepSelect"), 0u);
}

TEST_F(SimplifiedRepChoice, OneRepresentationIsUsedWithoutAsking) {
    // The third item, with path size -1, gets no entry, so only two actions are recorded.
    session().addSimprep(car_, 4, L"LIGHT", 1, {item({10}, 1, 3), item({10, 20}, 2, 1), item({}, -1, 1)});
    EXPECT_TRUE(chooseSimplifiedRep(car_, root_));
    EXPECT_EQ(session().callCount("ProSimprepSelect"), 0u);
    EXPECT_EQ(root_.simprepDefaultAction, 1);
    EXPECT_FALSE(root_.visible);  // the id is not -1
    EXPECT_EQ(actions_.size(), 2u);
    EXPECT_EQ(actionOf({10}), 3);
    EXPECT_EQ(actionOf({10, 20}), 1);
    EXPECT_EQ(session().callCount("ProSimprepdataFree"), 1u);
}

TEST_F(SimplifiedRepChoice, SeveralRepresentationsAskTheUser) {
    session().addSimprep(car_, 4, L"LIGHT", 1, {item({10}, 1, 3)});
    session().addSimprep(car_, -1, L"MASTER", 0, {item({11}, 1, 5)});
    // Answering id -1 picks MASTER, so its default action 0 and its single item are used and
    // LIGHT's item is never recorded.
    session().answerSimprep(PRO_TK_NO_ERROR, -1);
    EXPECT_TRUE(chooseSimplifiedRep(car_, root_));
    EXPECT_TRUE(root_.visible);  // the chosen id is -1
    EXPECT_EQ(root_.simprepDefaultAction, 0);
    EXPECT_EQ(actionOf({11}), 5);
    EXPECT_EQ(actionOf({10}), -100);
}

TEST_F(SimplifiedRepChoice, CancelEndsTheChoiceAndTouchesNothing) {
    session().addSimprep(car_, 4, L"LIGHT", 1, {item({10}, 1, 3)});
    session().addSimprep(car_, 7, L"HEAVY", 1, {});
    session().answerSimprep(PRO_TK_USER_ABORT);
    EXPECT_FALSE(chooseSimplifiedRep(car_, root_));
    EXPECT_FALSE(root_.visible);
    EXPECT_EQ(root_.simprepDefaultAction, 99);
    EXPECT_TRUE(actions_.empty());
}

TEST_F(SimplifiedRepChoice, AnotherFailureOfTheChoiceGoesOnWithTheFirst) {
    session().addSimprep(car_, 4, L"LIGHT", 1, {item({10}, 1, 3)});
    session().addSimprep(car_, 7, L"HEAVY", 1, {});
    session().answerSimprep(PRO_TK_GENERAL_ERROR);
    // After a general error, the first representation, LIGHT, is applied as if it had been chosen.
    EXPECT_TRUE(chooseSimplifiedRep(car_, root_));
    EXPECT_EQ(actionOf({10}), 3);
}

TEST_F(SimplifiedRepChoice, UnreadableDataShowsEverything) {
    // Unreadable data is treated like having no representation at all.
    session().addSimprep(car_, 4, L"LIGHT", 1, {item({10}, 1, 3)}).dataReadable = false;
    EXPECT_TRUE(chooseSimplifiedRep(car_, root_));
    EXPECT_EQ(root_.simprepDefaultAction, 2);
    EXPECT_TRUE(root_.visible);
    EXPECT_TRUE(actions_.empty());
}

TEST_F(SimplifiedRepChoice, ItemsWhosePathCannotBeBuiltAreSkippedAndLaterItemsReplace) {
    ProSimprepitem tooDeep{};
    tooDeep.path_size = 26;
    ProSimprepitem negative{};
    negative.path_size = -2;
    ProSimprepitem first{};
    first.path_size = 1;
    first.comp_ids[0] = 10;
    first.action.type = 1;
    ProSimprepitem second = first;
    second.action.type = 3;
    SimprepItemData data{&actions_, car_};
    // Each call returns PRO_TK_NO_ERROR even for the skipped sizes 26 and -2. The order matters:
    // second has the same path as first, so its action 3 replaces 1.
    for (ProSimprepitem* each : {&tooDeep, &negative, &first, &second}) {
        EXPECT_EQ(recordSimprepItemAction(each, PRO_TK_NO_ERROR, &data), PRO_TK_NO_ERROR);
    }
    EXPECT_EQ(actions_.size(), 1u);
    EXPECT_EQ(actionOf({10}), 3);
}

struct UnitCase {
    std::optional<std::wstring> unit;
    float scale;
};

class UnitScaleTable : public testing_support::SessionTest, public ::testing::WithParamInterface<UnitCase> {};

TEST_P(UnitScaleTable, NamesCompareExactly) {
    ProMdl part = session().addPart(L"PLATE", GetParam().unit);
    EXPECT_EQ(computeUnitScale(part), GetParam().scale);
}

// Names match only exactly: "MM" and "mm " fall through to 1, as do an empty name and a part
// without a unit.
INSTANTIATE_TEST_SUITE_P(
    Units, UnitScaleTable,
    ::testing::Values(UnitCase{L"cm", 100.0f}, UnitCase{L"ft", 3.2808399f}, UnitCase{L"in", 39.370079f},
                      UnitCase{L"mm", 1000.0f}, UnitCase{L"mil", 39370.078f}, UnitCase{L"micron", 1000000.0f},
                      UnitCase{L"m", 1.0f}, UnitCase{L"MM", 1.0f}, UnitCase{L"mm ", 1.0f},
                      UnitCase{L"", 1.0f}, UnitCase{std::nullopt, 1.0f}));

TEST_F(SimplifiedRepChoice, UnitThatCannotBeReadGivesOne) {
    ProMdl part = session().addPart(L"PLATE", L"mm");
    // A failure of either the unit lookup or the unit-system lookup gives a scale of 1.
    session().failCall("ProUnitsystemUnitGet");
    EXPECT_EQ(computeUnitScale(part), 1.0f);
    session().failCall("ProMdlPrincipalunitsystemGet");
    EXPECT_EQ(computeUnitScale(part), 1.0f);
}

}  // namespace
