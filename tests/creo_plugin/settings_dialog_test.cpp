// The settings dialog driven by a scripted user: what it shows, how the
// spinbox and the slider convert and follow each other, and what OK,
// Update, Render, Cancel and a closed window leave in the plug-in state and
// the settings file.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "creo_plugin/PluginState.h"
#include "creo_plugin/SettingsDialog.h"
#include "creo_plugin/SettingsFile.h"
#include "dialog_test_support.h"
#include "platform/toolkit/toolkit.h"

namespace {

// Names of the dialog and of the components the tests drive and read.
const char* const kDialog = "Vellora_Settings";
const char* const kSpinbox = "stepbox";
const char* const kSlider = "Vellora_Tess_Level_Slider";
const char* const kAxis = "Vellora_Axis_Radiogroup";
const char* const kUpdateGroup = "Vellora_Update_Radiogroup";

// The user() script is queued before showSettingsDialog and played while the dialog runs, so every
// test scripts first and shows second.
class SettingsDialog : public testing_support::DialogTest {
protected:
    PluginState& state() { return *getPluginState(); }
    // The component as the most recently created settings dialog held it; it must exist, since the
    // pointer is dereferenced.
    const standin::toolkit::Component& shown(const char* component) {
        return *session().dialogs().last(kDialog)->find(component);
    }
    // True only if some step saved the settings file into the fixture's folder.
    bool settingsWritten() { return std::filesystem::exists(folder_.path() / "vellora9_plugin_settings.xml"); }
    // The settings file after a write of the current state.
    std::string settingsAsWritten() {
        const std::string kept = settingsFile();
        writeSettings(state());
        const std::string written = settingsFile();
        putSettingsFile(kept);
        return written;
    }
};

TEST_F(SettingsDialog, BuildsItsComponentsInOrderWithTheirTextsPlacesAndValues) {
    // The settings are also written because the dialog reads the file again when it opens.
    state().settings.upAxis = 3;
    state().settings.promptForMechanism = true;
    state().settings.useAssemblyMaterials = false;
    writeSettings(state());
    user().press(kDialog, "Vellora_Cancel");
    showSettingsDialog(state());
    testing_support::expectMatchesGolden(snapshotOf(kDialog), "settings_dialog.snapshot");
    testing_support::expectMatchesGolden(callsBetween("ProUIDialogCreate", "ProUIDialogActivate"),
                                         "settings_dialog_build.calls");
    // upAxis 3 opens with the nxaxis button selected.
    EXPECT_EQ(shown(kAxis).selectedNames, std::vector<std::string>{"nxaxis"});
}

// Quality as the file holds it, and where the controls open.
struct Opening {
    // The quality stored before opening.
    double quality;
    // The value the spinbox must show.
    double spinbox;
    // The value the slider must show.
    int slider;
};

TEST_F(SettingsDialog, SliderOpensAtTheQualityTimesTenThousandTruncated) {
    // The slider takes quality * 10000 truncated toward zero: 0.2 gives 2000, while 0.7f widened
    // is 0.699999988..., which gives 6999. Values beyond int's range stop at INT_MAX or INT_MIN.
    const Opening cases[] = {
        {0.2, 0.2, 2000},
        {static_cast<double>(0.7f), static_cast<double>(0.7f), 6999},  // 6999.99988...
        {0.0, 0.0, 0},
        {1.0, 1.0, 10000},
        {1e12, 1e12, INT_MAX},  // no range is checked in the file; the slider stops at int's end
        {-1e12, -1e12, INT_MIN},
    };
    // No settings file, so the quality stays as set here when the dialog
    // re-reads the settings.
    for (const Opening& c : cases) {
        state().settings.tessellationQuality = c.quality;
        user().press(kDialog, "Vellora_Cancel");
        showSettingsDialog(state());
        EXPECT_EQ(*shown(kSpinbox).doubleValue, c.spinbox) << c.quality;
        EXPECT_EQ(*shown(kSlider).integerValue, c.slider) << c.quality;
        // The quality the dialog opened with is still the stored quality after Cancel.
        EXPECT_EQ(state().settings.tessellationQuality, c.quality) << "Cancel keeps what the dialog opened with";
    }
}

TEST_F(SettingsDialog, SpinboxMovesTheSliderAndSliderMovesTheSpinbox) {
    user().setSpinbox(kDialog, kSpinbox, 0.57);
    user().inspect(kDialog, [this](standin::toolkit::Dialog& dialog) {
        EXPECT_EQ(*dialog.find(kSlider)->integerValue, 5699) << "0.57 * 10000.0 is just below 5700";
        // The state keeps the quality as a float, so 0.57 is stored as 0.57f widened.
        EXPECT_EQ(state().settings.tessellationQuality, static_cast<double>(0.57f));
    });
    user().setSlider(kDialog, kSlider, 5700);
    user().inspect(kDialog, [this](standin::toolkit::Dialog& dialog) {
        // The slider divides by 10000 and the result goes through the same float, so 5700 shows
        // 0.5699999928474426 rather than 0.57.
        EXPECT_EQ(*dialog.find(kSpinbox)->doubleValue, 0.5699999928474426);
        EXPECT_EQ(state().settings.tessellationQuality, 0.5699999928474426);
    });
    user().setSlider(kDialog, kSlider, 2500);
    user().press(kDialog, "Vellora_OK");
    showSettingsDialog(state());
    // 2500 gives 0.25, which a float holds exactly, and the file writes it with six decimals.
    EXPECT_EQ(state().settings.tessellationQuality, 0.25);
    EXPECT_NE(settingsFile().find("<tessellationQuality>0.250000</tessellationQuality>"), std::string::npos);
}

TEST_F(SettingsDialog, OkStoresEveryControlSavesTheFileAndShowsTheModeOnTheIcons) {
    // Registered so that OK has the two commands whose icons it sets.
    state().manualSelectionCommandId = session().addCommand("VL9_Manual_Selection");
    state().automaticSelectionCommandId = session().addCommand("VL9_Automatic_Selection");
    user().setSpinbox(kDialog, kSpinbox, 0.35);
    user().selectRadio(kDialog, kAxis, "nzaxis");
    user().selectRadio(kDialog, kUpdateGroup, "manual");
    user().setCheck(kDialog, "Vellora_NURBS_Check", false);
    user().setCheck(kDialog, "Vellora_Separate_Materials_Check", false);
    user().setCheck(kDialog, "Vellora_Use_Assembly_Materials_Check", false);
    user().setCheck(kDialog, "Vellora_Mechanism_Prompt_Check", true);
    user().press(kDialog, "Vellora_OK");
    showSettingsDialog(state());

    const PluginSettings& s = state().settings;
    EXPECT_EQ(s.tessellationQuality, static_cast<double>(0.35f));
    // nzaxis maps to 5 and the manual radio button to selectionMode 1.
    EXPECT_EQ(s.upAxis, 5);
    EXPECT_EQ(s.selectionMode, 1);
    EXPECT_FALSE(s.includeNURBS);
    EXPECT_FALSE(s.separateMaterials);
    EXPECT_FALSE(s.useAssemblyMaterials);
    EXPECT_TRUE(s.promptForMechanism);
    EXPECT_EQ(settingsFile(), settingsAsWritten());
    EXPECT_NE(settingsFile().find("<upAxis>5</upAxis>"), std::string::npos);
    EXPECT_NE(settingsFile().find("<selectionMode>manual</selectionMode>"), std::string::npos);
    EXPECT_EQ(session().findCommand("VL9_Manual_Selection")->icons.back(), "vl_update_checked.png");
    EXPECT_EQ(session().findCommand("VL9_Automatic_Selection")->icons.back(), "vl_update_unchecked.png");
    EXPECT_EQ(session().dialogs().last(kDialog)->exitStatus, 0);
    // No string arrays from the radio-group queries are left live.
    EXPECT_EQ(session().live(standin::toolkit::Allocation::StringArray), 0u) << "both name arrays released";
}

// The route's animation prompt shows what the route starts from: the
// controls must be stored and saved by then.
TEST_F(SettingsDialog, UpdateAndRenderStoreAndSaveEveryControlBeforeTheirRoute) {
    // Both buttons start a route; each turn resets upAxis, turns the prompt on and saves that,
    // then selects xaxis.
    for (const char* button : {"Vellora_Update", "Vellora_Export"}) {
        SCOPED_TRACE(button);
        state().settings.upAxis = 1;
        state().settings.promptForMechanism = true;
        writeSettings(state());
        user().selectRadio(kDialog, kAxis, "xaxis");
        user().press(kDialog, button);
        int upAxisWhenAsked = -1;
        std::string fileWhenAsked;
        // Runs while the animation dialog is up, so it captures the state and file the route
        // starts from.
        user().inspect("Vellora_Animation", [&](standin::toolkit::Dialog&) {
            upAxisWhenAsked = state().settings.upAxis;
            fileWhenAsked = settingsFile();
        });
        user().press("Vellora_Animation", "Vellora_Animation_Cancel");
        showSettingsDialog(state());
        // xaxis maps to 0, and the dialog still ends with status 0 even though the animation
        // prompt was cancelled.
        EXPECT_EQ(upAxisWhenAsked, 0);
        EXPECT_NE(fileWhenAsked.find("<upAxis>0</upAxis>"), std::string::npos);
        EXPECT_EQ(session().dialogs().last(kDialog)->exitStatus, 0);
    }
}

TEST_F(SettingsDialog, CancelBringsBackTheQualityTheDialogOpenedWith) {
    // One change or several, Cancel undoes them all, and saves nothing.
    const std::vector<std::vector<double>> changes = {{0.25}, {0.25, 0.3}, {0.9, 0.1, 0.55}};
    for (const auto& values : changes) {
        for (double value : values) user().setSpinbox(kDialog, kSpinbox, value);
        user().setSlider(kDialog, kSlider, 4321);
        user().press(kDialog, "Vellora_Cancel");
        showSettingsDialog(state());
        // Cancel brings back 0.2 and leaves previous at 0.2 too.
        EXPECT_EQ(state().settings.tessellationQuality, 0.2);
        EXPECT_EQ(state().previousTessellationQuality, 0.2);
        EXPECT_EQ(session().dialogs().last(kDialog)->exitStatus, PRO_TK_USER_ABORT);
    }
    // No turn of Cancel saves the file.
    EXPECT_FALSE(settingsWritten());
}

TEST_F(SettingsDialog, CancelAfterAnOkOfAnEarlierOpeningKeepsWhatWasAccepted) {
    user().setSpinbox(kDialog, kSpinbox, 0.4);
    user().press(kDialog, "Vellora_OK");
    // The OK saves 0.4, which the second opening reads from the file.
    showSettingsDialog(state());
    user().setSpinbox(kDialog, kSpinbox, 0.8);
    user().press(kDialog, "Vellora_Cancel");
    showSettingsDialog(state());
    // Cancel returns to the quality the second opening started with, not to the default.
    EXPECT_EQ(state().settings.tessellationQuality, 0.4) << "as the second opening read it from the file";
    EXPECT_NE(settingsFile().find("<tessellationQuality>0.400000</tessellationQuality>"), std::string::npos);
}

TEST_F(SettingsDialog, ClosingTheWindowLeavesNoUnsavedQualityBehind) {
    // Closing the frame is not a button the script expects to end with.
    allowScriptProblems();
    user().setSlider(kDialog, kSlider, 9000);
    user().closeFrame(kDialog);
    showSettingsDialog(state());
    // The slider's 9000 is not kept and nothing is saved.
    EXPECT_EQ(state().settings.tessellationQuality, 0.2);
    EXPECT_FALSE(settingsWritten());
}

TEST_F(SettingsDialog, OkWithNothingSelectedInARadioGroupKeepsThoseSettings) {
    state().settings.upAxis = 2;
    state().settings.selectionMode = 1;
    writeSettings(state());
    user().inspect(kDialog, [](standin::toolkit::Dialog& dialog) {
        // With no button selected in either group, OK has no choice to read for those settings.
        dialog.find(kAxis)->selectedNames.clear();
        dialog.find(kUpdateGroup)->selectedNames.clear();
    });
    user().press(kDialog, "Vellora_OK");
    showSettingsDialog(state());
    // The values kept are those the dialog read from the file when it opened.
    EXPECT_EQ(state().settings.upAxis, 2);
    EXPECT_EQ(state().settings.selectionMode, 1);
}

TEST_F(SettingsDialog, AnUpAxisWithoutAButtonOpensWithNoneSelectedAndIsKept) {
    // upAxis 7 has no radio button, so none is selected on opening; OK still keeps 7.
    putSettingsFile("<?xml version=\"1.0\" ?><s><upAxis>7</upAxis></s>");
    user().press(kDialog, "Vellora_OK");
    showSettingsDialog(state());
    EXPECT_TRUE(shown(kAxis).selectedNames.empty());
    EXPECT_EQ(state().settings.upAxis, 7);
}

TEST_F(SettingsDialog, FailedCheckButtonQueriesStoreFalse) {
    // Every check-button query now fails with 4.
    session().failCall("ProUICheckbuttonGetState", 4);
    user().press(kDialog, "Vellora_OK");
    showSettingsDialog(state());
    // A failed query stores false, even for the three flags that default to true.
    EXPECT_FALSE(state().settings.includeNURBS);
    EXPECT_FALSE(state().settings.separateMaterials);
    EXPECT_FALSE(state().settings.useAssemblyMaterials);
    EXPECT_FALSE(state().settings.promptForMechanism);
}

TEST_F(SettingsDialog, OpensFromTheSettingsFileAsItIsNow) {
    // The state is built before the file is written, so the values below come from the dialog's
    // own read on opening, not from creation.
    state();
    putSettingsFile(
        "<?xml version=\"1.0\" ?><vellora9_plugin_settings><tessellationQuality>0.5</tessellationQuality>"
        "<selectionMode>manual</selectionMode><includeNURBS>false</includeNURBS></vellora9_plugin_settings>");
    user().press(kDialog, "Vellora_Cancel");
    showSettingsDialog(state());
    EXPECT_EQ(*shown(kSpinbox).doubleValue, 0.5);
    // 0.5 opens the slider at 5000.
    EXPECT_EQ(*shown(kSlider).integerValue, 5000);
    EXPECT_EQ(shown(kUpdateGroup).selectedNames, std::vector<std::string>{"manual"});
    EXPECT_FALSE(shown("Vellora_NURBS_Check").checked);
    EXPECT_EQ(state().settings.tessellationQuality, 0.5);
}

TEST_F(SettingsDialog, WithoutAModelShowsNothingButHasReadTheFile) {
    // No model is current, so no dialog is built at all.
    noCurrentModel();
    state();
    putSettingsFile("<?xml version=\"1.0\" ?><s><upAxis>4</upAxis></s>");
    showSettingsDialog(state());
    EXPECT_EQ(session().dialogs().last(kDialog), nullptr);
    // The file is still read before the dialog gives up.
    EXPECT_EQ(state().settings.upAxis, 4);
}

TEST_F(SettingsDialog, RenderWithTheAnimationPromptOpensTheAnimationDialogInsideIt) {
    // With the prompt on, the Export button opens the animation dialog.
    state().settings.promptForMechanism = true;
    std::vector<std::string> activeWhileAsked;
    user().press(kDialog, "Vellora_Export");
    user().inspect("Vellora_Animation", [&](standin::toolkit::Dialog&) {
        activeWhileAsked = session().dialogs().activeDialogs();
    });
    user().press("Vellora_Animation", "Vellora_Animation_Cancel");
    showSettingsDialog(state());
    // The animation dialog runs nested inside the settings dialog, which stays active while it is
    // asked.
    EXPECT_EQ(activeWhileAsked, (std::vector<std::string>{kDialog, "Vellora_Animation"}));
    // Both have closed by the time showSettingsDialog returns, and the settings dialog still ends
    // with status 0.
    EXPECT_TRUE(session().dialogs().activeDialogs().empty());
    EXPECT_EQ(session().dialogs().last(kDialog)->exitStatus, 0);
}

}  // namespace
