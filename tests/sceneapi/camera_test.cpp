/*
 * Tests how a camera node reaches the scene interface. Each camera is visited through a wrapper on
 * a factory, either a recording factory that logs the interface calls as strings or a real writer
 * whose output is compared with golden files or searched. The shared call list `kEnvironmentCalls`
 * is the environment shader that each visit builds before it sends the reflection map, so the
 * full-sequence tests splice it into their expected lists.
 */
#include "scene_test_support.h"

#include "LightCamera.h"
#include "LightFactory.h"
#include "noxSceneapi_oo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using scene_test::RecordingFactory;

// A view turned a quarter about z, translation removed, as the camera
// export makes it.
Matrix4 quarterTurn() {
    // Rows 0 to 2 are the turned axes and row 3 is the zero translation; the transform line prints
    // the rows in order, so this matrix gives "0 1 0 0 -1 0 0 0 0 0 1 0 0 0 0 1".
    Matrix4 m = {};
    m[0] = {0, 1, 0, 0};
    m[1] = {-1, 0, 0, 0};
    m[2] = {0, 0, 1, 0};
    m[3] = {0, 0, 0, 1};
    return m;
}

// The values the camera export gives every camera.
void setExportValues(nox::LightCamera& camera, const Matrix4& transform) {
    camera.set_position(0, 0, 2000);
    camera.set_direction(0, 0, -1);
    camera.set_up(0, 1, 0);
    camera.set_fov(55);
    // Passes the address of the first element, so the camera reads all sixteen values row after
    // row from one pointer.
    camera.set_transform(&transform[0][0]);
    camera.set_projection(1);
}

std::vector<std::string> recordVisit(nox::LightCamera& camera, RecordingFactory& factory) {
    // Calls made while the wrapper is built are dropped by the clear below, so the list holds only
    // what the visit sent.
    nox::noxSceneapi_oo wrapper(&factory);
    factory.scene.calls.clear();
    wrapper.visit(&camera);
    return factory.scene.calls;
}

// Uses a fresh recording factory whose defaults hand out a block, so the reflection map is sent.
std::vector<std::string> recordVisit(nox::LightCamera& camera) {
    RecordingFactory factory;
    return recordVisit(camera, factory);
}

const std::vector<std::string> kEnvironmentCalls = {
    "begin_shader null 'nox_envmap'",
    "set_parameter 'texture' 10 string 'startup.hdr'",
    "set_parameter 'format' 6 int 3",
    "set_parameter 'radius' 3 float 25",
    "current_block",
    "end_shader",
};

// Gives "" for a missing block or missing data, so a failed capture shows as a text mismatch
// rather than a crash.
std::string blockText(const noxScene_block* block) {
    return block != nullptr && block->data != nullptr ? std::string(block->data, block->size) : "";
}

TEST(CameraNode, PerspectiveCameraReachesTheSceneFile) {
    scene_test::expectGolden(scene_test::writeScene([](nox::noxSceneapi_oo& w) {
                                 // Sets format flag 2, as the export case below does.
                                 w.get_api()->set_format_flags(2);
                                 nox::LightCamera camera("Perspective");
                                 w.visit(&camera);
                             }),
                             "camera_perspective.vlb");
}

// As an export sends them: inside the model's group, indentation on, one
// camera for the current view and one for a saved view.
TEST(CameraNode, OrthographicCamerasWithTransformsReachTheSceneFile) {
    scene_test::expectGolden(scene_test::writeScene([](nox::noxSceneapi_oo& w) {
                                 w.get_api()->set_format_flags(2);
                                 w.begin_group("bracket");
                                 nox::LightCamera current("Current Creo camera");
                                 setExportValues(current, quarterTurn());
                                 w.visit(&current);
                                 Matrix4 tilted = quarterTurn();
                                 // Changes only row 1, so the saved view's transform differs from
                                 // the current one's while the other values stay the same.
                                 tilted[1] = {-0.5, 0, 0.75, 0};
                                 nox::LightCamera front("FRONT");
                                 setExportValues(front, tilted);
                                 w.visit(&front);
                                 w.end_group();
                             }),
                             "camera_orthographic.vlb");
}

TEST(CameraNode, DefaultsInOrderWithTheirValueCodes) {
    nox::LightCamera camera("c");
    std::vector<std::string> expected = {"begin_camera 'c'", "set_parameter 'projection' 10 string 'perspective'",
                                         "set_parameter 'fov' 3 float 60"};
    expected.insert(expected.end(), kEnvironmentCalls.begin(), kEnvironmentCalls.end());
    // With no transform set, nothing comes between "up" and "end_camera"; 3 leading calls, 6
    // environment calls and 5 closing calls make 14.
    expected.insert(expected.end(), {"set_parameter 'reflection map' 65536 block",
                                     "set_parameter 'position' 5 double3 0 0 0",
                                     "set_parameter 'direction' 5 double3 0 0 -1",
                                     "set_parameter 'up' 5 double3 0 1 0", "end_camera"});
    EXPECT_THAT(recordVisit(camera), ElementsAreArray(expected));
}

// Only projection 1 is orthographic: it sends the window and no field of view.
TEST(CameraNode, ProjectionChoosesWindowOrFieldOfView) {
    const struct {
        int projection;
        std::vector<std::string> sent;
    } cases[] = {
        {0, {"set_parameter 'projection' 10 string 'perspective'", "set_parameter 'fov' 3 float 55"}},
        {1, {"set_parameter 'projection' 10 string 'orthographic'", "set_parameter 'window' 15 float4_b 0 0 0 0"}},
        {2, {"set_parameter 'projection' 10 string 'perspective'", "set_parameter 'fov' 3 float 55"}},
        {-1, {"set_parameter 'projection' 10 string 'perspective'", "set_parameter 'fov' 3 float 55"}},
        {INT_MIN, {"set_parameter 'projection' 10 string 'perspective'", "set_parameter 'fov' 3 float 55"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.projection);
        nox::LightCamera camera("c");
        camera.set_fov(55);
        camera.set_projection(c.projection);
        const auto calls = recordVisit(camera);
        // Checked before slicing, because `begin() + 3` on a shorter list would be undefined.
        ASSERT_GE(calls.size(), 3u);
        // Element 0 is begin_camera, so elements 1 and 2 are the projection and then either the
        // field of view or the window.
        EXPECT_THAT(std::vector<std::string>(calls.begin() + 1, calls.begin() + 3), ElementsAreArray(c.sent));
    }
}

TEST(CameraNode, ValuesAreSentAsGivenAndTheTransformLast) {
    nox::LightCamera camera("view");
    Matrix4 m = quarterTurn();
    m[3] = {7, 8, 9, 1};
    // The floats are widened to double, so 0.1f prints as 0.10000000149011612 and 1e30f prints as
    // 1.0000000150474662e+30.
    camera.set_position(0.1f, -2.5f, 1e30f);
    camera.set_direction(1, 2, 3);  // not normalised
    camera.set_up(0, 0, 0);
    camera.set_transform(&m[0][0]);
    // The null pointer keeps the earlier matrix, which still shows with translation 7 8 9 in the
    // transform line.
    camera.set_transform(nullptr);  // ignored
    const auto calls = recordVisit(camera);
    // 14 calls for a camera without a transform, plus one transform line.
    ASSERT_EQ(calls.size(), 15u);
    EXPECT_THAT(std::vector<std::string>(calls.end() - 5, calls.end()),
                ElementsAre("set_parameter 'position' 5 double3 0.10000000149011612 -2.5 1.0000000150474662e+30",
                            "set_parameter 'direction' 5 double3 1 2 3", "set_parameter 'up' 5 double3 0 0 0",
                            "transform 0 1 0 0 -1 0 0 0 0 0 1 0 7 8 9 1", "end_camera"));
}

TEST(CameraNode, EnvironmentIsAnAnonymousShaderCapturedPerVisit) {
    scene_test::TempDir dir;
    nox::LightFileFactory factory(dir.file("scene.vlb"));
    nox::noxSceneapi_oo wrapper(&factory);
    nox::LightCamera camera("c");
    noxScene_block* first = camera.build_environment(&wrapper);
    noxScene_block* second = camera.build_environment(&wrapper);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each call captures a new block of the same text, so one visit's block is not reused by the
    // next.
    EXPECT_NE(first, second);
    const std::string text = "\"nox_envmap\" {\n\"texture\" \"startup.hdr\",\n\"format\" 3,\n\"radius\" 25,\n}";
    EXPECT_EQ(blockText(first), text);
    EXPECT_EQ(blockText(second), text);
    EXPECT_EQ(first->binary, 0);

    RecordingFactory recording;
    nox::noxSceneapi_oo recorded(&recording);
    recording.scene.calls.clear();
    // The recording factory returns its own `block_to_hand_out`, so the pointer shows that the
    // captured block is passed through unchanged.
    EXPECT_EQ(camera.build_environment(&recorded), &recording.scene.block_to_hand_out);
    EXPECT_THAT(recording.scene.calls, ElementsAreArray(kEnvironmentCalls));
}

// An interface that captures no block gets no reference to one: in a
// camera section the writer would put the name out without any value, and a
// reader would take the next statement's name for the reflection map.
TEST(CameraNode, NoCapturedBlockMeansNoReflectionMap) {
    RecordingFactory factory;
    factory.scene.hand_out_block = false;
    nox::LightCamera camera("c");
    // `hand_out_block` is false, so the capture yields no block.
    const auto calls = recordVisit(camera, factory);
    for (const auto& call : calls) EXPECT_EQ(call.find("reflection map"), std::string::npos) << call;
    EXPECT_EQ(calls.back(), "end_camera");

    const std::string written = scene_test::writeScene([](nox::noxSceneapi_oo& w) {
        noxScene_block* none = nullptr;
        const double origin[3] = {0, 0, 0};
        w.get_api()->begin_camera("c");
        // Sends a null block on purpose to show the raw writer output: the name, a space and the
        // line end with no value.
        w.get_api()->set_parameter("reflection map", noxScene_value_type::BLOCK, &none);
        w.set_double3_param("position", origin);
        w.get_api()->end_camera();
    });
    EXPECT_NE(written.find("reflection map \nposition 0 0 0\n"), std::string::npos) << written;
}

TEST(CameraNode, NodeOperationsAndAWrapperWithoutInterface) {
    nox::LightCamera camera("c");
    // The node operations are called only to show that they return without effect on a default
    // camera.
    camera.hook_1();
    EXPECT_FALSE(camera.query_flag_2());
    // Built with false, so the wrapper has no interface; visits and captures must then send
    // nothing and return null.
    RecordingFactory factory(false);
    nox::noxSceneapi_oo wrapper(&factory);
    wrapper.visit(&camera);
    camera.visit(nullptr);
    EXPECT_EQ(camera.build_environment(&wrapper), nullptr);
    EXPECT_TRUE(factory.scene.calls.empty());
}

// Names that the scene file cannot carry quoted leave in hex form; names
// longer than the writer's buffers are cut, never overrun.
TEST(CameraNode, NamesOfAnyFormLeaveADefinedSection) {
    // 3 MiB, far longer than the writer's buffers.
    const std::string huge(3 * 1024 * 1024, 'v');
    const scene_test::NameCase cases[] = {
        {"Current Creo camera", "\ncamera \"Current Creo camera\" {\n"},
        {"say \"hi\"", "\ncamera xX7361792022686922 {\n"},
        {"Vorderansicht \xE4", "\ncamera xX566f72646572616e736963687420e4 {\n"},
        {"", "\ncamera \"\" {\n"},
        {huge, "\ncamera " + scene_test::hexName(huge) + " {\n"},
    };
    for (const auto& c : cases) {
        // Only the first 20 characters, made printable, so the huge name does not flood the
        // failure output.
        SCOPED_TRACE(scene_test::printable(c.name.substr(0, 20)));
        nox::LightCamera camera(c.name);
        const std::string scene = scene_test::writeScene([&](nox::noxSceneapi_oo& w) { w.visit(&camera); });
        EXPECT_NE(scene.find(c.expected), std::string::npos);
        // No transform is set, so every section ends with the up vector and the closing brace; an
        // overrun name would break this ending.
        const std::string tail = "up 0 1 0\n}\n";
        EXPECT_EQ(scene.substr(scene.size() - tail.size()), tail);
    }
}

}  // namespace
