/*
 * Checks the single PluginState that getPluginState creates and returns. The tests cover its
 * defaults, its identity until releasePluginState, how creation and readSettings fill it from the
 * settings file, the one-level undo of tessellation quality, its setters, how setSelectionMode
 * pushes icons through ProCmdIconSet, and how emptying the mesh buffers keeps their capacity. Each
 * test asks for the state through the PluginTest fixture and, where it needs to, drives the
 * toolkit session through session().
 */
#include "creo_plugin/PluginState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creo_plugin/SettingsFile.h"
#include "test_support.h"

namespace {

using standin::toolkit::session;
using testing_support::PluginTest;

using PluginStateTest = PluginTest;

TEST_F(PluginStateTest, StartsWithTheDefaultsWithoutASettingsFile) {
    PluginState* state = getPluginState();
    ASSERT_NE(state, nullptr);
    const PluginSettings& s = state->settings;
    // EXPECT_EQ compares doubles exactly, so this holds only if the default is the double 0.2
    // itself and not a widened float.
    EXPECT_EQ(s.tessellationQuality, 0.2);
    EXPECT_EQ(s.upAxis, 1);
    EXPECT_EQ(s.selectionMode, 0);
    EXPECT_FALSE(s.promptForMechanism);
    EXPECT_EQ(s.exportPath, L"");
    EXPECT_EQ(s.fraPath, L"");
    EXPECT_TRUE(s.includeNURBS);
    EXPECT_TRUE(s.separateMaterials);
    EXPECT_TRUE(s.useAssemblyMaterials);

    // Previous starts equal to the quality, so a revert before any change leaves 0.2.
    EXPECT_EQ(state->previousTessellationQuality, 0.2);
    // None of the seven command ids is set until commands are registered with the session.
    for (uiCmdCmdId id : {state->renderCommandId, state->exportCommandId, state->settingsCommandId,
                          state->updateCommandId, state->spareCommandId, state->manualSelectionCommandId,
                          state->automaticSelectionCommandId}) {
        EXPECT_EQ(id, nullptr);
    }
    EXPECT_TRUE(state->versionStamps.empty());
    EXPECT_TRUE(state->animationFrames.empty());
    EXPECT_EQ(state->sceneWrapper, nullptr);
    EXPECT_EQ(state->frameCount, 0);
    EXPECT_FALSE(state->updateInProgress);
    // -1 here and in spareValue mark values not yet set.
    EXPECT_EQ(state->spareIndex, -1);
    EXPECT_EQ(state->manualSelections, nullptr);
    EXPECT_EQ(state->manualSelectionCount, 0);
    EXPECT_EQ(state->scratchPathA[0], L'\0');
    EXPECT_EQ(state->scratchPathB[0], L'\0');
    EXPECT_EQ(state->fps, 25);
    EXPECT_EQ(state->spareValue, -1);
    EXPECT_EQ(state->unitScale, 1.0f);
    EXPECT_EQ(state->spareCounter, 0);

    const MeshBuffers& b = state->meshBuffers;
    EXPECT_TRUE(b.meshVertices.empty() && b.meshNormals.empty() && b.meshUvs.empty() && b.meshTriangles.empty());
    EXPECT_TRUE(b.spareArray0.empty() && b.spareArray1.empty() && b.spareArray2.empty());
    EXPECT_TRUE(b.trimNedges.empty() && b.trimInside.empty() && b.edgeOrder.empty() && b.edgeNknots.empty());
    EXPECT_TRUE(b.edgeMin.empty() && b.edgeMax.empty() && b.edgeKnot.empty() && b.edgeUvw.empty());

    EXPECT_EQ(state->getSelectionCount(), 0);
    EXPECT_EQ(state->getSceneWrapper(), nullptr);
    EXPECT_EQ(state->getSelections(), nullptr);
    EXPECT_FALSE(state->isUpdateInProgress());
    EXPECT_FALSE(state->isManualSelectionMode());
    // The state can therefore be built before any command exists.
    EXPECT_TRUE(session().calls().empty()) << "creating the state asks nothing of Creo";
}

TEST_F(PluginStateTest, IsOneObjectUntilReleased) {
    PluginState* first = getPluginState();
    // A second call returns the same object rather than building another.
    EXPECT_EQ(getPluginState(), first);
    first->setUpAxis(4);
    // After a release the next getPluginState builds a new state from defaults, so the upAxis of 4
    // set before is gone.
    releasePluginState();
    EXPECT_EQ(getPluginState()->settings.upAxis, 1) << "a new state starts afresh";
}

TEST_F(PluginStateTest, CreationReadsTheSettingsFileAndRemembersItsQuality) {
    // The file holds only two elements; every other setting keeps its default.
    putSettingsFile("<?xml version=\"1.0\" ?>\n<vellora9_plugin_settings>\n"
                    "<tessellationQuality>0.7</tessellationQuality><selectionMode>manual</selectionMode>\n"
                    "</vellora9_plugin_settings>\n");
    PluginState* state = getPluginState();
    EXPECT_EQ(state->settings.tessellationQuality, 0.7);
    // Creation copies the quality it read into the undo level, so a revert right after creation
    // stays at 0.7.
    EXPECT_EQ(state->previousTessellationQuality, 0.7);
    EXPECT_TRUE(state->isManualSelectionMode());
    EXPECT_EQ(state->settings.upAxis, 1) << "what the file lacks keeps its default";
}

TEST_F(PluginStateTest, ReadingAgainLeavesTheUndoLevelAlone) {
    PluginState* state = getPluginState();
    state->setTessellationQuality(0.5f);
    putSettingsFile("<?xml version=\"1.0\" ?>\n<vellora9_plugin_settings>\n"
                    "<tessellationQuality>0.7</tessellationQuality>\n</vellora9_plugin_settings>\n");
    // Before this read the quality is 0.5 with previous 0.2; the read sets the quality to 0.7 and
    // leaves previous at 0.2, so the revert returns to 0.2.
    readSettings(*state);
    EXPECT_EQ(state->settings.tessellationQuality, 0.7);
    EXPECT_EQ(state->previousTessellationQuality, 0.2);
    state->revertTessellationQuality();
    EXPECT_EQ(state->settings.tessellationQuality, 0.2);
}

TEST_F(PluginStateTest, QualityUndoesOneLevel) {
    PluginState* state = getPluginState();
    struct Step {
        const char* what;
        float set;  // < 0: revert
        double quality;
        double previous;
    };
    // A set copies the current quality into previous and then stores the new one; a revert copies
    // previous back into the quality and leaves previous as it is. So after set 0.75 (previous
    // 0.5) a revert gives 0.5/0.5, and a second revert changes nothing. The last step stores 0.3f
    // widened, which differs from the double 0.3.
    const Step steps[] = {
        {"revert before any change keeps the default", -1, 0.2, 0.2},
        {"set 0.5", 0.5f, 0.5, 0.2},
        {"set 0.75", 0.75f, 0.75, 0.5},
        {"revert", -1, 0.5, 0.5},
        {"second revert changes nothing more", -1, 0.5, 0.5},
        {"set widens the float", 0.3f, static_cast<double>(0.3f), 0.5},
    };
    for (const Step& step : steps) {
        if (step.set < 0) {
            state->revertTessellationQuality();
        } else {
            state->setTessellationQuality(step.set);
        }
        EXPECT_EQ(state->settings.tessellationQuality, step.quality) << step.what;
        EXPECT_EQ(state->previousTessellationQuality, step.previous) << step.what;
    }
}

TEST_F(PluginStateTest, SettersStoreTheirField) {
    PluginState* state = getPluginState();
    state->setUpAxis(5);
    state->setIncludeNURBS(false);
    state->setSeparateMaterials(false);
    state->setUseAssemblyMaterials(false);
    state->setPromptForMechanism(true);
    // A fixed 260-wide array exercises the overload that takes a wide C string.
    const wchar_t chosen[260] = L"C:\\scenes\\car.vlb";
    state->setExportPath(chosen);
    state->setFraPath(std::wstring(L"C:\\motion\\run.fra"));
    const PluginSettings& s = state->settings;
    EXPECT_EQ(s.upAxis, 5);
    EXPECT_FALSE(s.includeNURBS);
    EXPECT_FALSE(s.separateMaterials);
    EXPECT_FALSE(s.useAssemblyMaterials);
    EXPECT_TRUE(s.promptForMechanism);
    EXPECT_EQ(s.exportPath, L"C:\\scenes\\car.vlb");
    EXPECT_EQ(s.fraPath, L"C:\\motion\\run.fra");
    // A null wide string clears the path to empty.
    state->setExportPath(static_cast<const wchar_t*>(nullptr));
    EXPECT_EQ(s.exportPath, L"");
}

TEST_F(PluginStateTest, SelectionModeShowsOnBothIcons) {
    PluginState* state = getPluginState();
    struct Case {
        int mode;
        bool manual;
        const char* manualIcon;
        const char* automaticIcon;
    };
    const Case cases[] = {
        {1, true, "vl_update_checked.png", "vl_update_unchecked.png"},
        {0, false, "vl_update_unchecked.png", "vl_update_checked.png"},
    };
    for (const Case& c : cases) {
        // The session is reset for each case so callsOf sees only this case's icon calls, and the
        // command ids are registered again after the reset.
        session().reset();
        state->manualSelectionCommandId = session().addCommand("VL9_Manual_Selection");
        state->automaticSelectionCommandId = session().addCommand("VL9_Automatic_Selection");
        state->setSelectionMode(c.mode);
        EXPECT_EQ(state->settings.selectionMode, c.mode);
        EXPECT_EQ(state->isManualSelectionMode(), c.manual);
        const auto calls = session().callsOf("ProCmdIconSet");
        // Exactly two icon calls, manual first; mode 1 checks the manual icon and unchecks the
        // automatic one, mode 0 the reverse.
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].arguments, std::string("VL9_Manual_Selection, ") + c.manualIcon) << "manual first";
        EXPECT_EQ(calls[1].arguments, std::string("VL9_Automatic_Selection, ") + c.automaticIcon);
    }
}

TEST_F(PluginStateTest, SelectionModeIsStoredEvenWhenTheIconsFail) {
    PluginState* state = getPluginState();
    // Every ProCmdIconSet now returns -1, and the command ids are still null.
    session().failCall("ProCmdIconSet", -1);
    state->setSelectionMode(1);  // the commands are not registered yet either
    EXPECT_EQ(state->settings.selectionMode, 1);
}

TEST_F(PluginStateTest, EmptyingKeepsCapacity) {
    MeshBuffers& b = getPluginState()->meshBuffers;
    b.meshVertices.assign(300, 1.0f);
    b.trimNedges.assign(50, 2);
    b.spareArray1.assign(10, 0.5);
    const auto vertexCapacity = b.meshVertices.capacity();
    // The two calls between them empty all three arrays filled above.
    b.emptyMeshArrays();
    b.emptyTrimArrays();
    EXPECT_TRUE(b.meshVertices.empty() && b.trimNedges.empty() && b.spareArray1.empty());
    // Emptying clears and does not shrink, so the next fill reuses the same storage.
    EXPECT_EQ(b.meshVertices.capacity(), vertexCapacity);
}

}  // namespace
