// An Update right after a Render reaches the renderer rendered into while
// that renderer still checks the scene it stored (a check made slow by
// --check-delay-ms, as an 82 MB scene makes it), and sends only the edit;
// so does the Update after one that a stopped renderer broke, once the
// renderer runs again.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "live_route_support.h"
#include "tests/livelink/renderer_conversation.h"
#include "tests/livelink/temp_installation.h"

namespace {

using namespace standin::toolkit;
using livelink_test::ScopedEnv;
using livelink_test::TempInstallation;
using route_test::modelGroup;
using route_test::readBack;

// A check that outlasts the test.
constexpr char kEndlessCheckMs[] = "60000";

class UpdateAfterRender : public route_test::LiveRouteTest {
protected:
    // Triangles sent for each group of the model in the renderer's n-th scene.
    static std::vector<std::size_t> trianglesPerGroup(const TempInstallation& install, pid_t renderer, int scene) {
        return route_test::trianglesPerGroup(readBack(install.storedScene(renderer, scene)));
    }
};

TEST_F(UpdateAfterRender, ReachesTheRendererStillCheckingTheRenderedScene) {
    TempInstallation install;
    const pid_t rendered = install.startRenderer(9, {"--check-delay-ms", kEndlessCheckMs});
    ASSERT_GT(rendered, 0);
    TwoLevelAssembly car = openCar();
    EXPECT_EQ(printedBy(renderLive), "");
    session().touch(car.wheel);
    EXPECT_EQ(printedBy(updateLive), "");

    EXPECT_EQ(install.runningRenderers().size(), 1u) << "Update launched a renderer of its own";
    const renderer::Scene update = readBack(install.storedScene(rendered, 2));
    EXPECT_FALSE(update.adjustCamera()) << "sent as to a renderer that does not show the model";
    const std::vector<std::size_t> counts = trianglesPerGroup(install, rendered, 2);
    ASSERT_EQ(counts.size(), 6u);
    EXPECT_EQ(counts[0], 0u) << "the brackets did not change";
    EXPECT_EQ(counts[1], 0u);
    EXPECT_GT(counts[2], 0u) << "the edited wheel, inside its axle";
}

// Whether a scene of that number is in the folder, under whichever name it
// is being written.
bool sceneBegun(const std::string& folder, int n) {
    std::error_code failed;
    const std::string marker = "_scene_" + std::to_string(n) + ".";
    for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
        if (entry.path().filename().string().find(marker) != std::string::npos) return true;
    }
    return false;
}

// The renderer is stopped (as by SIGSTOP) once the Update's scene has begun,
// and resumed after the Update failed; it reads the rest of that scene and
// checks it while the next Update asks for it.
TEST_F(UpdateAfterRender, ARendererStoppedMidUpdateAndResumedTakesTheNextUpdate) {
    // A scene larger than the sockets hold, so that the stopped renderer
    // stops the Update midway.
    const GeneratedAssembly probe = addGeneratedAssembly(L"PROBE", 20, 10, 5, 2, 24);
    session().setCurrent(probe.top);
    const std::size_t bytesPerComponent = exportScene().size() / static_cast<std::size_t>(probe.occurrences);
    const int components = route_test::componentsOutgrowingSockets(bytesPerComponent, 40);
    ASSERT_GT(components, 0);
    const GeneratedAssembly model = addGeneratedAssembly(L"BIG", components, 10, 5, 2, 24);
    session().setCurrent(model.top);

    TempInstallation install;
    ScopedEnv limit("VELLORA_LIVELINK_TIMEOUT_MS", route_test::kShortLimitMs);
    const pid_t rendered = install.startRenderer(9, {"--check-delay-ms", "3000"});
    ASSERT_GT(rendered, 0);
    const int port = install.firstPort();
    EXPECT_EQ(printedBy(renderLive), "");
    livelink_test::sceneOnceChecked(port);

    for (ProMdl part : model.parts) session().touch(part);
    std::atomic<bool> stoppedMidScene{false};
    std::thread stopper([&] {
        bool begun = false;
        for (int i = 0; i < 20000 && !(begun = sceneBegun(install.sceneFolder(), 2)); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        livelink_test::pauseProcess(rendered);
        stoppedMidScene = begun;
    });
    const std::string printed = printedBy(updateLive);
    stopper.join();
    livelink_test::resumeProcess(rendered);
    ASSERT_TRUE(stoppedMidScene) << "the Update's scene never began";
    EXPECT_EQ(printed, "Failed");

    EXPECT_EQ(printedBy(updateLive), "");
    EXPECT_EQ(install.runningRenderers().size(), 1u) << "Update launched a renderer of its own";
    const std::vector<std::size_t> counts = trianglesPerGroup(install, rendered, 3);
    ASSERT_FALSE(counts.empty()) << "the renderer stored no third scene";
    EXPECT_GT(*std::max_element(counts.begin(), counts.end()), 0u) << "the edits sent again";
}

}  // namespace
