// Render and Update end to end: the routes through the real live library to
// renderer processes of a throw-away installation; each scene a renderer
// stored is read back to prove what was sent.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "live_route_support.h"
#include "tests/livelink/temp_installation.h"

namespace {

using namespace standin::toolkit;
using livelink_test::InstallationOptions;
using livelink_test::ScopedEnv;
using livelink_test::TempInstallation;
using route_test::groupNames;
using route_test::modelGroup;
using route_test::readBack;
using route_test::trianglesBelow;
using Names = std::vector<std::string>;

// Enough geometry that its scene far outgrows what the sockets buffer.
constexpr int kBigComponents = 400;
constexpr int kBigCells = 24;

using route_test::kShortLimitMs;

InstallationOptions installation(bool withLibrary = true) {
    InstallationOptions options;
    options.version_major = 9;
    options.library_in_bin_folder = withLibrary;
    return options;
}

class LiveRoutes : public route_test::LiveRouteTest {
protected:
    // The n-th scene the only renderer running stored, as text.
    static std::string storedSceneText(const TempInstallation& install, int n) {
        const auto renderers = install.runningRenderers();
        EXPECT_EQ(renderers.size(), 1u);
        if (renderers.empty()) return std::string();
        return storedSceneText(install, renderers[0].process_id, n);
    }

    // The n-th scene the renderer `processId` stored, as text.
    static std::string storedSceneText(const TempInstallation& install, std::int64_t processId, int n) {
        const std::string path = install.scenePath(processId, n);
        for (int i = 0; i < 400 && !livelink_test::fileExists(path); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return install.storedScene(processId, n);
    }

    // The n-th scene the only renderer running stored, read back.
    static renderer::Scene storedScene(const TempInstallation& install, int n) {
        const std::string text = storedSceneText(install, n);
        return text.empty() ? renderer::Scene() : readBack(text);
    }

    // The car with a second representation beside the one that leaves the
    // spare out, rendered with the spare left out.
    TwoLevelAssembly renderWithoutSpare() {
        TwoLevelAssembly car = openCar();
        session().addSimprep(car.car, -1, L"MASTER", 2, {});
        session().answerSimprep(PRO_TK_NO_ERROR, 4);
        renderLive(state());
        return car;
    }

    // Triangles sent for each group of the car, in order.
    static std::vector<std::size_t> trianglesPerComponent(const renderer::Scene& scene) {
        std::vector<std::size_t> counts = route_test::trianglesPerGroup(scene);
        // The tests read the first five groups: a scene without them fails
        // here rather than reading past the end.
        EXPECT_GE(counts.size(), 5u) << "the car's groups";
        counts.resize(std::max<std::size_t>(counts.size(), 5));
        return counts;
    }
};

TEST_F(LiveRoutes, RenderSendsTheWholeModelToALaunchedRenderer) {
    TempInstallation install(installation());
    openCar();
    testing::internal::CaptureStdout();
    renderLive(state());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const renderer::Scene scene = storedScene(install, 1);
    EXPECT_EQ(modelGroup(scene).name, "CAR");
    EXPECT_EQ(modelGroup(scene).flags, 0x8000u);
    EXPECT_EQ(groupNames(modelGroup(scene)), (Names{"BRACKET", "BRACKET", "AXLE", "AXLE", "SPARE", "CAR"}));
    EXPECT_GT(trianglesBelow(modelGroup(scene)), 0u);
    EXPECT_TRUE(scene.adjustCamera()) << "a renderer that did not show the model";
    // The spare went without its meshes, so no stamp claims the renderer has them.
    EXPECT_EQ(state().versionStamps.size(), 4u) << "the brackets, the axle and its wheel";
}

TEST_F(LiveRoutes, RenderPrintsFailedWhenNoRendererCanBeReached) {
    TempInstallation install(installation(false));
    openCar();
    testing::internal::CaptureStdout();
    renderLive(state());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed");
    EXPECT_TRUE(install.runningRenderers().empty());
}

TEST_F(LiveRoutes, UpdateAfterAnEditResendsOnlyTheEditedPart) {
    TempInstallation install(installation());
    TwoLevelAssembly car = openCar();
    renderLive(state());
    session().touch(car.wheel);
    updateLive(state());
    const renderer::Scene update = storedScene(install, 2);
    EXPECT_FALSE(update.adjustCamera()) << "the renderer shows the model already";
    EXPECT_EQ(groupNames(modelGroup(update)), (Names{"BRACKET", "BRACKET", "AXLE", "AXLE", "SPARE", "CAR"}));
    const std::vector<std::size_t> counts = trianglesPerComponent(update);
    EXPECT_EQ(counts[0], 0u);
    EXPECT_EQ(counts[1], 0u);
    EXPECT_EQ(counts[2], trianglesPerComponent(storedScene(install, 1))[2]) << "the whole wheel inside the axle";
    EXPECT_EQ(counts[3], 0u) << "the axle's own surfaces did not change";
    EXPECT_EQ(counts[4], 0u);
}

TEST_F(LiveRoutes, UpdateInManualModeResendsWhatWasPicked) {
    TempInstallation install(installation());
    openCar();
    renderLive(state());
    state().settings.selectionMode = 1;
    session().answerPick(PRO_TK_NO_ERROR, {Pick{{12}, true}, Pick{{13}, false}});
    updateLive(state());
    const std::vector<std::size_t> counts = trianglesPerComponent(storedScene(install, 2));
    EXPECT_EQ(counts[0], 0u);
    EXPECT_GT(counts[1], 0u) << "the picked bracket";
    EXPECT_EQ(counts[2], 0u) << "an unreadable pick selects nothing";
    EXPECT_EQ(session().callsOf("ProSelect").at(0).arguments, "\"prt_or_asm\", -1");

    // Picking the top assembly resends everything.
    session().answerPick(PRO_TK_NO_ERROR, {Pick{{}, true}});
    updateLive(state());
    const std::vector<std::size_t> all = trianglesPerComponent(storedScene(install, 3));
    EXPECT_GT(all[0], 0u);
    EXPECT_GT(all[2], 0u);
    EXPECT_GT(all[3], 0u);

    // In automatic mode no pick is asked and the last one is forgotten.
    state().settings.selectionMode = 0;
    session().touch(session().current());
    updateLive(state());
    EXPECT_EQ(session().callCount("ProSelect"), 2u);
    EXPECT_EQ(state().manualSelectionCount, 0);
    EXPECT_EQ(state().manualSelections, nullptr);
    EXPECT_EQ(trianglesPerComponent(storedScene(install, 4))[0], 0u);
}

TEST_F(LiveRoutes, UpdateOfARendererThatDoesNotShowTheModelSendsEverything) {
    TempInstallation install(installation());
    openCar();
    renderLive(state());  // stamps of a send that no renderer holds any more
    install.stopRenderers();
    ASSERT_GT(install.startRenderer(9), 0);
    updateLive(state());
    const renderer::Scene scene = storedScene(install, 1);
    EXPECT_TRUE(scene.adjustCamera());
    const std::vector<std::size_t> counts = trianglesPerComponent(scene);
    EXPECT_GT(counts[0], 0u);
    EXPECT_GT(counts[1], 0u);
    EXPECT_GT(counts[2], 0u);
}

TEST_F(LiveRoutes, AFileExportBetweenRenderAndUpdateDoesNotHideAnEdit) {
    TempInstallation install(installation());
    TwoLevelAssembly car = openCar();
    renderLive(state());
    session().touch(car.bracket);
    EXPECT_FALSE(exportScene().empty());
    updateLive(state());
    const std::vector<std::size_t> counts = trianglesPerComponent(storedScene(install, 2));
    EXPECT_GT(counts[0], 0u);
    EXPECT_GT(counts[1], 0u);
    EXPECT_EQ(counts[2], 0u);
}

TEST_F(LiveRoutes, AComponentShownAgainGetsItsGeometry) {
    TempInstallation install(installation());
    renderWithoutSpare();
    EXPECT_EQ(trianglesPerComponent(storedScene(install, 1))[4], 0u);
    session().answerSimprep(PRO_TK_NO_ERROR, -1);  // everything shown
    updateLive(state());
    EXPECT_GT(trianglesPerComponent(storedScene(install, 2))[4], 0u);
}

TEST_F(LiveRoutes, CancelledChoiceEndsUpdateWithTheStampsKept) {
    TempInstallation install(installation());
    renderWithoutSpare();
    const VersionStampMap kept = state().versionStamps;
    session().answerSimprep(PRO_TK_USER_ABORT);
    updateLive(state());
    EXPECT_EQ(state().versionStamps.size(), kept.size());
    EXPECT_FALSE(livelink_test::fileExists(install.scenePath(install.runningRenderers().at(0).process_id, 2)));
}

// The renderer stops taking the Update midway: the edit it never got is
// sent again by the next Update, to whichever renderer shows the model.
TEST_F(LiveRoutes, AnUpdateWhoseLinkBreaksLeavesTheEditForTheNextUpdate) {
    TempInstallation install(installation());
    ScopedEnv limit("VELLORA_LIVELINK_TIMEOUT_MS", kShortLimitMs);
    const pid_t stalling = install.startRenderer(9, {"--stall-in-scene", "2"});
    ASSERT_GT(stalling, 0);
    TwoLevelAssembly car = openCar();
    EXPECT_EQ(printedBy(renderLive), "");
    const VersionStampMap rendered = state().versionStamps;
    session().touch(car.wheel);
    EXPECT_EQ(printedBy(updateLive), "Failed");
    ASSERT_EQ(state().versionStamps.size(), rendered.size());
    EXPECT_TRUE(std::equal(rendered.begin(), rendered.end(), state().versionStamps.begin(),
                           [](const auto& a, const auto& b) { return a.second == b.second; }))
        << "the stamps of the send the renderer took";

    TempInstallation::killRenderer(stalling);
    ASSERT_GT(install.startRenderer(9, {"--modelset", "CAR"}), 0);
    EXPECT_EQ(printedBy(updateLive), "");
    const std::vector<std::size_t> counts = trianglesPerComponent(storedScene(install, 1));
    EXPECT_EQ(counts[0], 0u);
    EXPECT_GT(counts[2], 0u) << "the edited wheel, inside its axle";
}

// A renderer lost mid-scene, stopped or ended, fails Render and Update alike.
TEST_F(LiveRoutes, ALinkBrokenMidSceneIsReportedAsFailed) {
    const struct {
        const char* fault;
        void (*route)(PluginState&);
        const char* name;
    } cases[] = {
        {"--stall-in-scene", renderLive, "Render, renderer stalls"},
        {"--exit-in-scene", renderLive, "Render, renderer ends"},
        {"--stall-in-scene", updateLive, "Update, renderer stalls"},
        {"--exit-in-scene", updateLive, "Update, renderer ends"},
    };
    openCar();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempInstallation install(installation());
        ScopedEnv limit("VELLORA_LIVELINK_TIMEOUT_MS", kShortLimitMs);
        ASSERT_GT(install.startRenderer(9, {c.fault, "1"}), 0);
        EXPECT_EQ(printedBy(c.route), "Failed");
        EXPECT_TRUE(state().versionStamps.empty()) << "no stamp of a scene the renderer did not take";
    }
}

// A stopped renderer breaks the link once no byte has moved for the limit;
// the route then stops walking the model instead of running on into it. The
// model's scene is sized from what the sockets hold for a renderer that takes
// nothing (it differs by machine), so that the break comes early in the walk.
TEST_F(LiveRoutes, AStalledRendererEndsRenderEarly) {
    constexpr int kProbeComponents = 20;
    std::size_t bytesPerComponent = 0;
    {
        TempInstallation install(installation());
        ASSERT_GT(install.startRenderer(9), 0);
        const GeneratedAssembly probe = addGeneratedAssembly(L"PROBE", kProbeComponents, 10, 5, 2, kBigCells);
        session().setCurrent(probe.top);
        ASSERT_EQ(printedBy(renderLive), "");
        bytesPerComponent = storedSceneText(install, 1).size() / static_cast<std::size_t>(probe.occurrences);
    }
    const int components = route_test::componentsOutgrowingSockets(bytesPerComponent, kBigComponents);
    ASSERT_GT(components, 0);

    TempInstallation install(installation());
    ScopedEnv limit("VELLORA_LIVELINK_TIMEOUT_MS", kShortLimitMs);
    ASSERT_GT(install.startRenderer(9, {"--stall-in-scene", "1"}), 0);
    const GeneratedAssembly model = addGeneratedAssembly(L"BIG", components, 10, 5, 2, kBigCells);
    session().setCurrent(model.top);
    const std::size_t stampsBefore = session().callCount("ProMdlVerstampGet");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(printedBy(renderLive), "Failed");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    EXPECT_LT(session().callCount("ProMdlVerstampGet") - stampsBefore, static_cast<std::size_t>(model.occurrences) / 2)
        << "components sent after the link broke";
}

TEST_F(LiveRoutes, UpdateResendsAPartWhoseStampCannotBeRead) {
    TempInstallation install(installation());
    openCar();
    renderLive(state());
    session().failCall("ProMdlVerstampGet");  // the first bracket's
    updateLive(state());
    const std::vector<std::size_t> counts = trianglesPerComponent(storedScene(install, 2));
    EXPECT_GT(counts[0], 0u);
    EXPECT_EQ(counts[1], 0u);
}

// Render takes running renderers of the majors 9 and 10 only; beside one of
// another major it launches its own.
TEST_F(LiveRoutes, RenderReachesRenderersOfMajorsNineAndTen) {
    openCar();
    for (const int major : {8, 9, 10, 11}) {
        SCOPED_TRACE(major);
        TempInstallation install(installation());
        const pid_t running = install.startRenderer(major);
        ASSERT_GT(running, 0);
        EXPECT_EQ(printedBy(renderLive), "");
        const bool reached = livelink_test::fileExists(install.scenePath(running, 1));
        EXPECT_EQ(reached, major == 9 || major == 10);
        EXPECT_EQ(install.runningRenderers().size(), reached ? 1u : 2u);
    }
}

// Beside a renderer that shows another model, Update sends into it, while
// Render launches a renderer of its own and leaves the other model alone.
TEST_F(LiveRoutes, UpdateTakesARendererShowingAnotherModelRatherThanLaunching) {
    const struct {
        void (*route)(PluginState&);
        const char* name;
        bool takesTheRunningOne;
    } cases[] = {
        {updateLive, "Update", true},
        {renderLive, "Render", false},
    };
    openCar();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempInstallation install(installation());
        const pid_t running = install.startRenderer(9, {"--modelset", "OTHER"});
        ASSERT_GT(running, 0);
        EXPECT_EQ(printedBy(c.route), "");
        EXPECT_EQ(livelink_test::fileExists(install.scenePath(running, 1)), c.takesTheRunningOne);
        const auto renderers = install.runningRenderers();
        ASSERT_EQ(renderers.size(), c.takesTheRunningOne ? 1u : 2u);
        const std::int64_t sentTo = c.takesTheRunningOne ? running
                             : renderers[0].process_id == running ? renderers[1].process_id
                                                                  : renderers[0].process_id;
        const renderer::Scene scene = readBack(storedSceneText(install, sentTo, 1));
        EXPECT_EQ(modelGroup(scene).name, "CAR");
        EXPECT_TRUE(scene.adjustCamera()) << "a renderer that did not show the model";
    }
}

}  // namespace
