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
#include "platform/windows/scratch_stream.h"
#include "test_support.h"
#include "tests/sceneapi/scene_test_support.h"

namespace {

using testing_support::framesOf;
using testing_support::pathOf;

// Fixture over the plugin state and the toolkit session. Each test points state().sceneWrapper at
// a wrapper that lives only in its own scope. It sets the pointer back to null once emitAnimation
// returns, so nothing later reaches a destroyed wrapper.
class AnimationEmit : public testing_support::PluginTest {
protected:
    static standin::toolkit::Session& session() { return standin::toolkit::session(); }
    PluginState& state() { return *getPluginState(); }

    // ASSERT_NE returns from this helper only. A missing file skips the parse, and the calling
    // test carries on with the failure recorded.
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
        // Cleared after the wrapper is built, so whatever its construction recorded is dropped and
        // only the calls of emitAnimation are returned.
        factory.scene.calls.clear();
        state().sceneWrapper = &wrapper;
        // Both paths start from a null model here. In the scene-file test the first is the whole
        // path from the top, as the frame file keys it, and the second is the path inside the
        // parent model.
        emitAnimation(state(), pathOf(nullptr, ids), pathOf(nullptr, ids), "PIN");
        state().sceneWrapper = nullptr;
        return factory.scene.calls;
    }
};

// An empty list means not even begin_animation or end_animation is sent.
TEST_F(AnimationEmit, AComponentWithoutFramesGetsNoBlock) {
    readHundredFrames();
    EXPECT_TRUE(recorded({5}).empty()) << "never moves";
    EXPECT_TRUE(recorded({6}).empty()) << "not in the file";
}

// Keeps the matrices and the integers sent, beside the recorded calls.
struct MatrixCapture : scene_test::RecordingScene {
    std::vector<Matrix4> matrices;
    std::vector<int> integers;
    // The call is forwarded first so the recorded call list stays complete. An INT is copied out.
    // A MATRIX is copied byte for byte into a Matrix4, since the pointer carries no type.
    void add_array_element(int type, const void* value) override {
        RecordingScene::add_array_element(type, value);
        if (type == noxScene_value_type::INT) integers.push_back(*static_cast<const int*>(value));
        if (type != noxScene_value_type::MATRIX) return;
        Matrix4 sent;
        std::memcpy(&sent, value, sizeof sent);
        matrices.push_back(sent);
    }
};

// create hands out the scene held inside the factory, so the scene lives as long as the factory.
// on_attach and release do nothing, which leaves the scene for the test to read after the emit.
struct CaptureFactory : nox::LightFactory {
    MatrixCapture scene;
    noxScene_api* create() override { return &scene; }
    void on_attach(nox::noxSceneapi_oo*) override {}
    void release() override {}
};

// Reads a frame file given as text.
void parseText(PluginState& state, const std::string& text) {
    // ASSERT_NE returns from this helper only: a null stream ends it before any write or parse.
    std::FILE* file = standin::scratchStream();
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    parseFraFile(state, file);
    std::fclose(file);
}

// "matrices" carries the component's own records, "timestamps" the file's
// frame count: in a file where one component has fewer records than
// frames, the two differ.
TEST_F(AnimationEmit, SendsTheComponentsMatricesAndOneTimestampPerFrameOfTheFile) {
    const std::string still = " 1 0 0 0 1 0 0 0 1 0 0 0\n";
    const std::string moved = " 1 0 0 0 1 0 0 0 1 5 0 0\n";
    // Two parts over three frames. Component 4 has a record in every frame, component 5 only in
    // frames 1 and 2. Both move 5 along x in frame 2.
    parseText(state(), "parts: 2\nframes: 3\nMaFrame 1\nPart: 1 (4)" + still + "Part: 1 (5)" + still +
                           "MaFrame 2\nPart: 1 (4)" + moved + "Part: 1 (5)" + moved + "MaFrame 3\nPart: 1 (4)" + still);
    ASSERT_EQ(state().frameCount, 3);
    struct Case {
        std::vector<int> ids;
        std::size_t matrices;
    };
    for (const Case& c : {Case{{4}, 3}, Case{{5}, 2}}) {
        SCOPED_TRACE(c.ids[0]);
        CaptureFactory factory;
        nox::noxSceneapi_oo wrapper(&factory);
        factory.scene.calls.clear();
        state().sceneWrapper = &wrapper;
        emitAnimation(state(), pathOf(nullptr, c.ids), pathOf(nullptr, c.ids), "PIN");
        state().sceneWrapper = nullptr;
        const std::vector<std::string>& calls = factory.scene.calls;
        // begin_animation, three set_parameter calls and begin_array 'matrices' make 5. Then come
        // one add per matrix, then end_array and begin_array 'timestamps' (2), one per frame (3),
        // then end_array and end_animation (2). That gives 15 calls for component 4 and 14 for
        // component 5.
        ASSERT_EQ(calls.size(), 5u + c.matrices + 2u + 3u + 2u);
        EXPECT_EQ(calls[4], "begin_array 'matrices'");
        EXPECT_EQ(calls[5 + c.matrices], "end_array");
        EXPECT_EQ(calls[6 + c.matrices], "begin_array 'timestamps'");
        EXPECT_EQ(calls[10 + c.matrices], "end_array");
        EXPECT_EQ(calls[11 + c.matrices], "end_animation");
        EXPECT_EQ(factory.scene.matrices.size(), c.matrices);
        // Both components get 0, 40 and 80: one timestamp per frame of the file, whatever their
        // own record count. The matrices send no INT, so the list holds the timestamps alone.
        EXPECT_EQ(factory.scene.integers, (std::vector<int>{0, 40, 80}));
    }
}

TEST_F(AnimationEmit, HundredFramesGiveADurationOfFourSecondsAndTimestampsEveryFortyMilliseconds) {
    readHundredFrames();
    CaptureFactory factory;
    nox::noxSceneapi_oo wrapper(&factory);
    factory.scene.calls.clear();
    state().sceneWrapper = &wrapper;
    emitAnimation(state(), pathOf(nullptr, {5, 7, 12}), pathOf(nullptr, {5, 7, 12}), "PIN");
    state().sceneWrapper = nullptr;
    const std::vector<std::string>& calls = factory.scene.calls;
    // begin_animation and three parameters (4), then 100 matrices inside their begin_array and
    // end_array (102), then 100 timestamps inside theirs (102), then end_animation: 209 calls.
    // begin_array 'timestamps' thus sits at 4 + 1 + 100 + 1 = 106.
    ASSERT_EQ(calls.size(), 4u + 100u + 2u + 100u + 2u + 1u);
    EXPECT_EQ(calls[0], "begin_animation 'fbx_animation' 'PIN'");
    EXPECT_EQ(calls[1], "set_parameter 'start_time' 6 int 0");
    EXPECT_EQ(calls[2], "set_parameter 'duration' 3 float 4");
    EXPECT_EQ(calls[3], "set_parameter 'folder' 10 string 'Creo animation'");
    EXPECT_EQ(calls[106], "begin_array 'timestamps'");
    EXPECT_EQ(calls[208], "end_animation");
    std::vector<int> every40;
    // 100 timestamps, the last at (100 - 1) × 40 = 3960; 100 frames of 40 milliseconds give the
    // duration of 4.
    for (int ms = 0; ms <= 3960; ms += 40) every40.push_back(ms);
    EXPECT_EQ(factory.scene.integers, every40);
    EXPECT_EQ(factory.scene.matrices.size(), 100u);
}

// The identity with row 3 set to (x, y, z, 1), the row that holds the move in these matrices.
standin::toolkit::Matrix translation(double x, double y, double z) {
    standin::toolkit::Matrix moved = standin::toolkit::identityMatrix();
    moved[3] = {x, y, z, 1};
    return moved;
}

TEST_F(AnimationEmit, WithoutAPlacementTheFramesAreSentAsTheFileGivesThem) {
    readHundredFrames();
    session().failCall("ProAsmcomppathTrfGet");
    CaptureFactory factory;
    nox::noxSceneapi_oo wrapper(&factory);
    state().sceneWrapper = &wrapper;
    emitAnimation(state(), pathOf(nullptr, {5, 7}), pathOf(nullptr, {5, 7}), "ARM");
    state().sceneWrapper = nullptr;
    // With the placement call failing, the matrices must equal the file's frames for {5, 7}
    // exactly, with nothing composed into them.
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
    // Placements in each parent: BASE at z = 10 under TOP, ARM at x = 120 under BASE, and PIN
    // under ARM with no placement given.
    s.addComponent(top, 5, base, translation(0, 0, 10));
    s.addComponent(base, 7, arm, translation(120, 0, 0));
    s.addComponent(arm, 12, pin);
    readHundredFrames();

    const std::string written = scene_test::writeScene([&](nox::noxSceneapi_oo& w) {
        w.get_api()->set_format_flags(0);
        state().sceneWrapper = &w;
        w.begin_group("TOP");
        // Each call pairs the component's full path from the top with its path inside its own
        // parent model.
        emitAnimation(state(), pathOf(nullptr, {5}), pathOf(top, {5}), "BASE");
        emitAnimation(state(), pathOf(nullptr, {5, 7}), pathOf(base, {7}), "ARM");
        emitAnimation(state(), pathOf(nullptr, {5, 7, 12}), pathOf(arm, {12}), "PIN");
        w.end_group();
        state().sceneWrapper = nullptr;
    });
    testing_support::expectMatchesGolden(written, "animation_100_frames.vlb");
}

}  // namespace
