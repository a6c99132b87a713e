// The live-link factory end to end: the real loader, the built live library
// and renderer processes in a temporary installation. Sleep runs scaled, so
// the factory's waits take a fiftieth of their time; every test stays well
// under a few seconds.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "importers/sceneapi/RepeatLinkFactory.h"
#include "importers/sceneapi/noxSceneapi_oo.h"
#include "tests/fixtures/link_factory_errors.h"
#include "tests/livelink/temp_installation.h"

namespace {

using livelink_test::InstallationOptions;
using livelink_test::ScopedEnv;
using livelink_test::TempInstallation;

using testing_support::kLaunchFailed;
using testing_support::kNoPort;
using testing_support::kNoQueryApi;
using testing_support::kNoSceneApi;

// The factory's launch wait (19 retries, 1 s apart) shortened to under 5 s:
// long enough for a sanitizer-built renderer to start on a loaded machine.
constexpr DWORD kSleepDivisor = 4;
constexpr int kRendererIdleMs = 15000;  // outlives the whole launch wait

// Builds the options every test installs with: major version 9, which falls inside the 9 to 10
// range that configure sets. The renderer idle time is long enough that a renderer outlasts the
// factory's launch wait. Only NoRegistryRangeFailsWhenNoRendererAppears passes false, so there the
// installation has no port range.
InstallationOptions installation(bool with_ports = true) {
    InstallationOptions options;
    options.version_major = 9;
    options.with_ports = with_ports;
    options.renderer_idle_ms = kRendererIdleMs;
    return options;
}

class LinkFactoryEndToEnd : public ::testing::Test {
protected:
    // Scaled sleep mode makes the factory's waits shorter. Clearing the recorded sleeps means each
    // test counts only the pauses its own factory asked for. start_ is read again in TearDown.
    void SetUp() override {
        standin::setSleepMode(standin::SleepMode::Scaled, kSleepDivisor);
        standin::clearRecordedSleeps();
        start_ = std::chrono::steady_clock::now();
    }
    void TearDown() override {
        // A generous bound: the test must not hang, not be fast.
        EXPECT_LT(std::chrono::steady_clock::now() - start_, std::chrono::seconds(60));
        standin::resetTime();
    }

    // Configured as the plug-in's Render and Update routes configure it.
    static void configure(nox::RepeatLinkFactory& factory, const std::string& model, bool accept_any) {
        // The version range 9 to 10 admits both the default version 9 renderer and the version 10
        // renderer that ASecondFactoryFindsTheModelSetAndPrefersItsRenderer starts.
        factory.set_model_set_name(model);
        factory.set_accept_any_instance(accept_any);
        factory.set_version_range(9, 10);
    }

    // Describes one model through the wrapper, as an export does; false when
    // the factory gave no interface.
    static bool send_model(nox::RepeatLinkFactory& factory, const std::string& model) {
        // The wrapper takes the factory and gets its interface from it. A null interface means the
        // factory failed, and the caller then shows last_error().
        nox::noxSceneapi_oo wrapper(&factory);
        // Returns before any group call, so nothing is sent when the factory gave no interface.
        if (wrapper.get_api() == nullptr) return false;
        wrapper.begin_group(model);
        wrapper.set_flags(0x8000);
        wrapper.begin_group("Body");
        wrapper.set_flags(0x401);
        wrapper.end_group();
        wrapper.end_group();
        return true;
    }

    // The scene a renderer stored, once it is there (bounded wait).
    static std::string stored_scene(const TempInstallation& install, int64_t pid, int n = 1) {
        const std::string path = install.scenePath(pid, n);
        // Polls for the scene file at most 400 times, 5 ms apart, which is about 2 s. The renderer
        // writes the file on its own schedule, after the link closes.
        for (int i = 0; i < 400 && !livelink_test::fileExists(path); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Reads the scene whether or not the file appeared, so a renderer that stored nothing
        // fails on the caller's expectation about the text.
        return install.storedScene(pid, n);
    }

    // Process ids of the renderers that stored a scene in the folder.
    static std::vector<int64_t> renderers_with_scenes(const TempInstallation& install) {
        // Matches only the first scene file of each renderer, so each process id is counted once
        // however many scenes that renderer stored.
        static const std::regex name(R"(renderer_(\d+)_scene_1\.txt)");
        std::vector<int64_t> pids;
        std::error_code failed;
        // The error_code overload does not throw. If the folder cannot be read, the iterator
        // equals the end at once and the list stays empty.
        for (const auto& entry : std::filesystem::directory_iterator(install.sceneFolder(), failed)) {
            const std::string file = entry.path().filename().string();
            std::smatch match;
            if (std::regex_match(file, match, name)) pids.push_back(std::stoll(match[1]));
        }
        return pids;
    }

    std::chrono::steady_clock::time_point start_;
};

TEST_F(LinkFactoryEndToEnd, LaunchesARendererFindsItLaterAndSendsTheScene) {
    TempInstallation install(installation());
    // No renderer runs beforehand, so the factory has to launch one itself.
    ASSERT_TRUE(install.runningRenderers().empty());
    int port = 0;
    {
        nox::RepeatLinkFactory factory;
        configure(factory, "Bracket", false);
        ASSERT_TRUE(send_model(factory, "Bracket")) << factory.last_error();
        EXPECT_EQ(factory.last_error(), "");
        // The renderer was only just launched and shows no model yet, so no model set can be
        // found.
        EXPECT_FALSE(factory.model_set_found());
        // The port is read while the factory still exists.
        port = factory.instance_port();
    }
    EXPECT_EQ(live_loader, nullptr) << "the factory unloads the live library when it goes";

    const auto renderers = install.runningRenderers();
    ASSERT_EQ(renderers.size(), 1u) << "the launched renderer";
    EXPECT_EQ(renderers[0].version_major, 9);
    EXPECT_EQ(port, renderers[0].livelink_port) << "connected on the announced port";
    EXPECT_GE(port, install.firstPort());
    EXPECT_LE(port, install.lastPort());

    // The recorded values are the requested durations, 1000 ms each, not the scaled time that
    // actually passed. One pause follows each repetition that fails to find the renderer, and the
    // launch wait allows at most 19 of them.
    const std::vector<DWORD> sleeps = standin::recordedSleeps();
    EXPECT_GE(sleeps.size(), 1u) << "found on a repetition after the launch, each followed by a pause";
    EXPECT_LE(sleeps.size(), 19u);
    EXPECT_EQ(sleeps, std::vector<DWORD>(sleeps.size(), 1000));

    const std::string scene = stored_scene(install, renderers[0].process_id);
    EXPECT_NE(scene.find("Bracket"), std::string::npos) << scene;
    EXPECT_NE(scene.find("Body"), std::string::npos) << scene;
}

TEST_F(LinkFactoryEndToEnd, ASecondFactoryFindsTheModelSetAndPrefersItsRenderer) {
    TempInstallation install(installation());
    {
        nox::RepeatLinkFactory first;
        configure(first, "Bracket", false);
        ASSERT_TRUE(send_model(first, "Bracket")) << first.last_error();
    }
    const auto launched = install.runningRenderers();
    ASSERT_EQ(launched.size(), 1u);
    // The test waits for the first scene to be stored, so the renderer shows the Bracket model set
    // before the second factory looks for it.
    ASSERT_FALSE(stored_scene(install, launched[0].process_id).empty());

    // A newer, empty renderer starts meanwhile; Update still goes back to
    // the renderer that shows the model.
    const pid_t newer = install.startRenderer(10);
    ASSERT_GT(newer, 0);
    // The recorded sleeps are cleared here so that the check after the second factory counts only
    // that factory's pauses.
    standin::clearRecordedSleeps();
    {
        nox::RepeatLinkFactory second;
        // accept_any is true here. Even so, the renderer that shows Bracket wins over the newer,
        // empty one.
        configure(second, "Bracket", true);
        ASSERT_TRUE(send_model(second, "Bracket")) << second.last_error();
        EXPECT_TRUE(second.model_set_found());
        EXPECT_EQ(second.instance_port(), launched[0].livelink_port);
    }
    EXPECT_TRUE(standin::recordedSleeps().empty()) << "nothing launched, nothing waited for";
    // The second scene of the first renderer holds the model that was sent again.
    EXPECT_NE(stored_scene(install, launched[0].process_id, 2).find("Bracket"), std::string::npos);
    EXPECT_FALSE(livelink_test::fileExists(install.scenePath(newer)));

    // Without the model set the newer empty renderer is the one to take.
    {
        nox::RepeatLinkFactory third;
        // With a model name that no renderer shows and accept_any false, the factory takes the
        // newer, empty renderer rather than the one that already shows Bracket.
        configure(third, "Other", false);
        ASSERT_TRUE(send_model(third, "Other")) << third.last_error();
        EXPECT_FALSE(third.model_set_found());
    }
    EXPECT_NE(stored_scene(install, newer).find("Other"), std::string::npos);
}

TEST_F(LinkFactoryEndToEnd, ARendererThatNeverAppearsIsReachedOnTheRegistryRange) {
    TempInstallation install(installation());
    // The launched renderer listens on the registry range but never announces itself.
    ScopedEnv hidden("VELLORA_RENDERER_NO_ANNOUNCE", "1");
    // Starts at 1, a value above zero, so the check below proves that the factory replaced it.
    int port = 1;
    {
        nox::RepeatLinkFactory factory;
        configure(factory, "Bracket", false);
        ASSERT_TRUE(send_model(factory, "Bracket")) << factory.last_error();
        port = factory.instance_port();
    }
    EXPECT_LE(port, 0) << "a port of the registry range, not an announced one";
    // All 19 repetitions ran without finding the renderer, so the whole launch wait was spent
    // before the registry range was tried.
    EXPECT_EQ(standin::recordedSleeps(), std::vector<DWORD>(19, 1000)) << "19 repetitions, each followed by a pause";
    // The renderer never announced itself, so it is not listed. Its process id is found instead
    // through the scene file it stored.
    EXPECT_TRUE(install.runningRenderers().empty());

    std::vector<int64_t> pids;
    // Polls at most 400 times, 5 ms apart, until one renderer's first scene file shows up.
    for (int i = 0; i < 400 && pids.empty(); ++i) {
        pids = renderers_with_scenes(install);
        if (pids.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(pids.size(), 1u);
    EXPECT_NE(stored_scene(install, pids[0]).find("Bracket"), std::string::npos);

    std::string bye;
    // The hidden renderer does not end when the factory goes, so the test asks it on the first
    // range port to quit and expects the reply BYE followed by a newline.
    livelink::requestReply(install.firstPort(), livelink::kQuitRequest, bye, 64, 1000);
    EXPECT_EQ(bye, "BYE\n");
    // Waits for that renderer process to end.
    TempInstallation::waitForExit(static_cast<pid_t>(pids[0]), 2000);
}

// ------------------------------------------------------------ failure rows

TEST_F(LinkFactoryEndToEnd, NoInstallationGivesNoSceneInterface) {
    TempInstallation install(installation());
    // The registry is cleared after the installation was made, so the factory finds no
    // installation at all.
    standin::registry().clear();
    nox::RepeatLinkFactory factory;
    configure(factory, "Bracket", false);
    EXPECT_EQ(factory.create(), nullptr);
    EXPECT_EQ(factory.last_error(), kNoSceneApi);
}

TEST_F(LinkFactoryEndToEnd, ALiveLibraryWithoutInterfacesGivesNoSceneInterface) {
    TempInstallation install(installation());
    install.useLiveLibrary(VELLORA_STUB_EMPTY_LIVE);
    nox::RepeatLinkFactory factory;
    configure(factory, "Bracket", false);
    EXPECT_EQ(factory.create(), nullptr);
    EXPECT_EQ(factory.last_error(), kNoSceneApi);
}

TEST_F(LinkFactoryEndToEnd, ALiveLibraryWithoutAQueryInterfaceGivesNoQueryInterface) {
    TempInstallation install(installation());
    // This stub library has a scene interface but no query interface, and the factory fails before
    // it tries any launch.
    install.useLiveLibrary(VELLORA_STUB_SCENE_ONLY_LIVE);
    nox::RepeatLinkFactory factory;
    configure(factory, "Bracket", false);
    EXPECT_EQ(factory.create(), nullptr);
    EXPECT_EQ(factory.last_error(), kNoQueryApi);
    EXPECT_NE(live_loader, nullptr) << "the live library stays loaded";
    EXPECT_TRUE(standin::recordedSleeps().empty()) << "nothing launched, nothing waited for";
}

TEST_F(LinkFactoryEndToEnd, TheChosenRenderersPortRefusesAndTheRangeIsNotTried) {
    TempInstallation install(installation());
    // This renderer announces itself but refuses the live link, so the factory chooses it and the
    // link then fails.
    const pid_t refusing = install.startRenderer(9, {"--refuse-live"});
    ASSERT_GT(refusing, 0);
    // Listening on the registry range: it would take the scene if the
    // range were tried after the refusal.
    const pid_t hidden = install.startHiddenRenderer(9);
    ASSERT_GT(hidden, 0);
    nox::RepeatLinkFactory factory;
    configure(factory, "Bracket", false);
    EXPECT_EQ(factory.create(), nullptr);
    EXPECT_EQ(factory.last_error(), kNoPort);
    // A failed connection leaves the port at -1.
    EXPECT_EQ(factory.instance_port(), -1);
    EXPECT_TRUE(standin::recordedSleeps().empty()) << "a renderer was chosen: no launch, no wait";
    // Neither renderer stored a scene, so the factory stopped after the refusal and did not fall
    // back to the range.
    EXPECT_FALSE(livelink_test::fileExists(install.scenePath(refusing)));
    EXPECT_FALSE(livelink_test::fileExists(install.scenePath(hidden)));
}

TEST_F(LinkFactoryEndToEnd, AFailedLaunchIsReported) {
    TempInstallation install(installation());
    // Making the process creation call fail stops the launch before any wait begins.
    standin::failCall("CreateProcessW");
    nox::RepeatLinkFactory factory;
    configure(factory, "Bracket", false);
    EXPECT_EQ(factory.create(), nullptr);
    EXPECT_EQ(factory.last_error(), kLaunchFailed);
    EXPECT_TRUE(standin::recordedSleeps().empty());
    EXPECT_TRUE(install.runningRenderers().empty());
}

TEST_F(LinkFactoryEndToEnd, NothingListeningOnTheRegistryRangeFails) {
    TempInstallation install(installation());
    // A "renderer" that starts and ends at once.
    standin::registry().setString(HKEY_CURRENT_USER, install.keyPath(), L"BinName",
                                  livelink_test::widen(livelink_test::programThatEndsAtOnce()));
    install.publish();
    nox::RepeatLinkFactory factory;
    configure(factory, "Bracket", false);
    EXPECT_EQ(factory.create(), nullptr);
    EXPECT_EQ(factory.last_error(), kNoPort);
    // The whole wait of 19 pauses runs before the empty range fails.
    EXPECT_EQ(standin::recordedSleeps().size(), 19u);
    EXPECT_NE(live_loader, nullptr) << "a failed connection leaves the live library loaded";
}

TEST_F(LinkFactoryEndToEnd, NoRegistryRangeFailsWhenNoRendererAppears) {
    // Without a registry range and without an announcing renderer, nothing is left to connect to.
    TempInstallation install(installation(false));
    ScopedEnv hidden("VELLORA_RENDERER_NO_ANNOUNCE", "1");
    nox::RepeatLinkFactory factory;
    configure(factory, "Bracket", false);
    EXPECT_EQ(factory.create(), nullptr);
    EXPECT_EQ(factory.last_error(), kNoPort);
}

TEST_F(LinkFactoryEndToEnd, AReleasedFactoryCanBeCreatedAgain) {
    TempInstallation install(installation());
    const pid_t pid = install.startRenderer(9);
    ASSERT_GT(pid, 0);
    nox::RepeatLinkFactory factory;
    configure(factory, "Bracket", true);
    noxScene_api* api = factory.create();
    ASSERT_NE(api, nullptr) << factory.last_error();
    // A second create while connected returns the same interface.
    EXPECT_EQ(factory.create(), api) << "no second connection while connected";
    // release unloads the live library, and the next create loads it again.
    factory.release();
    EXPECT_EQ(live_loader, nullptr);
    ASSERT_NE(factory.create(), nullptr) << factory.last_error();
    EXPECT_NE(live_loader, nullptr);
}

}  // namespace
