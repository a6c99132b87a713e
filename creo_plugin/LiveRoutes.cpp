#include <cstdio>
#include <memory>

#include "creo_plugin/ExportRoutes.h"
#include "creo_plugin/PluginState.h"
#include "creo_plugin/RouteStart.h"
#include "importers/sceneapi/LightModule.h"
#include "importers/sceneapi/RepeatLinkFactory.h"
#include "importers/sceneapi/noxSceneapi_oo.h"

namespace {

constexpr int kMinRendererMajor = 9;
constexpr int kMaxRendererMajor = 10;

// Update runs from its start to every way out.
class UpdateInProgress {
public:
    explicit UpdateInProgress(PluginState& state) : state_(state) {}
    ~UpdateInProgress() { state_.updateInProgress = false; }
    UpdateInProgress(const UpdateInProgress&) = delete;
    UpdateInProgress& operator=(const UpdateInProgress&) = delete;

private:
    PluginState& state_;
};

}  // namespace

void renderLive(PluginState& state) {
    RouteStart start;
    if (!startRoute(state, RouteKind::Render, start)) return;
    state.versionStamps.clear();
    nox::RepeatLinkFactory factory;
    factory.set_model_set_name("");
    factory.set_accept_any_instance(false);
    factory.set_version_range(kMinRendererMajor, kMaxRendererMajor);
    auto wrapper = std::make_unique<nox::noxSceneapi_oo>(&factory);
    SceneWrapperSlot slot(state, wrapper.get());
    if (wrapper->get_api() == nullptr) {
        std::fputs("Failed", stdout);
        std::fflush(stdout);
        return;
    }
    nox::DefaultRTModule module;
    setImportOptions(module, state, RouteKind::Render, factory.model_set_found());
    sendModel(state, *wrapper, module, start, RouteKind::Render);
}

void updateLive(PluginState& state) {
    UpdateInProgress running(state);
    RouteStart start;
    if (!startRoute(state, RouteKind::Update, start)) return;
    nox::RepeatLinkFactory factory;
    factory.set_model_set_name(start.modelName);
    factory.set_accept_any_instance(true);
    factory.set_version_range(kMinRendererMajor, kMaxRendererMajor);
    auto wrapper = std::make_unique<nox::noxSceneapi_oo>(&factory);
    SceneWrapperSlot slot(state, wrapper.get());
    if (!factory.model_set_found()) state.versionStamps.clear();
    if (wrapper->get_api() == nullptr) return;
    nox::DefaultRTModule module;
    setImportOptions(module, state, RouteKind::Update, factory.model_set_found());
    sendModel(state, *wrapper, module, start, RouteKind::Update);
}
