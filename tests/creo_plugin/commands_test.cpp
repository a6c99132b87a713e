// The entry points and the six commands as Creo's user interface reaches
// them: registration with names, labels and icons, the selection commands'
// icon swaps, and what Export asks, keeps and saves.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "creo_plugin/Commands.h"
#include "creo_plugin/PluginEntry.h"
#include "creo_plugin/PluginState.h"
#include "creo_plugin/SettingsFile.h"
#include "dialog_test_support.h"
#include "platform/toolkit/toolkit.h"
#include "platform/windows/replace_failure_states.h"
#include "platform/windows/win_faults.h"

namespace {

// Fixture for the entry points. The destructor calls user_terminate so each test's plugin state is
// destroyed. startWithMode writes a settings file holding only the selection mode, then starts the
// plugin, which must return 0.
class Commands : public testing_support::DialogTest {
protected:
    ~Commands() override { user_terminate(); }

    PluginState& state() { return *getPluginState(); }
    const ui_cmd_command& command(const std::string& name) { return *session().findCommand(name); }
    // icons holds each icon set on the command in order, so back() is the one set last.
    std::string lastIcon(const std::string& name) { return command(name).icons.back(); }
    void startWithMode(const char* mode) {
        putSettingsFile(std::string("<?xml version=\"1.0\" ?><s><selectionMode>") + mode + "</selectionMode></s>");
        ASSERT_EQ(user_initialize(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    }
};

struct Registered {
    const char* name;
    const char* labelKey;
    const char* helpKey;
    const char* description;
    const char* label;  // the message file's text of the label key
};

// Rows follow the order of registration, so row i is checked against commands()[i]. The two
// selection commands reuse their help key as their description.
const Registered kRegistered[] = {
    {"VL9_Manual_Selection", "velloraPluginSettingsManual", "velloraPluginSettingsManualHelp",
     "velloraPluginSettingsManualHelp", "Manual selection"},
    {"VL9_Automatic_Selection", "velloraPluginSettingsAutomatic", "velloraPluginSettingsAutomaticHelp",
     "velloraPluginSettingsAutomaticHelp", "Automatic selection"},
    {"VL9_Plugin_Settings", "velloraPluginSettings", "velloraPluginSettingsHelp", "Vellora Plugin Settings",
     "Vellora Settings"},
    {"VL9_Plugin_Render", "velloraPluginRender", "velloraPluginRenderHelp", "Vellora Plugin Render", "Render"},
    {"VL9_Plugin_Export", "velloraPluginExport", "velloraPluginExportHelp", "Vellora Plugin Export", "Export"},
    {"VL9_Plugin_Update", "velloraPluginUpdate", "velloraPluginUpdateHelp", "Vellora Plugin Update", "Update"},
};

TEST_F(Commands, StartRegistersSixCommandsInOrderWithLabelsFromTheMessageFile) {
    ASSERT_EQ(user_initialize(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    const auto commands = session().commands();
    ASSERT_EQ(commands.size(), 6u);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const Registered& expected = kRegistered[i];
        const ui_cmd_command& c = *commands[i];
        EXPECT_EQ(c.name, expected.name);
        EXPECT_TRUE(c.registered);
        // Priority, window flags and access callback are the same for all six.
        EXPECT_EQ(c.priority, 2) << c.name;
        EXPECT_EQ(c.allowInNonActiveWindow, 1) << c.name;
        EXPECT_EQ(c.allowInAccessoryWindow, 0) << c.name;
        EXPECT_EQ(c.access, &onCommandAccessQuery) << c.name;
        ASSERT_TRUE(c.designation.has_value()) << c.name;
        EXPECT_EQ(c.designation->labelKey, expected.labelKey);
        EXPECT_EQ(c.designation->helpKey, expected.helpKey);
        EXPECT_EQ(c.designation->description, expected.description);
        EXPECT_EQ(c.designation->messageFile, L"vellora_plugin_msg.txt");
        ASSERT_TRUE(c.designation->label.has_value()) << c.name;
        EXPECT_EQ(*c.designation->label, testing_support::widen(expected.label));
        EXPECT_TRUE(c.designation->help.has_value()) << c.name;
    }
    // Each handle the state keeps must be the very one the session registered; spareCommandId
    // stays null.
    EXPECT_EQ(state().manualSelectionCommandId, session().findCommand("VL9_Manual_Selection"));
    EXPECT_EQ(state().automaticSelectionCommandId, session().findCommand("VL9_Automatic_Selection"));
    EXPECT_EQ(state().settingsCommandId, session().findCommand("VL9_Plugin_Settings"));
    EXPECT_EQ(state().renderCommandId, session().findCommand("VL9_Plugin_Render"));
    EXPECT_EQ(state().exportCommandId, session().findCommand("VL9_Plugin_Export"));
    EXPECT_EQ(state().updateCommandId, session().findCommand("VL9_Plugin_Update"));
    EXPECT_EQ(state().spareCommandId, nullptr);
    // The recorded platform calls from the first ProCmdActionAdd on must match the golden file.
    testing_support::expectMatchesGolden(callsBetween("ProCmdActionAdd", "no such call"), "commands_registration.calls");
}

TEST_F(Commands, RegistrationIconsShowTheStoredSelectionMode) {
    struct Case {
        const char* stored;
        const char* manualIcon;
        const char* automaticIcon;
    };
    const Case cases[] = {{"automatic", "vl_update_unchecked.png", "vl_update_checked.png"},
                          {"manual", "vl_update_checked.png", "vl_update_unchecked.png"}};
    for (const Case& c : cases) {
        // The session is reset and the plugin stopped before each start, so registration runs
        // again from the stored file. Each selection command then holds exactly one icon, and the
        // checked one goes to the stored mode.
        session().reset();
        user_terminate();
        startWithMode(c.stored);
        EXPECT_EQ(command("VL9_Manual_Selection").icons, std::vector<std::string>{c.manualIcon}) << c.stored;
        EXPECT_EQ(command("VL9_Automatic_Selection").icons, std::vector<std::string>{c.automaticIcon}) << c.stored;
        // The other four commands keep their fixed icons whatever the mode.
        EXPECT_EQ(lastIcon("VL9_Plugin_Settings"), "vl_settings.png");
        EXPECT_EQ(lastIcon("VL9_Plugin_Render"), "vl_render.png");
        EXPECT_EQ(lastIcon("VL9_Plugin_Export"), "vl_export.png");
        EXPECT_EQ(lastIcon("VL9_Plugin_Update"), "vl_update.png");
    }
}

TEST_F(Commands, EveryAccessModeFindsTheCommandsAvailable) {
    // Each mode tried, including -1 and 1000, gets 3.
    for (int mode : {0, 1, 2, 3, -1, 1000}) EXPECT_EQ(onCommandAccessQuery(mode), 3) << mode;
}

TEST_F(Commands, SelectionCommandsSwapTheIconsAndSaveTheMode) {
    startWithMode("automatic");
    // Starting from automatic, the manual command sets selectionMode to 1 and writes it to the
    // settings file at once.
    ASSERT_EQ(session().invokeCommand("VL9_Manual_Selection"), 0);
    EXPECT_EQ(state().settings.selectionMode, 1);
    EXPECT_NE(settingsFile().find("<selectionMode>manual</selectionMode>"), std::string::npos);
    // After the registration icon, each selection command receives two more. They end in
    // checked.png for the mode chosen and unchecked.png for the other.
    EXPECT_EQ(command("VL9_Manual_Selection").icons,
              (std::vector<std::string>{"vl_update_unchecked.png", "vl_update_checked.png", "checked.png"}));
    EXPECT_EQ(command("VL9_Automatic_Selection").icons,
              (std::vector<std::string>{"vl_update_checked.png", "vl_update_unchecked.png", "unchecked.png"}));

    ASSERT_EQ(session().invokeCommand("VL9_Automatic_Selection"), 0);
    // Back to automatic: mode 0 is saved, and the checked and unchecked icons trade places.
    EXPECT_EQ(state().settings.selectionMode, 0);
    EXPECT_NE(settingsFile().find("<selectionMode>automatic</selectionMode>"), std::string::npos);
    EXPECT_EQ(lastIcon("VL9_Manual_Selection"), "unchecked.png");
    EXPECT_EQ(lastIcon("VL9_Automatic_Selection"), "checked.png");
}

TEST_F(Commands, SettingsCommandOpensTheSettingsDialog) {
    startWithMode("automatic");
    // The press is queued before the command runs, so the settings dialog is answered with Cancel
    // when it opens and the command can return.
    user().press("Vellora_Settings", "Vellora_Cancel");
    ASSERT_EQ(session().invokeCommand("VL9_Plugin_Settings"), 0);
    EXPECT_NE(session().dialogs().last("Vellora_Settings"), nullptr);
}

TEST_F(Commands, TerminateDestroysTheStateAndStartCreatesItAgain) {
    startWithMode("manual");
    PluginState* first = getPluginState();
    // Set in memory only, never written to the settings file.
    first->settings.upAxis = 4;
    user_terminate();
    user_terminate();  // a second stop finds nothing to destroy
    // The state read after the stop holds the file's values: upAxis 1, not the unsaved 4, and the
    // stored manual mode as 1.
    EXPECT_EQ(getPluginState()->settings.upAxis, 1) << "a new state, from the settings file";
    EXPECT_EQ(getPluginState()->settings.selectionMode, 1);
}

// A stored export path, with the folder and file name the save dialog should be preset with.
struct Presets {
    std::wstring stored;
    std::wstring folder;
    std::wstring name;
};

TEST_F(Commands, ExportPresetsTheSaveDialogFromTheStoredPath) {
    const std::wstring longFolder(300, L'f');
    const std::wstring longName(60, L'n');
    // The path splits at its last backslash, and a path with none becomes the folder with no name.
    // The folder is kept to 259 characters and the name to 39, so a 300-character folder and a
    // 60-character name are cut.
    const Presets cases[] = {
        {L"C:\\scenes\\car.vlb", L"C:\\scenes", L"car.vlb"},
        {L"car.vlb", L"car.vlb", L""},
        {L"", L"", L""},
        {L"C:\\" + longFolder + L"\\car.vlb", (L"C:\\" + longFolder).substr(0, 259), L"car.vlb"},
        {L"C:\\scenes\\" + longName, L"C:\\scenes", longName.substr(0, 39)},
        {longFolder, longFolder.substr(0, 259), L""},
    };
    startWithMode("automatic");
    for (const Presets& c : cases) {
        state().settings.exportPath = c.stored;
        writeSettings(state());
        // Aborting the save ends the command without writing, so only the request it made is
        // checked.
        user().answerSave(PRO_TK_USER_ABORT);
        ASSERT_EQ(session().invokeCommand("VL9_Plugin_Export"), 0);
        const auto& request = user().requests().back();
        EXPECT_EQ(request.function, "ProFileSave");
        EXPECT_EQ(request.title, L"Save as vlb");
        EXPECT_EQ(request.filter, L"*.vlb");
        EXPECT_FALSE(request.shortcutFolders);
        EXPECT_FALSE(request.shortcutNames);
        EXPECT_EQ(request.presetFolder, c.folder);
        EXPECT_EQ(request.presetName, c.name);
    }
}

// What the finished dialog's line said, or why there is none.
std::wstring finishedLine() {
    const standin::toolkit::Dialog* dialog = standin::toolkit::session().dialogs().last("ExportFinished");
    if (dialog == nullptr) return L"(no dialog)";
    const standin::toolkit::Component* label = dialog->find("ExportFinishedLabel");
    return label != nullptr && label->text ? *label->text : L"(no text)";
}

const std::wstring kFinished = L"The export has finished.";
const std::wstring kNotWritten = L"No scene file was written.";

TEST_F(Commands, ExportWithoutAChosenFileKeepsThePathAndWritesNothing) {
    // A cancel ends the command; a failed dialog or an empty answer is an
    // attempt that names no file: the user is told nothing was written.
    struct Answer {
        ProError code;
        std::optional<std::wstring> path;
        bool dialog;
    };
    // An abort with no dialog, a failing dialog with and without a path, and a success with an
    // empty path.
    const Answer answers[] = {{PRO_TK_USER_ABORT, std::nullopt, false},
                              {PRO_TK_GENERAL_ERROR, std::nullopt, true},
                              {PRO_TK_GENERAL_ERROR, std::wstring(L"C:\\half.vlb"), true},
                              {PRO_TK_NO_ERROR, std::wstring(L""), true}};
    startWithMode("automatic");
    session().setCurrent(session().addPart(L"PLATE"));
    state().settings.exportPath = L"C:\\scenes\\car.vlb";
    writeSettings(state());
    const std::string before = settingsFile();
    for (const Answer& answer : answers) {
        // Cleared each time so that last() can only find this export's dialog.
        session().dialogs().clear();
        user().answerSave(answer.code, answer.path);
        if (answer.dialog) user().press("ExportFinished", "ExportOk");
        ASSERT_EQ(session().invokeCommand("VL9_Plugin_Export"), 0);
        // The stored path and the settings file stay as they were, and no file is created under
        // the path the failed dialog gave.
        EXPECT_EQ(state().settings.exportPath, L"C:\\scenes\\car.vlb") << answer.code;
        EXPECT_EQ(settingsFile(), before) << answer.code;
        EXPECT_EQ(finishedLine(), answer.dialog ? kNotWritten : L"(no dialog)") << answer.code;
        EXPECT_FALSE(std::filesystem::exists(L"C:\\half.vlb")) << answer.code;
    }
}

// Every chosen file gets the dialog, and its line follows what the route
// did, whatever the file's times and sizes say.
TEST_F(Commands, ExportSaysWhetherItWroteTheFile) {
    const std::string earlier = "an earlier scene\n";
    struct Case {
        const char* what;
        bool model;            // a current model to export
        bool earlierFile;      // a file of that name, written just before
        const char* failing;   // a platform call told to fail
        const std::wstring* line;
    };
    // Each failing call is a step of the write: opening the target, committing its data, replacing
    // an earlier file, or renaming when there is none. Each of them ends in the not-written line.
    const Case cases[] = {
        {"a new file", true, false, nullptr, &kFinished},
        {"over an earlier file", true, true, nullptr, &kFinished},
        {"no current model", false, false, nullptr, &kNotWritten},
        {"no current model, earlier file", false, true, nullptr, &kNotWritten},
        {"the target cannot be opened", true, true, "_wfopen", &kNotWritten},
        {"the data cannot reach the disk", true, true, "_commit", &kNotWritten},
        {"the file cannot take the target's place", true, true, "ReplaceFileW", &kNotWritten},
        {"the file cannot take its new name", true, false, "MoveFileExW", &kNotWritten},
    };
    startWithMode("automatic");
    const auto part = session().addPart(L"PLATE");
    int shown = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The target is removed and, for some cases, written again, so each case starts from its
        // own folder state.
        const auto path = folder_.path() / "scene.vlb";
        std::filesystem::remove(path);
        if (c.earlierFile) testing_support::writeBytes(path, earlier);
        session().setCurrent(c.model ? part : nullptr);
        const std::wstring chosen = testing_support::widen(path.string());
        user().answerSave(PRO_TK_NO_ERROR, chosen);
        user().press("ExportFinished", "ExportOk");
        // Told to fail for good, not for a moment's hold.
        if (c.failing != nullptr) standin::failCall(c.failing, -1);
        // Whatever the export writes to stderr is captured and dropped.
        testing::internal::CaptureStderr();
        ASSERT_EQ(session().invokeCommand("VL9_Plugin_Export"), 0);
        testing::internal::GetCapturedStderr();
        standin::clearFailures();
        // Dialogs are not cleared here, so the count rises by exactly one per export.
        EXPECT_EQ(session().dialogs().all().size(), static_cast<std::size_t>(++shown)) << "one dialog per export";
        EXPECT_EQ(finishedLine(), *c.line);
        // The chosen path is kept even when the write fails.
        EXPECT_EQ(state().settings.exportPath, chosen);
        if (*c.line == kFinished) {
            // A written scene starts with the writer's header line.
            EXPECT_EQ(testing_support::readBytes(path).rfind("//---corvan:dal:7---", 0), 0u);
        } else if (c.earlierFile) {
            EXPECT_EQ(testing_support::readBytes(path), earlier) << "the earlier file is untouched";
        } else {
            EXPECT_FALSE(std::filesystem::exists(path));
        }
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        // Only the scene and the settings file may remain, so a failed write leaves no extra file
        // beside them. The scene's name appears only when the scene was written or an earlier file
        // held it.
        const std::vector<std::string> expected =
            *c.line == kFinished || c.earlierFile
                ? std::vector<std::string>{"scene.vlb", "vellora9_plugin_settings.xml"}
                : std::vector<std::string>{"vellora9_plugin_settings.xml"};
        EXPECT_EQ(names, expected) << "nothing is left beside the scene";
    }
    // Reading the settings file back shows the last chosen path was saved, not just held in
    // memory.
    readSettings(state());
    EXPECT_EQ(state().settings.exportPath, testing_support::widen((folder_.path() / "scene.vlb").string()))
        << "saved in the settings file";
}

// Like finishedLine for any component of the last ExportFinished dialog. It gives "(no label)"
// when the dialog, the component or its text is missing.
std::wstring labelText(const char* component) {
    const standin::toolkit::Dialog* dialog = standin::toolkit::session().dialogs().last("ExportFinished");
    const standin::toolkit::Component* label = dialog != nullptr ? dialog->find(component) : nullptr;
    return label != nullptr && label->text ? *label->text : L"(no label)";
}

// The scene and the earlier file, neither of which could take the file's
// name back, are both kept in its folder, and the dialog names them.
TEST_F(Commands, ExportWhoseFilesAreKeptBesideNamesThem) {
    startWithMode("automatic");
    session().setCurrent(session().addPart(L"PLATE"));
    const auto path = folder_.path() / "scene.vlb";
    testing_support::writeBytes(path, "earlier");
    user().answerSave(PRO_TK_NO_ERROR, testing_support::widen(path.string()));
    user().press("ExportFinished", "ExportOk");
    // Both failures are set before the command runs; MoveFileExW fails on every call until
    // clearFailures.
    standin::failCallWith("ReplaceFileW", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
    standin::failCall("MoveFileExW", -1);
    testing::internal::CaptureStderr();
    ASSERT_EQ(session().invokeCommand("VL9_Plugin_Export"), 0);
    testing::internal::GetCapturedStderr();
    standin::clearFailures();

    EXPECT_EQ(finishedLine(), L"The scene could not replace the file; both are kept in its folder:");
    const std::wstring scene = labelText("ExportKeptSceneLabel");
    const std::wstring earlier = labelText("ExportKeptEarlierLabel");
    const std::wstring sceneHead = L"New scene: ";
    const std::wstring earlierHead = L"Earlier file: ";
    // Each label is a heading followed by a file name in the scene's folder. ASSERT stops the test
    // if a heading is missing, since the name is cut from after it.
    ASSERT_EQ(scene.compare(0, sceneHead.size(), sceneHead), 0) << scene;
    ASSERT_EQ(earlier.compare(0, earlierHead.size(), earlierHead), 0) << earlier;
    EXPECT_EQ(testing_support::readBytes(folder_.path() / scene.substr(sceneHead.size())).rfind("//---corvan:dal:7---", 0),
              0u);
    EXPECT_EQ(testing_support::readBytes(folder_.path() / earlier.substr(earlierHead.size())), "earlier");
    // The target's own name is left free, with neither file under it.
    EXPECT_FALSE(std::filesystem::exists(path));
}

#ifndef _WIN32
// A scene written in place (a device here) that fails is not called
// unwritten: what was there is gone.
TEST_F(Commands, ExportWrittenInPlaceThatFailsSaysTheFileIsIncomplete) {
    // Writes to /dev/full fail with no space left on device. The test expects that failure to show
    // when the file is closed, reported on stderr, with the dialog calling the file incomplete.
    startWithMode("automatic");
    session().setCurrent(session().addPart(L"PLATE"));
    user().answerSave(PRO_TK_NO_ERROR, L"/dev/full");
    user().press("ExportFinished", "ExportOk");
    testing::internal::CaptureStderr();
    ASSERT_EQ(session().invokeCommand("VL9_Plugin_Export"), 0);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(finishedLine(), L"The scene file is incomplete.");
    EXPECT_NE(told.find("closing file: No space left on device"), std::string::npos) << told;
}
#endif

}  // namespace
