// The stand-in's dialog engine, scripted user and file dialogs on their own,
// with small dialogs built here.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/toolkit/dialog_engine.h"
#include "platform/toolkit/dialog_snapshot.h"
#include "platform/toolkit/scripted_user.h"
#include "platform/toolkit/session.h"
#include "platform/toolkit/toolkit.h"
#include "test_support.h"

namespace {

using standin::toolkit::Dialog;
using standin::toolkit::session;

// What the actions of these tests saw: "dialog/component" per run.
std::vector<std::string>& actionsRun() {
    // A function-local static, so the list lives on across tests; the fixture clears it.
    static std::vector<std::string> runs;
    return runs;
}

// Records each action run as dialog/component. It serves as the update action of both spin and
// slide.
void recordAction(char* dialog, char* component, ProAppData) {
    actionsRun().push_back(std::string(dialog) + "/" + component);
}

// Exits the dialog whose action is running, with status 0.
void exitWithZero(char* dialog, char* component, ProAppData appData) {
    recordAction(dialog, component, appData);
    ProUIDialogExit(dialog, 0);
}

// Asks to exit, then goes on: opens "Inner" inside this action.
void exitThenOpenInner(char* dialog, char* component, ProAppData appData);

// Row and column come first; the other twelve values are the same for every component.
ProUIGridopts grid(int row, int column) {
    ProUIGridopts placed = {row, column, 1, 1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1};
    return placed;
}

// "Outer": a spin box, a slider, a check button, a radio group, a panel in a
// layout, and OK / Cancel buttons.
void buildOuter() {
    ProUIGridopts g = grid(0, 0);
    // ASSERT_EQ can be used here because the builder returns void, and it stops the build on
    // failure.
    ASSERT_EQ(ProUIDialogCreate("Outer", nullptr), PRO_TK_NO_ERROR);
    ProUIDialogSpinboxAdd("Outer", "spin", &g);
    ProUISpinboxUpdateActionSet("Outer", "spin", recordAction, nullptr);
    g = grid(1, 0);
    ProUIDialogSliderAdd("Outer", "slide", &g);
    ProUISliderUpdateActionSet("Outer", "slide", recordAction, nullptr);
    g = grid(2, 0);
    ProUIDialogCheckbuttonAdd("Outer", "check", &g);
    g = grid(3, 0);
    ProUIDialogRadiogroupAdd("Outer", "radio", &g);
    char* names[] = {const_cast<char*>("a"), const_cast<char*>("b")};
    ProUIRadiogroupNamesSet("Outer", "radio", 2, names);
    g = grid(4, 0);
    ProUIDialogLayoutAdd("Outer", "row", &g);
    g = grid(0, 0);
    // The panel sits in the layout row at its own grid position 0 0.
    ProUILayoutInputpanelAdd("Outer", "row", "panel", &g);
    // The panel keeps at most 5 characters, which the typing test depends on.
    ProUIInputpanelMaxlenSet("Outer", "panel", 5);
    g = grid(0, 1);
    ProUILayoutPushbuttonAdd("Outer", "row", "ok", &g);
    ProUIPushbuttonActivateActionSet("Outer", "ok", exitWithZero, nullptr);
    g = grid(0, 2);
    ProUILayoutPushbuttonAdd("Outer", "row", "nested", &g);
    // Only spin, slide, ok and nested get actions. Events on check, radio and panel run nothing.
    ProUIPushbuttonActivateActionSet("Outer", "nested", exitThenOpenInner, nullptr);
}

void exitThenOpenInner(char* dialog, char* component, ProAppData appData) {
    recordAction(dialog, component, appData);
    // Status 7 is only requested here. Inner is built, run to its end and destroyed before this
    // action returns.
    ProUIDialogExit(dialog, 7);
    ProUIDialogCreate("Inner", nullptr);
    ProUIGridopts g = grid(0, 0);
    ProUIDialogPushbuttonAdd("Inner", "ok", &g);
    ProUIPushbuttonActivateActionSet("Inner", "ok", exitWithZero, nullptr);
    // The preset 99 shows whether Inner's activation writes a status.
    int status = 99;
    ProUIDialogActivate("Inner", &status);
    ProUIDialogDestroy("Inner");
    // This entry is logged after Inner ends, so it follows Inner/ok in the record.
    actionsRun().push_back("inner ended " + std::to_string(status));
}

class ToolkitDialogs : public testing_support::SessionTest {
protected:
    ToolkitDialogs() { actionsRun().clear(); }
    // Every test must free each wide string and string array that a get call handed out, or these
    // checks fail.
    ~ToolkitDialogs() override {
        EXPECT_EQ(session().live(standin::toolkit::Allocation::WideString), 0u);
        EXPECT_EQ(session().live(standin::toolkit::Allocation::StringArray), 0u);
    }

    standin::toolkit::ScriptedUser& user() { return session().user(); }
    const std::vector<std::string>& problems() { return session().user().problems(); }

    // Presets the status to 99, so a run that hands back no status leaves that value visible.
    int run(const char* dialog) {
        int status = 99;
        EXPECT_EQ(ProUIDialogActivate(dialog, &status), PRO_TK_NO_ERROR);
        return status;
    }
};

TEST_F(ToolkitDialogs, ActionsRunOnlyOnUserEventsNeverOnSetCalls) {
    buildOuter();
    // Set calls change the values without running any update action.
    ProUISpinboxDoubleSet("Outer", "spin", 0.5);
    ProUISliderIntegerSet("Outer", "slide", 5000);
    EXPECT_TRUE(actionsRun().empty());

    user().setSpinbox("Outer", "spin", 0.25);
    user().setSlider("Outer", "slide", 2500);
    user().setCheck("Outer", "check", true);
    user().selectRadio("Outer", "radio", "b");
    // Eight characters are typed, and the maximum length set in buildOuter keeps five of them.
    user().type("Outer", "panel", L"abcdefgh");
    user().press("Outer", "ok");
    // The press on ok is the last queued event, and its action exits with 0.
    EXPECT_EQ(run("Outer"), 0);

    // Only spin, slide and ok have actions, so the check, radio and panel events leave no record.
    EXPECT_EQ(actionsRun(), (std::vector<std::string>{"Outer/spin", "Outer/slide", "Outer/ok"}));
    double spin = 0;
    int slide = 0, check = 0, count = 0;
    char** names = nullptr;
    wchar_t* text = nullptr;
    ProUISpinboxDoubleGet("Outer", "spin", &spin);
    ProUISliderIntegerGet("Outer", "slide", &slide);
    ProUICheckbuttonGetState("Outer", "check", &check);
    ASSERT_EQ(ProUIRadiogroupSelectednamesGet("Outer", "radio", &count, &names), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProUIInputpanelWidestringGet("Outer", "panel", &text), PRO_TK_NO_ERROR);
    EXPECT_EQ(spin, 0.25);
    EXPECT_EQ(slide, 2500);
    EXPECT_EQ(check, 1);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(names[0], "b");
    EXPECT_EQ(std::wstring(text), L"abcde") << "typed text stops at the maximum length";
    // Both results are freed here so that the fixture's live-allocation check passes.
    EXPECT_EQ(ProStringarrayFree(names, count), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProWstringFree(text), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProUIDialogDestroy("Outer"), PRO_TK_NO_ERROR);
    EXPECT_TRUE(problems().empty());
    EXPECT_TRUE(session().misuses().empty());
}

TEST_F(ToolkitDialogs, ADialogOpenedByAnActionTakesTheNextEventsAndTheOuterEndsAfterIt) {
    buildOuter();
    // inspect runs its callback when the scripted user reaches it, which here is while only Outer
    // is active.
    user().inspect("Outer", [](Dialog&) {
        EXPECT_EQ(session().dialogs().activeDialogs(), std::vector<std::string>{"Outer"});
    });
    // The press runs exitThenOpenInner, which opens Inner. The next two events go to Inner while
    // Outer waits.
    user().press("Outer", "nested");
    user().inspect("Inner", [](Dialog&) {
        EXPECT_EQ(session().dialogs().activeDialogs(), (std::vector<std::string>{"Outer", "Inner"}));
    });
    user().press("Inner", "ok");
    EXPECT_EQ(run("Outer"), 7) << "the outer dialog ends with the status its action asked for";
    // Outer's action runs first, then Inner's ok, then the entry logged after Inner ended.
    EXPECT_EQ(actionsRun(), (std::vector<std::string>{"Outer/nested", "Inner/ok", "inner ended 0"}));
    EXPECT_TRUE(session().dialogs().activeDialogs().empty());
    // Every queued event was consumed.
    EXPECT_EQ(user().pendingEvents(), 0u);
    EXPECT_TRUE(problems().empty());
    ProUIDialogDestroy("Outer");
    EXPECT_TRUE(session().misuses().empty());
}

TEST_F(ToolkitDialogs, UnscriptedWrongDialogAndDisabledButtonEndAsCancelOrAreRefused) {
    buildOuter();
    // With no events queued, the run ends at once as a user abort and logs a problem.
    EXPECT_EQ(run("Outer"), PRO_TK_USER_ABORT) << "nothing scripted: cancelled, never hanging";
    ASSERT_EQ(problems().size(), 1u);
    EXPECT_NE(problems()[0].find("left open"), std::string::npos);

    // Outer does not take a press meant for Elsewhere. The run ends as a user abort and a second
    // problem is logged.
    user().press("Elsewhere", "ok");
    EXPECT_EQ(run("Outer"), PRO_TK_USER_ABORT);
    EXPECT_EQ(problems().size(), 2u);

    // Disabling ok from inside the run means the press that follows finds a disabled button and
    // runs no action.
    user().inspect("Outer", [](Dialog& dialog) { dialog.find("ok")->enabled = false; });
    user().press("Outer", "ok");
    user().press("Outer", "missing");
    user().closeFrame("Outer");
    EXPECT_EQ(run("Outer"), PRO_TK_USER_ABORT);
    EXPECT_TRUE(actionsRun().empty()) << "a disabled button cannot be pressed";
    // The three events add two problems, for four in all.
    EXPECT_EQ(problems().size(), 4u);
    ProUIDialogDestroy("Outer");
}

TEST_F(ToolkitDialogs, FrameCloseHandsBackItsStatusOrLeavesThePreset) {
    buildOuter();
    // A frame close with status 0 hands that status back to the caller.
    user().closeFrame("Outer", 0);
    EXPECT_EQ(run("Outer"), 0);
    user().closeFrame("Outer", std::nullopt);
    EXPECT_EQ(run("Outer"), 99) << "no status handed back: the caller's preset stays";
    EXPECT_TRUE(actionsRun().empty());
    ProUIDialogDestroy("Outer");
    EXPECT_TRUE(problems().empty());
}

TEST_F(ToolkitDialogs, MisusesAreRefusedAndReported) {
    buildOuter();
    ProUIGridopts g = grid(9, 9);
    struct Case {
        const char* what;
        ProError result;
        ProError expected;
    };
    // Each call runs while the array is being built, in the listed order, and must return the
    // expected code.
    const Case cases[] = {
        {"create twice", ProUIDialogCreate("Outer", nullptr), PRO_TK_BAD_CONTEXT},
        {"add a name twice", ProUIDialogLabelAdd("Outer", "spin", &g), PRO_TK_BAD_INPUTS},
        {"add into a missing layout", ProUILayoutPushbuttonAdd("Outer", "nowhere", "b", &g), PRO_TK_E_NOT_FOUND},
        {"unknown dialog", ProUILabelTextSet("Nobody", "x", L"t"), PRO_TK_E_NOT_FOUND},
        {"unknown component", ProUILabelTextSet("Outer", "x", L"t"), PRO_TK_E_NOT_FOUND},
        {"wrong kind", ProUILabelTextSet("Outer", "spin", L"t"), PRO_TK_BAD_INPUTS},
        {"exit while not active", ProUIDialogExit("Outer", 0), PRO_TK_BAD_CONTEXT},
        {"free a foreign text", ProWstringFree(const_cast<wchar_t*>(L"x")), PRO_TK_BAD_INPUTS},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
    // Every refused call counts as exactly one misuse.
    EXPECT_EQ(session().misuses().size(), std::size(cases));

    wchar_t* text = nullptr;
    ASSERT_EQ(ProUIInputpanelWidestringGet("Outer", "panel", &text), PRO_TK_NO_ERROR);
    EXPECT_EQ(std::wstring(text), L"") << "an empty panel gives an empty string";
    // Even an empty string is allocated and must be freed exactly once.
    EXPECT_EQ(ProWstringFree(text), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProWstringFree(text), PRO_TK_BAD_INPUTS) << "freed twice";
    EXPECT_EQ(session().misuses().size(), std::size(cases) + 1);
    ProUIDialogDestroy("Outer");
}

TEST_F(ToolkitDialogs, RadioGroupWithNothingSelectedGivesNoArray) {
    buildOuter();
    int count = -1;
    // A non-null sentinel, so the test can see the call overwrite names with null.
    char** names = reinterpret_cast<char**>(&count);
    ASSERT_EQ(ProUIRadiogroupSelectednamesGet("Outer", "radio", &count, &names), PRO_TK_NO_ERROR);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(names, nullptr);
    // Freeing a null array with a count of 0 is accepted.
    EXPECT_EQ(ProStringarrayFree(names, count), PRO_TK_NO_ERROR);
    ProUIDialogDestroy("Outer");
    EXPECT_TRUE(session().misuses().empty());
}

TEST_F(ToolkitDialogs, FailingCallsWriteNothingAndDestroyedDialogsStayReadable) {
    buildOuter();
    ProUISpinboxDoubleSet("Outer", "spin", 0.75);
    // The next ProUISpinboxDoubleGet fails once, with the code given.
    session().failCall("ProUISpinboxDoubleGet", 1, PRO_TK_GENERAL_ERROR);
    double value = -1;
    EXPECT_EQ(ProUISpinboxDoubleGet("Outer", "spin", &value), PRO_TK_GENERAL_ERROR);
    // The failed get leaves the preset -1 in place.
    EXPECT_EQ(value, -1);
    ProUIDialogDestroy("Outer");
    // After destroy, live gives nothing, but last keeps the final state, so values set before the
    // destroy stay readable.
    EXPECT_EQ(session().dialogs().live("Outer"), nullptr);
    ASSERT_NE(session().dialogs().last("Outer"), nullptr);
    EXPECT_EQ(session().dialogs().last("Outer")->find("spin")->doubleValue, 0.75);
    // Destroying a dialog frees its name for a new dialog.
    EXPECT_EQ(ProUIDialogCreate("Outer", nullptr), PRO_TK_NO_ERROR) << "a destroyed name can be built again";
}

TEST_F(ToolkitDialogs, SnapshotListsComponentsInBuildOrderWithWhatWasSet) {
    ProUIGridopts g = grid(0, 0);
    ProUIDialogCreate("Small", nullptr);
    ProUIDialogLabelAdd("Small", "label", &g);
    ProUILabelTextSet("Small", "label", L"Quality:");
    ProUILabelUnattachLeft("Small", "label");
    g = grid(0, 1);
    ProUIDialogSpinboxAdd("Small", "spin", &g);
    ProUISpinboxDoubleSet("Small", "spin", 0.2);
    ProUISpinboxDigitsSet("Small", "spin", 2);
    // The app data pointer shows in the snapshot only as "with app data"; its value is not
    // printed.
    ProUISpinboxUpdateActionSet("Small", "spin", recordAction, &g);
    ProUIDialogDisableResizing("Small");
    // Components are listed in build order with their grid, their set properties and their
    // actions. Digits come before value even though value was set first, so the property order is
    // fixed rather than taken from the order of the calls.
    EXPECT_EQ(standin::toolkit::snapshotDialog(*session().dialogs().live("Small")),
              "dialog \"Small\": built in code, resizing disabled\n"
              "1. label \"label\" in the dialog\n"
              "   grid 0 0 1 1 1 1 1 1 1 1 -1 -1 -1 -1\n"
              "   text \"Quality:\"\n"
              "   left side unattached\n"
              "2. spin box \"spin\" in the dialog\n"
              "   grid 0 1 1 1 1 1 1 1 1 1 -1 -1 -1 -1\n"
              "   digits 2\n"
              "   value 0.2\n"
              "   update action with app data\n");
}

TEST_F(ToolkitDialogs, FileDialogsAnswerFromTheScriptAndRefuseLongPaths) {
    ProPath chosen;
    // The field holds 259 characters: one more cannot be chosen.
    const std::wstring longest = L"C:\\" + std::wstring(PRO_PATH_SIZE - 4, L'x');
    // longest is 3 + PRO_PATH_SIZE - 4 = PRO_PATH_SIZE - 1 characters, which leaves room for the
    // terminator; tooLong is one character more.
    const std::wstring tooLong = longest + L"y";
    // Answers queue per function and are taken in this order: three for ProFileOpen and two for
    // ProFileSave.
    user().answerOpen(PRO_TK_NO_ERROR, L"C:\\m\\a.fra");
    user().answerOpen(PRO_TK_USER_ABORT);
    user().answerOpen(PRO_TK_GENERAL_ERROR);
    user().answerSave(PRO_TK_NO_ERROR, longest);
    user().answerSave(PRO_TK_NO_ERROR, tooLong);

    wcscpy(chosen, L"preset");
    // The preset folder and name are recorded with the request but do not change the scripted
    // answer.
    EXPECT_EQ(ProFileOpen(L"Open", L"*.fra", nullptr, nullptr, L"C:\\m", L"a.fra", chosen), PRO_TK_NO_ERROR);
    EXPECT_EQ(std::wstring(chosen), L"C:\\m\\a.fra");
    wcscpy(chosen, L"preset");
    EXPECT_EQ(ProFileOpen(L"Open", L"*.fra", nullptr, nullptr, L"", L"", chosen), PRO_TK_USER_ABORT);
    EXPECT_EQ(ProFileOpen(L"Open", L"*.fra", nullptr, nullptr, L"", L"", chosen), PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(std::wstring(chosen), L"preset") << "answers without a path write nothing";
    // Save takes null presets, and the path that exactly fills the field is accepted.
    EXPECT_EQ(ProFileSave(L"Save", L"*.vlb", nullptr, nullptr, nullptr, nullptr, chosen), PRO_TK_NO_ERROR);
    EXPECT_EQ(std::wstring(chosen), longest);
    EXPECT_TRUE(problems().empty());

    wcscpy(chosen, L"preset");
    // The answer that is too long becomes a user abort and is logged as a problem.
    EXPECT_EQ(ProFileSave(L"Save", L"*.vlb", nullptr, nullptr, nullptr, nullptr, chosen), PRO_TK_USER_ABORT);
    EXPECT_EQ(std::wstring(chosen), L"preset") << "a name the field cannot hold is no choice";
    ASSERT_EQ(problems().size(), 1u);
    EXPECT_NE(problems()[0].find("cannot return a path of 260 characters (at most 259)"), std::string::npos)
        << problems()[0];

    EXPECT_EQ(ProFileOpen(L"Open", L"*.fra", nullptr, nullptr, L"", L"", chosen), PRO_TK_USER_ABORT);
    EXPECT_EQ(problems().size(), 2u) << "unscripted: cancelled and reported";

    const auto& requests = user().requests();
    // Six requests in all: three scripted opens, two saves and the unscripted open, so index 3 is
    // the first save.
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[0].function, "ProFileOpen");
    EXPECT_EQ(requests[0].title, L"Open");
    EXPECT_EQ(requests[0].filter, L"*.fra");
    EXPECT_EQ(requests[0].presetFolder, L"C:\\m");
    EXPECT_EQ(requests[0].presetName, L"a.fra");
    EXPECT_EQ(requests[3].function, "ProFileSave");
}

}  // namespace
