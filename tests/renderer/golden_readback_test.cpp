// Every scene file kept under tests/data reads back without error.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "platform/renderer/scene_model.h"

namespace {

// Files under the data folder, recursively, that the scene writer produced.
void sceneFiles(const std::string& folder, std::vector<std::string>& out) {
    // Errors come back through error_code rather than exceptions; the walk stops at the first one,
    // including one raised by is_directory.
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // A file qualifies if its name ends in ".vlb" or ".golden"; the length checks keep compare
        // inside the name, so a 6-character name skips the ".golden" test.
        if (!entry->is_directory(error) && name.size() > 4 &&
            (name.compare(name.size() - 4, 4, ".vlb") == 0 ||
             (name.size() > 7 && name.compare(name.size() - 7, 7, ".golden") == 0))) {
            out.push_back(entry->path().string());
        }
    }
}

// Joins a relative path onto the folder named by the VELLORA_TEST_DATA_DIR macro using '/'.
std::string dataFile(const std::string& relative) { return std::string(VELLORA_TEST_DATA_DIR) + "/" + relative; }

// Returning an AssertionResult makes a failure print the path and the reader's message instead of
// a bare false.
testing::AssertionResult readsBack(const std::string& path, renderer::Scene& scene) {
    renderer::ReadError error;
    if (renderer::readSceneFile(path, scene, error)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << path << ": " << error.message();
}

TEST(GoldenReadback, EveryWrittenSceneFileReadsBack) {
    std::vector<std::string> files;
    sceneFiles(VELLORA_TEST_DATA_DIR, files);
    // Requiring at least 20 files stops an empty or wrong data folder from passing with nothing
    // checked.
    ASSERT_GE(files.size(), 20u);
    for (const std::string& path : files) {
        renderer::Scene scene;
        // A fresh Scene for each file keeps anything read from one file out of the next.
        EXPECT_TRUE(readsBack(path, scene));
    }
}

// What the comparison below looks at of a group: names, placement,
// numbering, meshes and surfaces, materials, sections and parameters.
void expectSameGroup(const renderer::Group& a, const renderer::Group& b, const std::string& where) {
    // Every failure below carries the group path built up in where.
    SCOPED_TRACE(where);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.offset, b.offset);
    EXPECT_EQ(a.definition, b.definition);
    EXPECT_EQ(a.transform, b.transform);
    EXPECT_EQ(a.hasId, b.hasId);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.hasFlags, b.hasFlags);
    EXPECT_EQ(a.flags, b.flags);
    // Materials, sections, parameters and animations are compared only by count; objects and child
    // groups are compared one element at a time.
    EXPECT_EQ(a.materials.size(), b.materials.size());
    EXPECT_EQ(a.materialRefs, b.materialRefs);
    EXPECT_EQ(a.sections.size(), b.sections.size());
    EXPECT_EQ(a.parameters.size(), b.parameters.size());
    EXPECT_EQ(a.animations.size(), b.animations.size());
    // ASSERT keeps the indexed loop from running past the shorter list; it returns only from this
    // helper, so the caller continues.
    ASSERT_EQ(a.objects.size(), b.objects.size());
    for (size_t i = 0; i < a.objects.size(); ++i) {
        const renderer::Object& x = a.objects[i];
        const renderer::Object& y = b.objects[i];
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.offset, y.offset);
        EXPECT_EQ(x.mesh.vertices, y.mesh.vertices);
        EXPECT_EQ(x.mesh.normals, y.mesh.normals);
        EXPECT_EQ(x.mesh.uvs, y.mesh.uvs);
        EXPECT_EQ(x.mesh.triangles, y.mesh.triangles);
        EXPECT_EQ(x.nurbs.pw, y.nurbs.pw);
        EXPECT_EQ(x.nurbs.edgeUvw, y.nurbs.edgeUvw);
        EXPECT_EQ(x.materials.size(), y.materials.size());
        EXPECT_EQ(x.materialRefs, y.materialRefs);
        EXPECT_EQ(x.transform, y.transform);
    }
    ASSERT_EQ(a.groups.size(), b.groups.size());
    // Each recursion appends the child's name to where, so a failure reads, for example,
    // "path/assembly/part".
    for (size_t i = 0; i < a.groups.size(); ++i) expectSameGroup(a.groups[i], b.groups[i], where + "/" + a.groups[i].name);
}

// A file is read one statement at a time; the scene is the one its bytes
// give read all at once.
TEST(GoldenReadback, AFileReadsAsItsBytesRead) {
    std::vector<std::string> files;
    sceneFiles(VELLORA_TEST_DATA_DIR, files);
    for (const std::string& path : files) {
        renderer::Scene fromFile;
        // readSceneFile is the path that reads one statement at a time; the same bytes, read from
        // a single buffer below, must give an equal scene.
        ASSERT_TRUE(readsBack(path, fromFile));
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        renderer::Scene fromBytes;
        renderer::ReadError error;
        ASSERT_TRUE(renderer::readScene(bytes.data(), bytes.size(), fromBytes, error)) << path;
        EXPECT_EQ(fromFile.version, fromBytes.version) << path;
        EXPECT_EQ(fromFile.messages, fromBytes.messages) << path;
        EXPECT_EQ(fromFile.attributes, fromBytes.attributes) << path;
        EXPECT_EQ(fromFile.materials.size(), fromBytes.materials.size()) << path;
        EXPECT_EQ(fromFile.hasImportOptions, fromBytes.hasImportOptions) << path;
        ASSERT_EQ(fromFile.cameras.size(), fromBytes.cameras.size()) << path;
        for (size_t i = 0; i < fromFile.cameras.size(); ++i) {
            EXPECT_EQ(fromFile.cameras[i].name, fromBytes.cameras[i].name) << path;
            EXPECT_EQ(fromFile.cameras[i].modify, fromBytes.cameras[i].modify) << path;
            EXPECT_EQ(fromFile.cameras[i].transform, fromBytes.cameras[i].transform) << path;
        }
        // The root group is compared recursively, with the file path as its trace label.
        expectSameGroup(fromFile.root, fromBytes.root, path);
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
    // The file's second camera is the one named FRONT.
    const renderer::Camera& front = scene.cameras[1];
    EXPECT_EQ(front.name, "FRONT");
    EXPECT_EQ(front.projection, "orthographic");
    EXPECT_EQ(front.position, (std::array<double, 3>{{0, 0, 2000}}));
    EXPECT_EQ(front.direction, (std::array<double, 3>{{0, 0, -1}}));
    ASSERT_TRUE(front.hasTransform);
    EXPECT_EQ(front.transform[4], -0.5);
    EXPECT_EQ(front.transform[6], 0.75);
    const renderer::Parameter* environment = nullptr;
    // The loop runs to the end, so if the name appears more than once, the last match is kept.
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
    // EXPECT_FLOAT_EQ allows a few units in the last place, because meterScale is a float compared
    // against a decimal literal.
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

    // The same Scene is read into again; a single group afterwards shows that the second read
    // replaces the root's groups rather than adding to them.
    ASSERT_TRUE(readsBack(dataFile("sceneapi/scenes/wrapper_statements.vlb"), scene));
    ASSERT_EQ(scene.root.groups.size(), 1u);
    EXPECT_EQ(scene.root.groups[0].name, "model \xc3\xa9");
}

}  // namespace
