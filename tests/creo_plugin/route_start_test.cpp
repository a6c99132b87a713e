// The start every export route shares: which animation frames a route
// without the prompt goes on with.

#include <gtest/gtest.h>

#include "creo_plugin/PluginState.h"
#include "creo_plugin/RouteStart.h"
#include "frame_map_support.h"
#include "test_support.h"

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

}  // namespace
