// The animation block of a component: what reaches the scene interface, and
// the block of the 100-frame file as the scene-file writer writes it.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "creo_plugin/Animation.h"
#include "creo_plugin/FraFile.h"
#include "creo_plugin/PluginState.h"
#include "test_support.h"
#include "tests/sceneapi/scene_test_support.h"

namespace {

ComponentPath pathOf(ProMdl owner, const std::vector<int>& ids) {
    ComponentPath path = {};
    ProAsmcomppathInit(owner, ids.data(), static_cast<int>(ids.size()), &path);
    return path;
}

class AnimationEmit : public testing_support::PluginTest {
protected:
    PluginState& state() { return *getPluginState(); }

    void readHundredFrames() {
        std::FILE* file = std::fopen(testing_support::dataPath("frames_100.fra").c_str(), "r");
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

}  // namespace
