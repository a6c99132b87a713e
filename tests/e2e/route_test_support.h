#pragma once
// Shared by the route tests: the fixture's model open in the session, the
// plug-in state, the scene file an Export writes read back by the
// renderer's own reader, and checks that every route ends with nothing held.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "creo_plugin/ExportRoutes.h"
#include "creo_plugin/PluginState.h"
#include "platform/renderer/scene_model.h"
#include "platform/toolkit/assembly_fixtures.h"
#include "platform/toolkit/scripted_user.h"
#include "platform/toolkit/session.h"
#include "platform/toolkit/solid_fixtures.h"
#include "test_support.h"

namespace route_test {

using standin::toolkit::session;

class RouteTest : public testing_support::PluginTest {
protected:
    RouteTest() {
        session().setTextFolder(testing_support::resourcePath("").string());
        state().settings.includeNURBS = false;
    }
    ~RouteTest() override {
        EXPECT_EQ(session().liveAllocationCount(), 0u) << "everything the routes were handed is given back";
        EXPECT_TRUE(session().misuses().empty()) << session().misuses().front();
        EXPECT_TRUE(session().user().problems().empty()) << session().user().problems().front();
        EXPECT_EQ(state().sceneWrapper, nullptr);
        EXPECT_FALSE(state().updateInProgress);
    }

    static PluginState& state() { return *getPluginState(); }

    std::string scenePath() const { return (folder_.path() / "scene.vlb").string(); }

    // The two-level fixture, open as the current model.
    standin::toolkit::TwoLevelAssembly openCar() {
        standin::toolkit::TwoLevelAssembly car = standin::toolkit::addTwoLevelAssembly();
        session().setCurrent(car.car);
        return car;
    }

    // Export into scene.vlb of the working folder; its bytes, empty when no
    // file was written.
    std::string exportScene() {
        std::remove(scenePath().c_str());
        state().setExportPath(testing_support::widen(scenePath()));
        exportToSceneFile(state());
        return testing_support::readBytes(scenePath());
    }

    // A frame file, the fixture's by default, chosen in the animation prompt.
    void promptForFrames(const std::string& text = standin::toolkit::twoLevelFrameFile()) {
        const std::string path = (folder_.path() / "two_level.fra").string();
        testing_support::writeBytes(path, text);
        state().settings.promptForMechanism = true;
        state().setFraPath(testing_support::widen(path));
        session().user().press("Vellora_Animation", "Vellora_Animation_Export");
    }
};

inline renderer::Scene readBack(const std::string& bytes) {
    renderer::Scene scene;
    renderer::ReadError error;
    EXPECT_TRUE(renderer::readScene(bytes.data(), bytes.size(), scene, error)) << error.message();
    return scene;
}

// The groups of `group`, by name, in order.
inline std::vector<std::string> groupNames(const renderer::Group& group) {
    std::vector<std::string> names;
    for (const renderer::Group& child : group.groups) names.push_back(child.name);
    return names;
}

// Triangles of every mesh object in the group and below it.
inline std::size_t trianglesBelow(const renderer::Group& group) {
    std::size_t count = 0;
    for (const renderer::Object& object : group.objects) count += object.mesh.triangles.size() / 3;
    for (const renderer::Group& child : group.groups) count += trianglesBelow(child);
    return count;
}

// Animations in the group and below it.
inline std::size_t animationsBelow(const renderer::Group& group) {
    std::size_t count = group.animations.size();
    for (const renderer::Group& child : group.groups) count += animationsBelow(child);
    return count;
}

// The model's root group: the only top-level group of an export.
inline const renderer::Group& modelGroup(const renderer::Scene& scene) {
    static const renderer::Group none;
    return scene.root.groups.empty() ? none : scene.root.groups.front();
}

}  // namespace route_test
