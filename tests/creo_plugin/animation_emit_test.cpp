// The animation block of a component: what reaches the scene interface, and
// the block of the 100-frame file as the scene-file writer writes it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "creo_plugin/Animation.h"
#include "creo_plugin/FraFile.h"
#include "creo_plugin/PluginState.h"
#include "frame_map_support.h"
#include "test_support.h"
#include "tests/sceneapi/scene_test_support.h"

namespace {

using testing_support::framesOf;
using testing_support::pathOf;

class AnimationEmit : public testing_support::PluginTest {
protected:
    static standin::toolkit::Session& session() { return standin::toolkit::session(); }
    PluginState& state() { return *getPluginState(); }

    void readHundredFrames() {
        std::FILE* file = std::fopen(testing_support::dataPath("frames_100.fra").string().c_str(), "r");
        ASSERT_NE(file, nullptr);
        parseFraFile(state(), file);
        std::fclose(file);
    }

    // The calls emitAnimation makes for one component.
    std::vector<std::string> recorded(const std::vector<int>& ids) {
        scene_test::RecordingFactory factory;
        nox::noxSceneapi_oo wrapper(&factory);
        factory.scene.calls.clear();
        state().sceneWrapper = &wrapper;
        emitAnimation(state(), pathOf(nullptr, ids), pathOf(nullptr, ids), "PIN");
        state().sceneWrapper = nullptr;
        return factory.scene.calls;
    }
};

TEST_F(AnimationEmit, AComponentWithoutFramesGetsNoBlock) {
    readHundredFrames();
    EXPECT_TRUE(recorded({5}).empty()) << "never moves";
    EXPECT_TRUE(recorded({6}).empty()) << "not in the file";
}

TEST_F(AnimationEmit, SendsOneMatrixAndOneTimestampPerFrame) {
    readHundredFrames();
    const std::vector<std::string> calls = recorded({5, 7, 12});
    ASSERT_EQ(calls.size(), 4u + 100u + 2u + 100u + 2u + 1u);
    EXPECT_EQ(calls[0], "begin_animation 'fbx_animation' 'PIN'");
    EXPECT_EQ(calls[1], "set_parameter 'start_time' 6 int 0");
    EXPECT_EQ(calls[2], "set_parameter 'duration' 3 float 4");
    EXPECT_EQ(calls[3], "set_parameter 'folder' 10 string 'Creo animation'");
    EXPECT_EQ(calls[4], "begin_array 'matrices'");
    EXPECT_EQ(calls[5], "add_array_element 9");
    EXPECT_EQ(calls[105], "end_array");
    EXPECT_EQ(calls[106], "begin_array 'timestamps'");
    EXPECT_EQ(calls[107], "add_array_element 6");
    EXPECT_EQ(calls[207], "end_array");
    EXPECT_EQ(calls[208], "end_animation");
}

standin::toolkit::Matrix translation(double x, double y, double z) {
    standin::toolkit::Matrix moved = standin::toolkit::identityMatrix();
    moved[3] = {x, y, z, 1};
    return moved;
}

// Keeps the matrices sent, beside the recorded calls.
struct MatrixCapture : scene_test::RecordingScene {
    std::vector<Matrix4> matrices;
    void add_array_element(int type, const void* value) override {
        RecordingScene::add_array_element(type, value);
        if (type != noxScene_value_type::MATRIX) return;
        Matrix4 sent;
        std::memcpy(&sent, value, sizeof sent);
        matrices.push_back(sent);
    }
};

struct CaptureFactory : nox::LightFactory {
    MatrixCapture scene;
    noxScene_api* create() override { return &scene; }
    void on_attach(nox::noxSceneapi_oo*) override {}
    void release() override {}
};

TEST_F(AnimationEmit, WithoutAPlacementTheFramesAreSentAsTheFileGivesThem) {
    readHundredFrames();
    session().failCall("ProAsmcomppathTrfGet");
    CaptureFactory factory;
    nox::noxSceneapi_oo wrapper(&factory);
    state().sceneWrapper = &wrapper;
    emitAnimation(state(), pathOf(nullptr, {5, 7}), pathOf(nullptr, {5, 7}), "ARM");
    state().sceneWrapper = nullptr;
    EXPECT_EQ(factory.scene.matrices, *framesOf(state(), {5, 7}));
}

// The file's arm turns about the z axis around its placement at frame 1,
// (120, 0, 0) in its parent; the pin below it rises; the base never moves.
TEST_F(AnimationEmit, HundredFrameBlocksThroughTheSceneFileWriter) {
    auto& s = session();
    ProMdl top = s.addAssembly(L"TOP");
    ProMdl base = s.addAssembly(L"BASE");
    ProMdl arm = s.addAssembly(L"ARM");
    ProMdl pin = s.addPart(L"PIN");
    s.addComponent(top, 5, base, translation(0, 0, 10));
    s.addComponent(base, 7, arm, translation(120, 0, 0));
    s.addComponent(arm, 12, pin);
    readHundredFrames();

    const std::string written = scene_test::writeScene([&](nox::noxSceneapi_oo& w) {
        w.get_api()->set_format_flags(0);
        state().sceneWrapper = &w;
        w.begin_group("TOP");
        emitAnimation(state(), pathOf(nullptr, {5}), pathOf(top, {5}), "BASE");
        emitAnimation(state(), pathOf(nullptr, {5, 7}), pathOf(base, {7}), "ARM");
        emitAnimation(state(), pathOf(nullptr, {5, 7, 12}), pathOf(arm, {12}), "PIN");
        w.end_group();
        state().sceneWrapper = nullptr;
    });
    testing_support::expectMatchesGolden(written, "animation_100_frames.vlb");
}

}  // namespace
