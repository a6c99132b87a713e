// The start every export route shares: which animation frames a route
// without the prompt goes on with, and the groups of the model it sends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creo_plugin/PluginState.h"
#include "creo_plugin/RouteStart.h"
#include "frame_map_support.h"
#include "importers/sceneapi/LightModule.h"
#include "test_support.h"
#include "tests/sceneapi/scene_test_support.h"

namespace {

class RouteStartFrames : public testing_support::PluginTest {
protected:
    static standin::toolkit::Session& session() { return standin::toolkit::session(); }
    PluginState& state() { return *getPluginState(); }
};

// Frame keys hold component ids only, so frames go on only with the model
// they were read for; Render always starts without them.
TEST_F(RouteStartFrames, WithoutThePromptFramesStayWithTheirModelOnly) {
    struct Case {
        const char* what;
        RouteKind kind;
        bool sameModel;
        bool kept;
    };
    const Case cases[] = {
        {"Export, same model", RouteKind::Export, true, true},
        {"Update, same model", RouteKind::Update, true, true},
        {"Render, same model", RouteKind::Render, true, false},
        {"Export, another model", RouteKind::Export, false, false},
        {"Update, another model", RouteKind::Update, false, false},
    };
    ProMdl bracket = session().addPart(L"BRACKET", L"mm");
    ProMdl plate = session().addPart(L"PLATE", L"mm");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state().settings.promptForMechanism = false;
        state().setExportPath(L"scene.vlb");
        state().animationFrames.clear();
        state().animationFrames[testing_support::pathOf(nullptr, {4})] = {identityMatrix4(), identityMatrix4()};
        state().animationModel = bracket;
        session().setCurrent(c.sameModel ? bracket : plate);
        RouteStart start;
        EXPECT_TRUE(startRoute(state(), c.kind, start));
        state().updateInProgress = false;
        EXPECT_EQ(state().animationFrames.size(), c.kept ? 1u : 0u);
    }
}

class RouteStartSend : public testing_support::PluginTest {
protected:
    static standin::toolkit::Session& session() { return standin::toolkit::session(); }
    PluginState& state() { return *getPluginState(); }

    // The names of the groups an Export of the current model begins, in order.
    std::vector<std::string> sentGroups() {
        state().settings.promptForMechanism = false;
        state().setExportPath(L"scene.vlb");
        RouteStart start;
        EXPECT_TRUE(startRoute(state(), RouteKind::Export, start));
        scene_test::RecordingFactory factory;
        nox::noxSceneapi_oo wrapper(&factory);
        {
            SceneWrapperSlot slot(state(), &wrapper);
            nox::DefaultRTModule module;
            sendModel(state(), wrapper, module, start, RouteKind::Export);
        }
        const std::string head = "begin_group '";
        std::vector<std::string> names;
        for (const std::string& call : factory.scene.calls) {
            if (call.rfind(head, 0) == 0) names.push_back(call.substr(head.size(), call.rfind('\'') - head.size()));
        }
        return names;
    }
};

using Names = std::vector<std::string>;

// Model names hold up to 31 characters; the root group keeps them all (the
// part's own group inside it bears the same name).
TEST_F(RouteStartSend, TheRootGroupKeepsAllThirtyOneCharactersOfTheTopModelsName) {
    session().setCurrent(session().addPart(std::wstring(PRO_NAME_SIZE - 1, L'T'), L"mm"));
    const std::string longest(PRO_NAME_SIZE - 1, 'T');
    EXPECT_EQ(sentGroups(), (Names{longest, longest}));
}

// A component whose model is neither an assembly nor a part has nothing to
// send, and the components after it are still sent.
TEST_F(RouteStartSend, AComponentOfAnotherModelTypeSendsNothingAndTheWalkGoesOn) {
    ProMdl top = session().addAssembly(L"TOP", L"mm");
    session().addComponent(top, 11, session().addModel(L"LAYOUT", 3, L"mm"));
    session().addComponent(top, 12, session().addPart(L"PLATE", L"mm"));
    session().setCurrent(top);
    EXPECT_EQ(sentGroups(), (Names{"TOP", "PLATE", "TOP"}));
}

}  // namespace
