#include <cstdio>
#include <memory>
#include <optional>

#include "creo_plugin/ExportRoutes.h"
#include "creo_plugin/PluginState.h"
#include "creo_plugin/RouteStart.h"
#include "creo_plugin/StampsSetAside.h"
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

// What became of a live send.
enum class LiveOutcome { NoLink, Delivered, Broken };

// Sends the model over the factory's link and ends the link, which has the
// renderer confirm what it took. The stamps advance only when it took the
// whole scene: after a broken link the next Update sends again what changed.
LiveOutcome sendLive(PluginState& state, nox::RepeatLinkFactory& factory, RouteStart& start, RouteKind kind) {
    std::optional<StampsSetAside> stamps;
    {
        auto wrapper = std::make_unique<nox::noxSceneapi_oo>(&factory);
        SceneWrapperSlot slot(state, wrapper.get());
        if (kind == RouteKind::Update && !factory.model_set_found()) state.versionStamps.clear();
        if (wrapper->get_api() == nullptr) return LiveOutcome::NoLink;
        stamps.emplace(state.versionStamps, StampsSetAside::Start::AsTheyAre);
        nox::DefaultRTModule module;
        setImportOptions(module, state, kind, factory.model_set_found());
        sendModel(state, *wrapper, module, start, kind);
    }
    factory.release();
    if (!factory.scene_delivered()) return LiveOutcome::Broken;
    stamps->keepNewStamps();
    return LiveOutcome::Delivered;
}

void reportFailed() {
    std::fputs("Failed", stdout);
    std::fflush(stdout);
}

}  // namespace

void renderLive(PluginState& state) {
    RouteStart start;
    if (!startRoute(state, RouteKind::Render, start)) return;
    state.versionStamps.clear();
    nox::RepeatLinkFactory factory;
    factory.set_model_set_name("");
    factory.set_accept_any_instance(false);
    factory.set_version_range(kMinRendererMajor, kMaxRendererMajor);
    if (sendLive(state, factory, start, RouteKind::Render) != LiveOutcome::Delivered) reportFailed();
}

void updateLive(PluginState& state) {
    UpdateInProgress running(state);
    RouteStart start;
    if (!startRoute(state, RouteKind::Update, start)) return;
    nox::RepeatLinkFactory factory;
    factory.set_model_set_name(start.modelName);
    factory.set_accept_any_instance(true);
    factory.set_version_range(kMinRendererMajor, kMaxRendererMajor);
    // No renderer reached ends Update silently; one lost mid-scene is told.
    if (sendLive(state, factory, start, RouteKind::Update) == LiveOutcome::Broken) reportFailed();
}
