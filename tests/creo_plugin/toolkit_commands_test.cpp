// The command calls of the Creo stand-in: registration, designation with
// texts from the message file, and invocation by name as the user interface
// does it.

#include <gtest/gtest.h>

#include <string>

#include "platform/toolkit/session.h"
#include "platform/toolkit/toolkit.h"
#include "test_support.h"

namespace {

using standin::toolkit::session;

// Counts action runs across a test; the fixture sets it back to zero.
int actionRuns = 0;
// Returns 7 so a test can tell that the action's own result is what invokeCommand gives back.
int countRun(uiCmdCmdId, uiCmdValue*, void*) {
    ++actionRuns;
    return 7;
}
uiCmdAccessState available(uiCmdAccessMode) { return ACCESS_AVAILABLE; }
uiCmdAccessState unavailable(uiCmdAccessMode) { return ACCESS_UNAVAILABLE; }

class ToolkitCommands : public testing_support::SessionTest {
protected:
    // Both texts go into msg.txt, the file the designation test reads its label and help from.
    ToolkitCommands() {
        actionRuns = 0;
        session().addMessage(L"msg.txt", "labelKey", L"The label");
        session().addMessage(L"msg.txt", "helpKey", L"The help");
    }
};

TEST_F(ToolkitCommands, RegistersOnceByNameAndRecordsEveryArgument) {
    uiCmdCmdId id = nullptr;
    // The returned id is the session's command record itself, which holds every argument passed
    // here.
    ASSERT_EQ(ProCmdActionAdd("VL9_Plugin_Render", countRun, 2, available, 1, 0, &id), PRO_TK_NO_ERROR);
    const ui_cmd_command* command = session().findCommand("VL9_Plugin_Render");
    ASSERT_EQ(id, command);
    EXPECT_EQ(command->action, &countRun);
    EXPECT_EQ(command->access, &available);
    EXPECT_EQ(command->priority, 2);
    EXPECT_EQ(command->allowInNonActiveWindow, 1);
    EXPECT_EQ(command->allowInAccessoryWindow, 0);

    uiCmdCmdId again = nullptr;
    // A second registration under the same name fails, leaves the id null and is logged as one
    // misuse.
    EXPECT_EQ(ProCmdActionAdd("VL9_Plugin_Render", countRun, 2, available, 1, 0, &again), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(session().misuses().size(), 1u);
    // An empty name or a null action is refused as well, and the session still holds only one
    // command.
    EXPECT_EQ(ProCmdActionAdd("", countRun, 2, available, 1, 0, &again), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProCmdActionAdd("VL9_X", nullptr, 2, available, 1, 0, &again), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(session().commands().size(), 1u);
}

TEST_F(ToolkitCommands, AFailedRegistrationWritesNoId) {
    session().failCall("ProCmdActionAdd");
    uiCmdCmdId id = nullptr;
    EXPECT_EQ(ProCmdActionAdd("VL9_Plugin_Render", countRun, 2, available, 1, 0, &id), PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(id, nullptr);
    // The failed registration left no command behind, so invoking its name finds nothing.
    EXPECT_EQ(session().invokeCommand("VL9_Plugin_Render"), PRO_TK_E_NOT_FOUND);
}

TEST_F(ToolkitCommands, DesignationResolvesLabelAndHelpFromTheMessageFile) {
    uiCmdCmdId id = nullptr;
    ASSERT_EQ(ProCmdActionAdd("VL9_Plugin_Render", countRun, 2, available, 1, 0, &id), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProCmdDesignate(id, "labelKey", "helpKey", "Description", L"msg.txt"), PRO_TK_NO_ERROR);
    const auto& designation = *session().findCommand(id)->designation;
    EXPECT_EQ(designation.description, "Description");
    EXPECT_EQ(designation.label, std::optional<std::wstring>(L"The label"));
    EXPECT_EQ(designation.help, std::optional<std::wstring>(L"The help"));

    // A key missing from the file, or a file with no messages, leaves label and help without a
    // value, while the call itself still succeeds.
    ASSERT_EQ(ProCmdDesignate(id, "missingKey", "helpKey", "", L"other.txt"), PRO_TK_NO_ERROR);
    EXPECT_FALSE(session().findCommand(id)->designation->label.has_value());
    EXPECT_FALSE(session().findCommand(id)->designation->help.has_value());
    // An address that is not a registered command is refused.
    EXPECT_EQ(ProCmdDesignate(reinterpret_cast<uiCmdCmdId>(&actionRuns), "a", "b", "c", L"msg.txt"),
              PRO_TK_BAD_INPUTS);
}

TEST_F(ToolkitCommands, InvocationAsksAccessThenRunsTheAction) {
    uiCmdCmdId id = nullptr;
    ProCmdActionAdd("VL9_Open", countRun, 2, available, 1, 0, &id);
    // Both registrations write the same id variable; invocation goes only by name.
    ProCmdActionAdd("VL9_Closed", countRun, 2, unavailable, 1, 0, &id);
    // When access is available, invokeCommand returns the action's own result, 7.
    EXPECT_EQ(session().invokeCommand("VL9_Open"), 7);
    EXPECT_EQ(actionRuns, 1);
    // An unavailable command is refused with PRO_TK_BAD_CONTEXT before its action can run.
    EXPECT_EQ(session().invokeCommand("VL9_Closed"), PRO_TK_BAD_CONTEXT);
    EXPECT_EQ(actionRuns, 1);
    EXPECT_EQ(session().invokeCommand("VL9_Unknown"), PRO_TK_E_NOT_FOUND);
    session().addCommand("VL9_Only_Named");  // known, never registered with an action
    EXPECT_EQ(session().invokeCommand("VL9_Only_Named"), PRO_TK_E_NOT_FOUND);
    // Access is asked only for the two registered commands. The unknown name and the name without
    // an action end before that step.
    EXPECT_EQ(session().callsOf("uiCmdAccessFn").size(), 2u);
}

}  // namespace
