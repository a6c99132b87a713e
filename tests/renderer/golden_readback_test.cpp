// Every scene file kept under tests/data reads back without error.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/renderer/scene_model.h"

namespace {

// Files under the data folder, recursively, that the scene writer produced.
void sceneFiles(const std::string& folder, std::vector<std::string>& out) {
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!entry->is_directory(error) && name.size() > 4 &&
            (name.compare(name.size() - 4, 4, ".vlb") == 0 ||
             (name.size() > 7 && name.compare(name.size() - 7, 7, ".golden") == 0))) {
            out.push_back(entry->path().string());
        }
    }
}

std::string dataFile(const std::string& relative) { return std::string(VELLORA_TEST_DATA_DIR) + "/" + relative; }

testing::AssertionResult readsBack(const std::string& path, renderer::Scene& scene) {
    renderer::ReadError error;
    if (renderer::readSceneFile(path, scene, error)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << path << ": " << error.message();
}

TEST(GoldenReadback, EveryWrittenSceneFileReadsBack) {
    std::vector<std::string> files;
    sceneFiles(VELLORA_TEST_DATA_DIR, files);
    ASSERT_GE(files.size(), 20u);
    for (const std::string& path : files) {
        renderer::Scene scene;
        EXPECT_TRUE(readsBack(path, scene));
    }
}

TEST(GoldenReadback, SceneWithCamerasKeepsTheirValues) {
    renderer::Scene scene;
    ASSERT_TRUE(readsBack(dataFile("sceneapi/scenes/camera_orthographic.vlb"), scene));
    EXPECT_EQ(scene.version, 9);
    ASSERT_EQ(scene.messages.size(), 1u);
    EXPECT_EQ(scene.messages[0], "Vellora SceneApi oo 10.2.25  (built Mon Nov 11 11:29:17 2019)");
    ASSERT_EQ(scene.root.groups.size(), 1u);
    EXPECT_EQ(scene.root.groups[0].name, "bracket");
    ASSERT_EQ(scene.cameras.size(), 2u);
    const renderer::Camera& front = scene.cameras[1];
    EXPECT_EQ(front.name, "FRONT");
    EXPECT_EQ(front.projection, "orthographic");
    EXPECT_EQ(front.position, (std::array<double, 3>{{0, 0, 2000}}));
    EXPECT_EQ(front.direction, (std::array<double, 3>{{0, 0, -1}}));
    ASSERT_TRUE(front.hasTransform);
    EXPECT_EQ(front.transform[4], -0.5);
    EXPECT_EQ(front.transform[6], 0.75);
    const renderer::Parameter* environment = nullptr;
    for (const renderer::Parameter& p : front.parameters) {
        if (p.name == "reflection map") environment = &p;
    }
    ASSERT_NE(environment, nullptr);
    ASSERT_EQ(environment->shader.size(), 1u);
    EXPECT_EQ(environment->shader[0].type, "nox_envmap");
    ASSERT_NE(environment->shader[0].find("texture"), nullptr);
    EXPECT_EQ(environment->shader[0].find("texture")->text(), "startup.hdr");
    EXPECT_EQ(environment->shader[0].find("radius")->numbers(), std::vector<double>{25});
}

TEST(GoldenReadback, ImportOptionsGiveUnitsAndUpAxis) {
    renderer::Scene scene;
    ASSERT_TRUE(readsBack(dataFile("sceneapi/scenes/import_export.vlb"), scene));
    ASSERT_TRUE(scene.hasImportOptions);
    EXPECT_FLOAT_EQ(scene.meterScale(), 39.3701f);
    EXPECT_EQ(scene.upAxis(), 2);
    EXPECT_TRUE(scene.adjustCamera());
    EXPECT_EQ(scene.importOptions.parameters.size(), 11u);
}

TEST(GoldenReadback, BinaryMeshAndHexNames) {
    renderer::Scene scene;
    ASSERT_TRUE(readsBack(dataFile("sceneapi/writer/binary_mesh.golden"), scene));
    ASSERT_EQ(scene.root.groups.size(), 1u);
    const renderer::Group& part = scene.root.groups[0];
    EXPECT_EQ(part.flags, 33793u);
    ASSERT_EQ(part.objects.size(), 1u);
    EXPECT_EQ(part.objects[0].geometryKind, "triangles");
    EXPECT_EQ(part.objects[0].mesh.vertices.size(), 6u);
    EXPECT_EQ(part.objects[0].mesh.triangles.size(), 3u);

    ASSERT_TRUE(readsBack(dataFile("sceneapi/scenes/wrapper_statements.vlb"), scene));
    ASSERT_EQ(scene.root.groups.size(), 1u);
    EXPECT_EQ(scene.root.groups[0].name, "model \xc3\xa9");
}

}  // namespace
