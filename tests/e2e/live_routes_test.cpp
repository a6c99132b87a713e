// Render and Update end to end: the routes through the real live library to
// renderer processes of a throw-away installation; each scene a renderer
// stored is read back to prove what was sent.

#include <gtest/gtest.h>

#include <string>

#include "route_test_support.h"
#include "tests/livelink/temp_installation.h"

namespace {

using namespace standin::toolkit;
using livelink_test::InstallationOptions;
using livelink_test::TempInstallation;
using route_test::groupNames;
using route_test::modelGroup;
using route_test::readBack;
using route_test::trianglesBelow;
using Names = std::vector<std::string>;

constexpr DWORD kSleepDivisor = 50;

InstallationOptions installation(bool withLibrary = true) {
    InstallationOptions options;
    options.version_major = 9;
    options.renderer_idle_ms = 4000;
    options.library_in_bin_folder = withLibrary;
    return options;
}

class LiveRoutes : public route_test::RouteTest {
protected:
    LiveRoutes() { standin::setSleepMode(standin::SleepMode::Scaled, kSleepDivisor); }
    ~LiveRoutes() override { standin::resetTime(); }

    // The n-th scene the only renderer running stored, read back.
    static renderer::Scene storedScene(const TempInstallation& install, int n) {
        const auto renderers = install.runningRenderers();
        EXPECT_EQ(renderers.size(), 1u);
        if (renderers.empty()) return renderer::Scene();
        const std::string path = install.scenePath(renderers[0].process_id, n);
        for (int i = 0; i < 400 && !livelink_test::fileExists(path); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return readBack(install.storedScene(renderers[0].process_id, n));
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
        std::vector<std::size_t> counts;
        for (const renderer::Group& group : modelGroup(scene).groups) counts.push_back(trianglesBelow(group));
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

}  // namespace
