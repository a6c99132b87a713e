// The host program as a person runs it: its help, its exit codes, and a
// session of commands with the settings file it leaves behind.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/host_paths.h"
#include "platform/host/scene_summary.h"
#include "platform/renderer/scene_model.h"
#include "platform/windows/win_services.h"
#include "tests/fixtures/run_program.h"
#include "tests/fixtures/scratch.h"
#include "tests/host/installation_registry.h"
#include "tests/host/unreadable_file.h"

namespace {

using namespace std::string_literals;

using Arguments = std::vector<std::string>;
namespace fs = std::filesystem;

// True when part occurs anywhere in text, including at its very start.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

using testing_support::installationNumber;
using testing_support::installationText;

// The registry file of the installation in `root`.
fs::path registryOf(const std::string& root) { return testing_support::fsPath(root + "/registry.reg"); }

// Regular files anywhere below the folder.
std::vector<std::string> filesBelow(const std::string& folder) {
    std::vector<std::string> files;
    // Walks every subfolder but keeps only regular files, so the folders a test creates are never
    // counted.
    for (const auto& entry : fs::recursive_directory_iterator(testing_support::fsPath(folder))) {
        // Paths go through utf8Of, so file names that are not ASCII come back as UTF-8 and can be
        // compared with the test's own strings.
        if (entry.is_regular_file()) files.push_back(host::utf8Of(entry.path()));
    }
    return files;
}

// The scene a stand-in renderer stored as its n-th, read back.
renderer::Scene storedScene(const std::string& folder, int n) {
    // For n = 1 this is "_scene_1.txt", which any stored file name ending that way matches.
    const std::string ending = "_scene_" + std::to_string(n) + ".txt";
    renderer::Scene scene;
    renderer::ReadError error;
    // When no file matches, the scene is returned as it was default-constructed.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
            // EXPECT rather than ASSERT, since gtest's fatal assertions can only be used in
            // functions returning void.
            EXPECT_TRUE(renderer::readSceneFile(entry.path().string(), scene, error)) << error.message();
        }
    }
    return scene;
}

class HostProgram : public ::testing::Test {
protected:
    testing_support::ProgramRun host(const Arguments& arguments) {
        // Every run works in the scratch folder, so the settings file and exports land where the
        // test can read them; the test's own arguments follow as steps.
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
    // Each word must appear in the help text, one expectation per word, so the failure names the
    // word that is missing.
    for (const char* word : {"LoadLibraryW", "user_initialize", "export PATH", "settings WORD", "edit MODEL", "--renderer"}) {
        EXPECT_NE(run.output.find(word), std::string::npos) << word;
    }
}

TEST_F(HostProgram, ABadCommandLineExitsWithTwo) {
    // Exit code 2 marks a command line refused before any step runs, shown here for an unknown
    // option, a rejected model choice and a script path that does not exist.
    EXPECT_EQ(host({"--no-such-option"}).exitCode, 2);
    EXPECT_EQ(host({"--model", "large"}).exitCode, 2);
    EXPECT_EQ(host({"--script", "/nonexistent/steps.txt"}).exitCode, 2);
}

// A script that cannot be read, or a line that would run cut short, is a
// bad command line: nothing runs.
TEST_F(HostProgram, AScriptThatCannotBeReadOrHoldsANulByteExitsWithTwo) {
    // The file must really be unreadable before the cases run; if it could not be set up, the test
    // stops here.
    const testing_support::UnreadableFile refused(scratch_.at("refused.txt"));
    ASSERT_TRUE(refused.made());
    struct Case {
        const char* what;
        std::string script;
        std::string message;
    };
    // For the missing and refused files, only the path and the colon are checked, so the text
    // after them is not pinned down.
    const Case cases[] = {
        {"a folder", scratch_.folder("steps"), scratch_.at("steps") + ": it is a folder"},
        {"a missing file", scratch_.at("missing.txt"), scratch_.at("missing.txt") + ": "},
        {"a file that cannot be opened", scratch_.at("refused.txt"), scratch_.at("refused.txt") + ": "},
        {"a line holding a NUL byte", scratch_.file("zero_byte.txt", "settings quality=0.3 ok\nexport a\0b.vlb\n"s),
         scratch_.at("zero_byte.txt") + ":2: the line holds a NUL byte at character 9"},
    };
    for (const Case& c : cases) {
        // The extra command-line step must not run either once the script is refused.
        const testing_support::ProgramRun run = host({"--script", c.script, "export c.vlb"});
        EXPECT_EQ(run.exitCode, 2) << c.what << "\n" << run.output;
        EXPECT_TRUE(contains(run.output, "vellora_host: ")) << c.what << "\n" << run.output;
        EXPECT_TRUE(contains(run.output, c.message)) << c.what << "\n" << run.output;
        // No user_initialize in the output shows the plug-in was never started.
        EXPECT_FALSE(contains(run.output, "user_initialize")) << c.what << ": nothing runs";
    }
    // None of these may exist: a is what the line cut at its NUL would export, c.vlb is the
    // command-line export, and no settings file is saved.
    for (const char* name : {"a", "c.vlb", "vellora9_plugin_settings.xml"}) {
        EXPECT_FALSE(testing_support::pathExists(scratch_.at(name))) << name;
    }
}

TEST_F(HostProgram, ACommandThatFailsOrAStepThatDoesNotFitExitsWithOne) {
    const char* failing[] = {"run VL9_No_Such_Command", "edit NO_SUCH_MODEL", "settings quality=0.5",
                             "press Vellora_Settings Vellora_OK", "frobnicate"};
    // Each failing step runs alone, so exit code 1 and FAILED belong to that step.
    for (const char* step : failing) {
        const testing_support::ProgramRun run = host({step});
        EXPECT_EQ(run.exitCode, 1) << step << "\n" << run.output;
        EXPECT_NE(run.output.find("FAILED"), std::string::npos) << step;
    }
}

TEST_F(HostProgram, StartsShowsTheCommandsRunsStepsAndStops) {
    // One run sets every option through the settings dialog and then the selection mode with a
    // separate step.
    const testing_support::ProgramRun run = host({"settings quality=0.45 axis=zaxis update=manual nurbs=off ok", "automatic"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("user_initialize returned 0"), std::string::npos);
    // The spacing is part of the expected text, so the command table must keep its column layout.
    EXPECT_NE(run.output.find("VL9_Plugin_Export          \"Export\"               icon vl_export.png"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("dialog \"Vellora_Settings\": built in code, resizing disabled"), std::string::npos);
    EXPECT_NE(run.output.find("icon of VL9_Automatic_Selection: checked.png"), std::string::npos);
    EXPECT_NE(run.output.find("user_terminate called"), std::string::npos);
    const std::string settings = settingsFile();
    // The file stores quality with six decimals, so 0.45 reads as 0.450000; axis=zaxis is saved as
    // upAxis 2.
    EXPECT_NE(settings.find("<tessellationQuality>0.450000</tessellationQuality>"), std::string::npos) << settings;
    EXPECT_NE(settings.find("<upAxis>2</upAxis>"), std::string::npos);
    EXPECT_NE(settings.find("<selectionMode>automatic</selectionMode>"), std::string::npos);
    EXPECT_NE(settings.find("<includeNURBS>false</includeNURBS>"), std::string::npos);
}

TEST_F(HostProgram, StepsComeFromAScriptFileBeforeThoseOfTheCommandLine) {
    // The script begins with a line starting with #, and the run must still exit 0.
    const std::string script = scratch_.file("steps.txt", "# quality first\nsettings quality=0.3 ok\n");
    // manual comes after the script's steps, so it must still be in effect when the settings file
    // is written.
    const testing_support::ProgramRun run = host({"--quiet", "--script", script, "manual"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // With --quiet the settings dialog is not printed, though its settings are still saved.
    EXPECT_EQ(run.output.find("dialog \"Vellora_Settings\""), std::string::npos) << "--quiet prints no dialog";
    EXPECT_NE(settingsFile().find("<tessellationQuality>0.300000</tessellationQuality>"), std::string::npos);
    EXPECT_NE(settingsFile().find("<selectionMode>manual</selectionMode>"), std::string::npos);
}

TEST_F(HostProgram, ASessionExportsRendersAndUpdatesOnlyTheEditedPart) {
    const std::string sceneFile = scratch_.path() + "/session.vlb";
    const std::string rendererRoot = scratch_.path() + "/renderer";
    // Order matters: render sends the whole model before the edit, and update sends what changed
    // after it.
    const testing_support::ProgramRun run = host({"--renderer", rendererRoot, "settings quality=0.5 axis=zaxis nurbs=off ok",
                                                  "export " + sceneFile, "render", "edit CUBE", "update"});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const std::string settings = settingsFile();
    EXPECT_NE(settings.find("<tessellationQuality>0.500000</tessellationQuality>"), std::string::npos) << settings;
    EXPECT_NE(settings.find("<upAxis>2</upAxis>"), std::string::npos);
    // Only the end of the export path is checked, since the folder before it is the scratch
    // folder.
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
    // Fewer triangles than the export shows update sent part of the model, not all of it.
    EXPECT_LT(updatedTriangles, exportedTriangles);
    ASSERT_FALSE(updated.root.groups.empty());
    EXPECT_EQ(updated.root.groups[0].name, "SAMPLE");
}

TEST_F(HostProgram, TheSummaryOfTheSampleIsWhatTheWholeReaderSays) {
    const testing_support::ProgramRun run = host({"--quiet", "export sample.vlb"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The file is read back as bytes, so the summary below describes exactly what was written.
    const std::string bytes = testing_support::readFile(scratch_.at("sample.vlb"));
    renderer::Scene scene;
    renderer::ReadError error;
    ASSERT_TRUE(renderer::readScene(bytes.data(), bytes.size(), scene, error)) << error.message();
    host::SceneSummary whole = host::summarizeScene(scene);
    // The test sets read and the byte count itself before describe formats the summary.
    whole.read = true;
    whole.bytes = bytes.size();
    // The trailing comma and space stop a shorter description that is only the start of the
    // printed one from passing.
    EXPECT_TRUE(contains(run.output, "sample.vlb: " + host::describe(whole) + ", ")) << host::describe(whole) << "\n"
                                                                                     << run.output;
}

// Names the ANSI code page of Windows holds, and names it cannot hold
// (which Creo hands the plug-in as wide text all the same), and blanks.
struct NameCase {
    const char* what;
    std::string name;
};
// The first three names are UTF-8 byte strings; the last has a blank, so the export step must
// quote it.
const NameCase kNames[] = {{"Latin", "caf\xC3\xA9.vlb"},
                           {"CJK", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.vlb"},
                           {"emoji", "\xF0\x9F\x98\x80.vlb"},
                           {"blanks", "my car.vlb"}};

TEST_F(HostProgram, ExportsToANameOfAnyScriptFromTheCommandLineAndFromAScript) {
    for (const NameCase& c : kNames) {
        // The name is quoted so that a name with a blank is taken as a single argument.
        const std::string step = "export \"" + c.name + "\"";
        const std::string script = scratch_.file("steps.txt", step + "\n");
        // Each name is exported once as a command-line step and once from a script; arguments[1]
        // tells the two runs apart in a failure message.
        for (const Arguments& arguments : {Arguments{"--quiet", step}, Arguments{"--quiet", "--script", script}}) {
            const testing_support::ProgramRun run = host(arguments);
            EXPECT_EQ(run.exitCode, 0) << c.what << "\n" << run.output;
            EXPECT_TRUE(testing_support::pathExists(scratch_.at(c.name))) << c.what << ": " << arguments[1];
            EXPECT_TRUE(contains(run.output, c.name + ": 18 objects")) << c.what << "\n" << run.output;
            // Five files: the sample's texture and frame file, the settings file, the script
            // (written even for the command-line run) and the scene.
            EXPECT_EQ(filesBelow(scratch_.path()).size(), 5u) << c.what << ": nothing but the sample's, the settings, "
                                                             << "the script and the scene";
            // Deleting the scene keeps the count at five and makes the next run's existence check
            // test a fresh file.
            fs::remove(testing_support::fsPath(scratch_.at(c.name)));
        }
    }
}

// The work folder holds the sample's texture and frame file whatever its
// name; the scene names the texture as the plug-in converts the path.
TEST_F(HostProgram, WorksInAFolderOfAnyName) {
    struct FolderCase {
        std::string name;
        // This is compared with the bytes of the written scene, so it must match the plug-in's
        // conversion byte for byte.
        std::string inScene;  // the folder as the plug-in's ANSI text gives it
    };
    const FolderCase folders[] = {{"caf\xC3\xA9", "caf\xE9"}, {"\xE6\x97\xA5\xE6\x9C\xAC", "??"}};
#ifdef _WIN32
    const std::string separator = "\\";
#else
    const std::string separator = "/";
#endif
    for (const FolderCase& folder : folders) {
        const std::string work = scratch_.at(folder.name);
        const testing_support::ProgramRun run =
            testing_support::runProgram({VELLORA_HOST_PROGRAM, "--work", work, "--quiet", "export sample.vlb"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        for (const char* file : {"sample_wood.png", "sample.fra", "sample.vlb"}) {
            EXPECT_TRUE(testing_support::pathExists(work + "/" + file)) << file;
        }
        const std::string scene = testing_support::readFile(work + "/sample.vlb");
        renderer::Scene read;
        renderer::ReadError error;
        ASSERT_TRUE(renderer::readScene(scene.data(), scene.size(), read, error)) << error.message();
        const std::string texture = folder.inScene + separator + "sample_wood.png";
        // Quoted, or in hex digits when it is not plain text.
        std::string hex;
        // Each byte becomes two lowercase hex digits, high half first, so a byte 0x2F gives "2f".
        for (unsigned char c : texture) hex += std::string{"0123456789abcdef"[c >> 4], "0123456789abcdef"[c & 15]};
        // Either form must be followed by a comma for the texture path to count as found.
        EXPECT_TRUE(contains(scene, texture + "\",") || contains(scene, hex + ",")) << texture;
    }
}

TEST_F(HostProgram, APathTheSaveDialogCannotHoldIsRefusedAndNothingIsWritten) {
    // Folders that exist, so that the path cut to the dialog's 259
    // characters would name a file that can be written.
    std::string relative;
    // Adds 22-character steps until the full path reaches 300 characters, creating folders only
    // while it is under 230; with a 100-character scratch path the lengths go 101, 123, 145 and so
    // on.
    while ((scratch_.path() + "/" + relative).size() < 300) {
        if ((scratch_.path() + "/" + relative).size() < 230) {
            fs::create_directories(testing_support::fsPath(scratch_.at(relative)));
        }
        relative += "folder_of_a_long_name/";
    }
    // The file list from before the export; the run should add only two files to it.
    const std::vector<std::string> before = filesBelow(scratch_.path());
    const testing_support::ProgramRun run = host({"--quiet", "export " + relative + "scene.vlb"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // The refusal must name both the actual length and the 259-character limit.
    EXPECT_TRUE(contains(run.output, "cannot return a path of")) << run.output;
    EXPECT_TRUE(contains(run.output, "(at most 259)")) << run.output;
    EXPECT_EQ(filesBelow(scratch_.path()).size(), before.size() + 2) << "only the sample's texture and frames";
    for (const std::string& file : filesBelow(scratch_.path())) {
        // rfind with position 0 only matches at the start, so this checks that every file name
        // begins with sample.
        EXPECT_EQ(host::pathFromUtf8(file).filename().string().rfind("sample", 0), 0u) << file;
    }
}

TEST_F(HostProgram, AnExportThePlugInDidNotReportWrittenFailsAndTheOldFileIsNotSummarised) {
    // A folder where the scene file should go: the plug-in cannot open it.
    const std::string folder = scratch_.folder("taken.vlb");
    testing_support::ProgramRun run = host({"--quiet", "export taken.vlb"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(contains(run.output, "no scene file was written at ")) << run.output;
    // The failed export must not be reported as a scene file at that path.
    EXPECT_FALSE(contains(run.output, "scene file " + host::utf8Of(testing_support::fsPath(folder)))) << run.output;

    // A file from before stays as it was when the export is called off.
    const std::string old = scratch_.file("old.vlb", "version 9\n");
    // Turning mechanisms on makes the export open the animation dialog; cancelling it calls the
    // export off before anything is written.
    run = host({"--quiet", "settings mechanism=on ok", "press Vellora_Animation Vellora_Animation_Cancel",
                "export old.vlb"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(contains(run.output, "no scene file was written at ")) << run.output;
    // No summary of old.vlb may be printed, since the file predates this run.
    EXPECT_FALSE(contains(run.output, "old.vlb: ")) << "the file from before is no result of this step\n" << run.output;
    EXPECT_EQ(testing_support::readFile(old), "version 9\n");
}

// A renderer of the installation that the host's Update reaches: one that
// keeps only the first bytes of a scene, or takes none.
TEST_F(HostProgram, AnUpdateWhoseSceneWasNotStoredWholeFails) {
    const std::string root = scratch_.path() + "/renderer";
    // This first run sets up the renderer installation whose registry file the steps below read.
    ASSERT_EQ(host({"--quiet", "--renderer", root, "manual"}).exitCode, 0) << "the installation set up";
    const DWORD firstPort = installationNumber(registryOf(root), L"LiveLinkPort");
    const std::string program = standin::toUtf8(installationText(registryOf(root), L"BinName"));
    ASSERT_GT(firstPort, 0u);
    for (const char* kept : {"--max-scene-bytes", "--refuse-live"}) {
        // Clears old announcements so that the wait below only ends when this renderer has
        // started.
        for (const auto& entry : fs::directory_iterator(testing_support::fsPath(root + "/announce"))) {
            fs::remove(entry.path());
        }
        // The port range starts at the installation's first port and spans six ports, up to
        // firstPort + 5.
        Arguments renderer = {program, "--version", "9", "--ports",
                              std::to_string(firstPort) + "-" + std::to_string(firstPort + 5), "--announce-dir",
                              root + "/announce", "--scene-dir", root + "/scenes", "--idle-ms", "4000"};
        if (std::string(kept) == "--max-scene-bytes") {
            // This renderer mode keeps at most 200 bytes of a scene.
            renderer.insert(renderer.end(), {kept, "200"});
        } else {
            renderer.push_back(kept);
        }
        // The renderer runs on its own thread while the host runs below; join waits for the
        // renderer to exit.
        std::thread running([&] { testing_support::runProgram(renderer); });
        // Waits at most 500 × 20 ms, 10 s, for the renderer's announcement file to appear.
        for (int i = 0; i < 500 && fs::is_empty(testing_support::fsPath(root + "/announce")); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const testing_support::ProgramRun run = host({"--quiet", "--renderer", root, "update"});
        running.join();
        // Either renderer mode must make the update fail with exit code 1.
        EXPECT_EQ(run.exitCode, 1) << kept << "\n" << run.output;
        EXPECT_TRUE(contains(run.output, "FAILED")) << run.output;
    }
}

TEST_F(HostProgram, TwoHostsStartedTogetherShareOneRendererInstallation) {
    const std::string root = scratch_.path() + "/renderer";
    testing_support::ProgramRun runs[2];
    std::vector<std::thread> hosts;
    for (int h = 0; h < 2; ++h) {
        // h is captured by value, since the loop variable changes while the threads run; each
        // thread writes only its own slot in runs.
        hosts.emplace_back([&, h] {
            // Each host gets its own work folder but the same renderer root, so only the
            // installation is shared.
            runs[h] = testing_support::runProgram({VELLORA_HOST_PROGRAM, "--work", scratch_.folder("work" + std::to_string(h)),
                                                   "--quiet", "--renderer", root, "manual"});
        });
    }
    for (std::thread& thread : hosts) thread.join();
    for (const testing_support::ProgramRun& run : runs) EXPECT_EQ(run.exitCode, 0) << run.output;
    const DWORD firstPort = installationNumber(registryOf(root), L"LiveLinkPort");
    EXPECT_GT(firstPort, 0u);
    // The two hosts share one port range, from the first port to five above it.
    EXPECT_EQ(installationNumber(registryOf(root), L"LiveLinkMaxPort"), firstPort + 5);
}

}  // namespace
