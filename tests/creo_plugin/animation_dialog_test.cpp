// The animation dialog and the export-finished dialog, driven by a scripted
// user: what they show, what Browse presets, and what Export, Cancel and a
// closed window leave in the plug-in state and the settings file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creo_plugin/AnimationDialog.h"
#include "creo_plugin/ExportFinishedDialog.h"
#include "creo_plugin/PluginState.h"
#include "dialog_test_support.h"
#include "platform/toolkit/toolkit.h"
#include "platform/windows/win_utf8.h"

namespace {

// Names through which the scripted user, the inspections and the snapshots reach the dialog and
// its components.
const char* const kDialog = "Vellora_Animation";
const char* const kPanel = "Vellora_Animation_Inputpanel";
const char* const kBrowse = "Vellora_Animation_Browse";
const char* const kExport = "Vellora_Animation_Export";
const char* const kCancel = "Vellora_Animation_Cancel";

// Each test queues the user's presses, typing and file answers first, then shows the dialog, which
// plays the script back while it is active. state() is the shared plug-in state that
// showAnimationDialog reads and changes.
class AnimationDialog : public testing_support::DialogTest {
protected:
    PluginState& state() { return *getPluginState(); }

    // The project's 100-frame file, copied into the working folder.
    std::wstring frameFile() {
        // Copied so that the path points into this test's own folder and ends up in that folder's
        // settings file.
        const auto copy = folder_.path() / "run.fra";
        testing_support::writeBytes(copy, testing_support::readBytes(testing_support::dataPath("frames_100.fra")));
        return testing_support::widen(copy.string());
    }

    // Frames that an earlier file left behind.
    void earlierFrames() {
        // A zeroed path with one table entry makes a single map entry, standing for frames from an
        // earlier file, which the tests expect the dialog to drop.
        ComponentPath key = {};
        key.table_num = 1;
        key.comp_id_table[0] = 99;
        state().animationFrames[key] = {identityMatrix4(), identityMatrix4()};
    }

    // last() picks the most recently built dialog of that name, so tests that show the dialog
    // several times in a loop read the latest one.
    std::wstring panelValue() { return session().dialogs().last(kDialog)->find(kPanel)->value; }
    bool settingsWritten() { return std::filesystem::exists(folder_.path() / "vellora9_plugin_settings.xml"); }
};

// The Cancel press is queued before the dialog exists and takes effect once it is activated; a
// cancelled dialog returns false. The goldens hold the snapshot and the calls made between
// creation and activation.
TEST_F(AnimationDialog, BuildsItsComponentsInOrderWithTheirTexts) {
    state().settings.fraPath = L"C:\\study\\run.fra";
    user().press(kDialog, kCancel);
    EXPECT_FALSE(showAnimationDialog(state()));
    testing_support::expectMatchesGolden(snapshotOf(kDialog), "animation_dialog.snapshot");
    testing_support::expectMatchesGolden(callsBetween("ProUIDialogCreate", "ProUIDialogActivate"),
                                         "animation_dialog_build.calls");
}

// Only kind is set; the kept-file paths stay empty unless a test fills them.
nox::FileEnding endingOf(nox::FileEnding::Kind kind) {
    nox::FileEnding ending;
    ending.kind = kind;
    return ending;
}

TEST_F(AnimationDialog, ExportFinishedDialogShowsOneLineAndEndsWithOk) {
    user().press("ExportFinished", "ExportOk");
    showExportFinishedDialog(endingOf(nox::FileEnding::Written));
    testing_support::expectMatchesGolden(snapshotOf("ExportFinished"), "export_finished_dialog.snapshot");
    testing_support::expectMatchesGolden(callsBetween("ProUIDialogCreate", "ProUIDialogDestroy"),
                                         "export_finished_dialog_build.calls");
}

// The same dialog, whose line says plainly that nothing was written, or
// that what was written in place is incomplete.
TEST_F(AnimationDialog, ExportFinishedDialogOfAFailedFileSaysWhatItHolds) {
    const struct {
        nox::FileEnding::Kind kind;
        const char* key;
        const char* text;
    } cases[] = {
        {nox::FileEnding::NotWritten, "velloraPluginExportNotWrittenLabel", "No scene file was written."},
        {nox::FileEnding::Incomplete, "velloraPluginExportIncompleteLabel", "The scene file is incomplete."},
    };
    // Replaces only the first occurrence and reports when the text is missing, so a changed golden
    // fails loudly instead of being compared unchanged.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const std::string finished = "The export has finished.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        user().press("ExportFinished", "ExportOk");
        showExportFinishedDialog(endingOf(c.kind));
        // The calls of this case's dialog alone.
        const std::string calls = callsBetween("ProUIDialogCreate", "");
        const std::string built = calls.substr(calls.rfind("ProUIDialogCreate"));
        // The expected snapshot is the golden for a written file with its one line swapped for
        // this case's text; the call list also swaps the label key.
        EXPECT_EQ(snapshotOf("ExportFinished"),
                  replaced(testing_support::readBytes(testing_support::dataPath("export_finished_dialog.snapshot")),
                           finished, c.text));
        EXPECT_EQ(built,
                  replaced(replaced(testing_support::readBytes(
                                        testing_support::dataPath("export_finished_dialog_build.calls")),
                                    "velloraPluginExportFinishedLabel", c.key),
                           finished, c.text));
    }
}

// When neither the scene nor the earlier file could take the file's name,
// a line for each names the file it is kept in.
TEST_F(AnimationDialog, ExportFinishedDialogNamesTheFilesKeptBeside) {
    nox::FileEnding ending = endingOf(nox::FileEnding::KeptBeside);
    // Both paths are set, so the golden for this ending holds one line for each kept file.
    ending.keptScene = L"C:\\work\\~scene.vlb.4242-1.tmp";
    ending.keptEarlier = L"C:\\work\\~scene.vlb.4242-2.bak";
    user().press("ExportFinished", "ExportOk");
    showExportFinishedDialog(ending);
    testing_support::expectMatchesGolden(snapshotOf("ExportFinished"), "export_finished_kept_dialog.snapshot");
}

TEST_F(AnimationDialog, BrowseThenExportReadsTheChosenFileAndSavesItsPath) {
    const std::wstring chosen = frameFile();
    user().press(kDialog, kBrowse);
    user().answerOpen(PRO_TK_NO_ERROR, chosen);
    // The inspection runs after the file answer and before Export, proving that the chosen path
    // reaches the panel first.
    user().inspect(kDialog, [&](standin::toolkit::Dialog& dialog) { EXPECT_EQ(dialog.find(kPanel)->value, chosen); });
    user().press(kDialog, kExport);

    EXPECT_TRUE(showAnimationDialog(state()));
    ASSERT_EQ(user().requests().size(), 1u);
    EXPECT_EQ(user().requests()[0].title, L"Locate .fra animation");
    EXPECT_EQ(user().requests()[0].filter, L"*.fra");
    EXPECT_FALSE(user().requests()[0].shortcutFolders);
    EXPECT_FALSE(user().requests()[0].shortcutNames);
    // The stored path starts out empty, so the file request gets neither a folder nor a name.
    EXPECT_EQ(user().requests()[0].presetFolder, L"") << "an empty stored path presets nothing";
    EXPECT_EQ(user().requests()[0].presetName, L"");
    // A successful choice makes exactly one ProUIPushbuttonEnable call; the failure test below
    // expects none.
    EXPECT_EQ(countOf("ProUIPushbuttonEnable"), 1u);
    EXPECT_EQ(state().settings.fraPath, chosen);
    EXPECT_EQ(state().frameCount, 100);
    EXPECT_EQ(state().animationFrames.size(), 2u);
    // The settings file holds the path in UTF-8, so the wide path is converted before the search.
    EXPECT_NE(settingsFile().find("<fraPath>" + standin::toUtf8(chosen) + "</fraPath>"), std::string::npos);
}

TEST_F(AnimationDialog, CancelAfterBrowseChangesNothing) {
    state().settings.fraPath = L"C:\\study\\old.fra";
    user().press(kDialog, kBrowse);
    user().answerOpen(PRO_TK_NO_ERROR, frameFile());
    user().press(kDialog, kCancel);
    EXPECT_FALSE(showAnimationDialog(state()));
    // Cancel discards the choice: the stored path, the frames and the settings file are all left
    // as they were.
    EXPECT_EQ(state().settings.fraPath, L"C:\\study\\old.fra");
    EXPECT_TRUE(state().animationFrames.empty());
    EXPECT_FALSE(settingsWritten());
}

TEST_F(AnimationDialog, ATypedPathIsReadAsItStands) {
    const std::wstring typed = frameFile();
    user().type(kDialog, kPanel, typed);
    user().press(kDialog, kExport);
    EXPECT_TRUE(showAnimationDialog(state()));
    EXPECT_EQ(state().settings.fraPath, typed);
    EXPECT_EQ(state().animationFrames.size(), 2u);
    EXPECT_TRUE(settingsWritten());
}

// The export goes on, but without the frames of a file the user did not
// choose this time.
TEST_F(AnimationDialog, APathThatDoesNotOpenIsStoredAndLeavesNoFrames) {
    // Earlier frames and count are set up so that the test can show that a file which fails to
    // open clears the frames. Export still returns true and the settings file is still written.
    earlierFrames();
    state().frameCount = 100;
    user().type(kDialog, kPanel, L"C:\\nowhere\\missing.fra");
    user().press(kDialog, kExport);
    EXPECT_TRUE(showAnimationDialog(state()));
    EXPECT_EQ(state().settings.fraPath, L"C:\\nowhere\\missing.fra");
    EXPECT_TRUE(state().animationFrames.empty());
    EXPECT_TRUE(settingsWritten());
}

TEST_F(AnimationDialog, ExportWithAnEmptyPanelStoresAnEmptyPath) {
    state().settings.fraPath = L"C:\\study\\old.fra";
    // An emptied panel is not read as "keep the old path"; the empty value replaces it.
    user().type(kDialog, kPanel, L"");
    user().press(kDialog, kExport);
    EXPECT_TRUE(showAnimationDialog(state()));
    EXPECT_EQ(state().settings.fraPath, L"");
    EXPECT_TRUE(settingsWritten());
}

TEST_F(AnimationDialog, NoCurrentModelShowsNothing) {
    noCurrentModel();
    EXPECT_FALSE(showAnimationDialog(state()));
    // Without a current model the dialog is never created, so the queued script has nothing to act
    // on.
    EXPECT_EQ(countOf("ProUIDialogCreate"), 0u);
    EXPECT_TRUE(session().dialogs().all().empty());
}

// A closed window is no Export, whatever status the toolkit hands back.
TEST_F(AnimationDialog, ClosingTheWindowCancels) {
    // User abort, 0 and no status at all; value_or labels the missing status in a failure message.
    // Each pass types a real frame file, so only the closed window can explain why nothing is
    // stored.
    const std::optional<int> handedBack[] = {PRO_TK_USER_ABORT, 0, std::nullopt};
    for (const auto& status : handedBack) {
        user().type(kDialog, kPanel, frameFile());
        user().closeFrame(kDialog, status);
        EXPECT_FALSE(showAnimationDialog(state())) << status.value_or(1234);
    }
    EXPECT_EQ(state().settings.fraPath, L"");
    EXPECT_TRUE(state().animationFrames.empty());
    EXPECT_FALSE(settingsWritten());
}

TEST_F(AnimationDialog, AFileDialogFailureIsNoChoice) {
    state().settings.fraPath = L"C:\\study\\old.fra";
    user().press(kDialog, kBrowse);
    // A failed file request with an empty name and an aborted one both leave the panel showing the
    // stored path, and neither counts as a choice.
    user().answerOpen(PRO_TK_GENERAL_ERROR, L"");
    user().press(kDialog, kBrowse);
    user().answerOpen(PRO_TK_USER_ABORT);
    user().press(kDialog, kCancel);
    EXPECT_FALSE(showAnimationDialog(state()));
    EXPECT_EQ(panelValue(), L"C:\\study\\old.fra");
    EXPECT_EQ(countOf("ProUIPushbuttonEnable"), 0u);
}

TEST_F(AnimationDialog, AnUnreadablePanelNeitherStoresNorFreesAPath) {
    state().settings.fraPath = L"C:\\study\\old.fra";
    earlierFrames();
    // Failing the panel read makes Export go ahead with the stored path unchanged and the earlier
    // frames dropped. Nothing was obtained, so ProWstringFree is never called.
    session().failCall("ProUIInputpanelWidestringGet");
    user().press(kDialog, kExport);
    EXPECT_TRUE(showAnimationDialog(state()));
    EXPECT_EQ(state().settings.fraPath, L"C:\\study\\old.fra");
    EXPECT_TRUE(state().animationFrames.empty());
    EXPECT_EQ(countOf("ProWstringFree"), 0u);
}

// The settings dialog stays active beneath the animation dialog.
void openAnimationFromOuter(char* dialog, char*, ProAppData appData) {
    // Exiting Outer with status 0 only marks it to end; the animation dialog then runs inside this
    // callback while Outer is still active, and its result travels back through appData.
    ProUIDialogExit(dialog, 0);
    *static_cast<bool*>(appData) = showAnimationDialog(*getPluginState());
}

TEST_F(AnimationDialog, RunsNestedUnderAnOuterDialog) {
    bool exported = false;
    ProUIDialogCreate("Outer", nullptr);
    ProUIGridopts grid = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1};
    ProUIDialogPushbuttonAdd("Outer", "render", &grid);
    ProUIPushbuttonActivateActionSet("Outer", "render", openAnimationFromOuter, &exported);
    user().press("Outer", "render");
    // The check runs while the animation dialog is active, where both dialogs must be listed,
    // outer first.
    user().inspect(kDialog, [](standin::toolkit::Dialog&) {
        EXPECT_EQ(session().dialogs().activeDialogs(), (std::vector<std::string>{"Outer", kDialog}));
    });
    user().type(kDialog, kPanel, frameFile());
    user().press(kDialog, kExport);
    int status = 99;
    ProUIDialogActivate("Outer", &status);
    ProUIDialogDestroy("Outer");
    // The status comes from ProUIDialogExit in the callback, so 0 shows that Outer ended through
    // that exit.
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(exported);
    EXPECT_EQ(state().animationFrames.size(), 2u);
}

struct PresetCase {
    std::wstring stored;
    std::wstring folder;
    std::wstring name;
};

TEST_F(AnimationDialog, BrowsePresetsTheStoredFolderAndNameCutToTheirBuffers) {
    const std::wstring longFolder = L"C:\\" + std::wstring(300, L'f');
    const std::wstring longName = std::wstring(50, L'n') + L".fra";
    // The stored path splits at its last backslash. Without one, everything goes to the folder; a
    // trailing backslash leaves the name empty; a leading one leaves the folder empty. The folder
    // is cut to 259 characters and the name to 39, so 1023 'p's preset 259 'p's.
    const std::vector<PresetCase> cases = {
        {L"C:\\study\\run.fra", L"C:\\study", L"run.fra"},
        {L"run.fra", L"run.fra", L""},
        {L"C:\\study\\", L"C:\\study", L""},
        {L"\\run.fra", L"", L"run.fra"},
        {longFolder + L"\\run.fra", longFolder.substr(0, 259), L"run.fra"},
        {L"C:\\study\\" + longName, L"C:\\study", longName.substr(0, 39)},
        {std::wstring(1023, L'p'), std::wstring(259, L'p'), L""},
    };
    for (const PresetCase& c : cases) {
        state().settings.fraPath = c.stored;
        user().press(kDialog, kBrowse);
        // Aborting the request reads the preset without changing the stored path, and Cancel keeps
        // each pass from writing anything.
        user().answerOpen(PRO_TK_USER_ABORT);
        user().press(kDialog, kCancel);
        EXPECT_FALSE(showAnimationDialog(state()));
        ASSERT_FALSE(user().requests().empty());
        EXPECT_EQ(user().requests().back().presetFolder, c.folder) << standin::toUtf8(c.stored);
        EXPECT_EQ(user().requests().back().presetName, c.name) << standin::toUtf8(c.stored);
        EXPECT_EQ(panelValue(), c.stored) << "the panel shows the stored path";
    }
}

TEST_F(AnimationDialog, AStoredPathLongerThanThePanelCopyIsCut) {
    // 1100 characters are stored, but the panel receives only the first 1023.
    state().settings.fraPath = std::wstring(1100, L'p');
    user().press(kDialog, kCancel);
    EXPECT_FALSE(showAnimationDialog(state()));
    EXPECT_EQ(panelValue(), std::wstring(1023, L'p'));
}

}  // namespace
