// The host program as a person runs it: its help, its exit codes, and a
// session of commands with the settings file it leaves behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/scene_summary.h"
#include "platform/renderer/scene_model.h"
#include "tests/fixtures/run_program.h"
#include "tests/fixtures/scratch.h"

namespace {

using Arguments = std::vector<std::string>;

// The scene a stand-in renderer stored as its n-th, read back.
renderer::Scene storedScene(const std::string& folder, int n) {
    const std::string ending = "_scene_" + std::to_string(n) + ".txt";
    renderer::Scene scene;
    renderer::ReadError error;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
            EXPECT_TRUE(renderer::readSceneFile(entry.path().string(), scene, error)) << error.message();
        }
    }
    return scene;
}

class HostProgram : public ::testing::Test {
protected:
    testing_support::ProgramRun host(const Arguments& arguments) {
        Arguments command = {VELLORA_HOST_PROGRAM, "--work", scratch_.path()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return testing_support::runProgram(command);
    }
    std::string settingsFile() const { return testing_support::readFile(scratch_.path() + "/vellora9_plugin_settings.xml"); }

    testing_support::ScratchDir scratch_;
};

TEST_F(HostProgram, HelpExplainsTheStepsAndExitsCleanly) {
    const testing_support::ProgramRun run = host({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* word : {"LoadLibraryW", "user_initialize", "export PATH", "settings WORD", "edit MODEL", "--renderer"}) {
        EXPECT_NE(run.output.find(word), std::string::npos) << word;
    }
}

TEST_F(HostProgram, ABadCommandLineExitsWithTwo) {
    EXPECT_EQ(host({"--no-such-option"}).exitCode, 2);
    EXPECT_EQ(host({"--model", "large"}).exitCode, 2);
    EXPECT_EQ(host({"--script", "/nonexistent/steps.txt"}).exitCode, 2);
}

TEST_F(HostProgram, ACommandThatFailsOrAStepThatDoesNotFitExitsWithOne) {
    const char* failing[] = {"run VL9_No_Such_Command", "edit NO_SUCH_MODEL", "settings quality=0.5",
                             "press Vellora_Settings Vellora_OK", "frobnicate"};
    for (const char* step : failing) {
        const testing_support::ProgramRun run = host({step});
        EXPECT_EQ(run.exitCode, 1) << step << "\n" << run.output;
        EXPECT_NE(run.output.find("FAILED"), std::string::npos) << step;
    }
}

TEST_F(HostProgram, StartsShowsTheCommandsRunsStepsAndStops) {
    const testing_support::ProgramRun run = host({"settings quality=0.45 axis=zaxis update=manual nurbs=off ok", "automatic"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("user_initialize returned 0"), std::string::npos);
    EXPECT_NE(run.output.find("VL9_Plugin_Export          \"Export\"               icon vl_export.png"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("dialog \"Vellora_Settings\": built in code, resizing disabled"), std::string::npos);
    EXPECT_NE(run.output.find("icon of VL9_Automatic_Selection: checked.png"), std::string::npos);
    EXPECT_NE(run.output.find("user_terminate called"), std::string::npos);
    const std::string settings = settingsFile();
    EXPECT_NE(settings.find("<tessellationQuality>0.450000</tessellationQuality>"), std::string::npos) << settings;
    EXPECT_NE(settings.find("<upAxis>2</upAxis>"), std::string::npos);
    EXPECT_NE(settings.find("<selectionMode>automatic</selectionMode>"), std::string::npos);
    EXPECT_NE(settings.find("<includeNURBS>false</includeNURBS>"), std::string::npos);
}

TEST_F(HostProgram, StepsComeFromAScriptFileBeforeThoseOfTheCommandLine) {
    const std::string script = scratch_.file("steps.txt", "# quality first\nsettings quality=0.3 ok\n");
    const testing_support::ProgramRun run = host({"--quiet", "--script", script, "manual"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("dialog \"Vellora_Settings\""), std::string::npos) << "--quiet prints no dialog";
    EXPECT_NE(settingsFile().find("<tessellationQuality>0.300000</tessellationQuality>"), std::string::npos);
    EXPECT_NE(settingsFile().find("<selectionMode>manual</selectionMode>"), std::string::npos);
}

TEST_F(HostProgram, ASessionExportsRendersAndUpdatesOnlyTheEditedPart) {
    const std::string sceneFile = scratch_.path() + "/session.vlb";
    const std::string rendererRoot = scratch_.path() + "/renderer";
    const testing_support::ProgramRun run = host({"--renderer", rendererRoot, "settings quality=0.5 axis=zaxis nurbs=off ok",
                                                  "export " + sceneFile, "render", "edit CUBE", "update"});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const std::string settings = settingsFile();
    EXPECT_NE(settings.find("<tessellationQuality>0.500000</tessellationQuality>"), std::string::npos) << settings;
    EXPECT_NE(settings.find("<upAxis>2</upAxis>"), std::string::npos);
    EXPECT_NE(settings.find("session.vlb</exportPath>"), std::string::npos);

    renderer::Scene exported;
    renderer::ReadError error;
    ASSERT_TRUE(renderer::readSceneFile(sceneFile, exported, error)) << error.message();
    EXPECT_EQ(exported.upAxis(), 2);
    EXPECT_EQ(exported.meterScale(), 1000);
    const long exportedTriangles = host::summarizeScene(exported).triangles;
    EXPECT_GT(exportedTriangles, 0);

    // Render sends the whole model; Update after the edit sends only the cube.
    const renderer::Scene rendered = storedScene(rendererRoot + "/scenes", 1);
    const renderer::Scene updated = storedScene(rendererRoot + "/scenes", 2);
    EXPECT_EQ(host::summarizeScene(rendered).triangles, exportedTriangles);
    const long updatedTriangles = host::summarizeScene(updated).triangles;
    EXPECT_GT(updatedTriangles, 0);
    EXPECT_LT(updatedTriangles, exportedTriangles);
    ASSERT_FALSE(updated.root.groups.empty());
    EXPECT_EQ(updated.root.groups[0].name, "SAMPLE");
}

}  // namespace
