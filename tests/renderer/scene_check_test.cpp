// The renderer's check of a stored scene, in the child process it runs in:
// what the child reports reaches the renderer unchanged, good or bad.

#include <gtest/gtest.h>

#include <string>

#include "platform/renderer/scene_check.h"
#include "platform/renderer/scene_model.h"
#include "tests/fixtures/scratch.h"

namespace {

using testing_support::ScratchDir;

std::string dataFile(const std::string& relative) { return std::string(VELLORA_TEST_DATA_DIR) + "/" + relative; }

// The reader's own words for a scene, read in this process.
std::string readError(const std::string& path) {
    renderer::Scene scene;
    renderer::ReadError error;
    return renderer::readSceneFile(path, scene, error) ? std::string() : error.message();
}

TEST(SceneCheck, AWrittenSceneReadsBackAndGetsItsPicture) {
    ScratchDir scratch;
    const std::string picture = scratch.at("scene.png");
    const renderer::SceneCheck check =
        renderer::checkStoredScene(dataFile("sceneapi/scenes/camera_orthographic.vlb"), picture);
    EXPECT_TRUE(check.readsBack);
    EXPECT_EQ(check.problem, "");
    EXPECT_EQ(testing_support::readFile(picture).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST(SceneCheck, AMalformedSceneReportsTheReadersError) {
    ScratchDir scratch;
    const std::string scene = scratch.file("bad.txt", "group \"a\" {\n flags 1\n");
    const renderer::SceneCheck check = renderer::checkStoredScene(scene, scratch.at("bad.png"));
    EXPECT_FALSE(check.readsBack);
    ASSERT_NE(readError(scene), "");
    EXPECT_EQ(check.problem, readError(scene));
    EXPECT_FALSE(testing_support::pathExists(scratch.at("bad.png")));
}

TEST(SceneCheck, AMissingSceneDoesNotReadBack) {
    ScratchDir scratch;
    const renderer::SceneCheck check = renderer::checkStoredScene(scratch.at("gone.txt"), scratch.at("gone.png"));
    EXPECT_FALSE(check.readsBack);
    EXPECT_EQ(check.problem, readError(scratch.at("gone.txt")));
}

TEST(SceneCheck, APictureThatCannotBeWrittenLeavesTheSceneReadingBack) {
    ScratchDir scratch;
    const renderer::SceneCheck check = renderer::checkStoredScene(
        dataFile("sceneapi/scenes/camera_orthographic.vlb"), scratch.at("no such folder/scene.png"));
    EXPECT_TRUE(check.readsBack);
    EXPECT_NE(check.problem.find("cannot write"), std::string::npos) << check.problem;
}

TEST(SceneCheck, AChildWithoutReportMeansTheReaderEndedEarly) {
    const renderer::SceneCheck check = renderer::checkFromReport("");
    EXPECT_FALSE(check.readsBack);
    EXPECT_EQ(check.problem, "the scene reader ended without a report");
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // The check starts its own program again to do the work: here this one.
    if (renderer::isSceneCheckCommand(argc, argv)) return renderer::reportSceneCheck(argv);
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
