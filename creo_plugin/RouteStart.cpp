/*
 * Prepares and opens the export routes. startRoute runs first: it handles the animation prompt and
 * export path, reads the current model's name, mode and unit scale, and makes Update's manual
 * pick. In assembly mode it also offers the simplified representation. setImportOptions and
 * sendModel then set up the renderer module and send the model in one root group. A
 * SceneWrapperSlot lends the route's wrapper to the plug-in state while it lives, so emitters can
 * reach the scene interface.
 */
#include "creo_plugin/RouteStart.h"

#include "creo_plugin/AnimationDialog.h"
#include "creo_plugin/AnsiText.h"
#include "creo_plugin/AssemblyTraversal.h"
#include "creo_plugin/ExportRoutes.h"
#include "creo_plugin/PluginState.h"
#include "importers/sceneapi/LightModule.h"
#include "importers/sceneapi/noxScene_api.h"
#include "importers/sceneapi/noxSceneapi_oo.h"

namespace {

// The mode value under which the manual pick and the simplified representation apply.
constexpr int kAssemblyMode = 5;
constexpr int kAnsiNameBytes = 260;
constexpr int kWriterFormatFlags = 2;
constexpr unsigned kLiveRootFlags = 0x8000;

// Update's pick of parts and assemblies; picking the top model selects all.
void pickComponents(PluginState& state, RouteStart& start) {
    // Cleared first, so an earlier pick never carries into a route that makes none.
    state.manualSelections = nullptr;
    state.manualSelectionCount = 0;
    if (!state.isManualSelectionMode() || start.mode != kAssemblyMode) return;
    ProSelection* picks = nullptr;
    int count = 0;
    ProSelect("prt_or_asm", -1, nullptr, nullptr, nullptr, nullptr, &picks, &count);
    // A cancelled or empty pick leaves the selection cleared.
    if (picks == nullptr || count <= 0) return;
    state.manualSelections = picks;
    state.manualSelectionCount = count;
    for (int i = 0; i < count; ++i) {
        ComponentPath path{};
        // A component path with an empty table is the top model itself, so picking it marks the
        // root selected.
        if (ProSelectionAsmcomppathGet(picks[i], &path) == PRO_TK_NO_ERROR && path.table_num == 0) {
            start.root.selected = true;
        }
    }
}

}  // namespace

bool startRoute(PluginState& state, RouteKind kind, RouteStart& start) {
    if (kind == RouteKind::Render) state.animationFrames.clear();
    // The prompt comes before the model is read; cancelling it ends the route.
    if (state.settings.promptForMechanism && !showAnimationDialog(state)) return false;
    if (kind == RouteKind::Export && state.settings.exportPath.empty()) return false;
    if (kind == RouteKind::Update) state.updateInProgress = true;
    if (ProMdlCurrentGet(&start.model) != PRO_TK_NO_ERROR) return false;
    // Frame keys hold component ids only: frames read for another model
    // would move whichever of this one's components bear those ids.
    if (start.model != state.animationModel) state.animationFrames.clear();

    ProName wideName = {};
    if (ProMdlNameGet(start.model, wideName) != PRO_TK_NO_ERROR) wideName[0] = L'\0';
    // Forced termination, so the conversion stops inside the buffer even when the name fills it.
    wideName[PRO_NAME_SIZE - 1] = L'\0';
    ProMode mode = 0;
    ProModeCurrentGet(&mode);
    start.mode = mode;
    char ansiName[kAnsiNameBytes] = {};
    wideToAnsi(wideName, ansiName, kAnsiNameBytes);
    start.modelName = ansiName;

    // Stored in the state because setImportOptions sends it as the meter scale.
    state.unitScale = computeUnitScale(start.model);
    if (kind == RouteKind::Update) pickComponents(state, start);
    // Only assembly mode offers the simplified representation, and a cancelled choice ends the
    // route.
    if (start.mode == kAssemblyMode && !chooseSimplifiedRep(start.model, start.root)) return false;
    return true;
}

void setImportOptions(nox::DefaultRTModule& module, const PluginState& state, RouteKind kind, bool modelSetFound) {
    // A file export, or a renderer not yet showing the model, gets environment and camera fitted;
    // a live route on a shown model keeps them.
    const bool fileOrNew = kind == RouteKind::Export || !modelSetFound;
    module.set_import_mode(true);
    module.set_import_merge_groups(false);
    module.set_import_merge_objects(false);
    module.set_import_adjust_environment(fileOrNew);
    module.set_import_adjust_camera(fileOrNew);
    module.set_import_keep_original(true);
    module.set_import_up_vector(state.settings.upAxis);
    module.set_meter_scale(state.unitScale);
    // Update never sets snap-to-ground; the other routes snap only when fileOrNew holds.
    if (kind != RouteKind::Update) module.set_import_snap_to_ground(fileOrNew);
    module.set_ext(false);
}

void sendModel(PluginState& state, nox::noxSceneapi_oo& wrapper, nox::DefaultRTModule& module, RouteStart& start,
               RouteKind kind) {
    wrapper.visit(&module);
    noxScene_api* api = wrapper.get_api();
    // Only file export sets format flags; live routes instead set flags right after the root group
    // opens.
    if (kind == RouteKind::Export) api->set_format_flags(kWriterFormatFlags);
    wrapper.begin_group(start.modelName);
    if (kind != RouteKind::Export) api->set_flags(kLiveRootFlags);
    exportModelTree(state, start.model, start.mode, start.root, start.modelName);
    wrapper.end_group();
}

SceneWrapperSlot::SceneWrapperSlot(PluginState& state, nox::noxSceneapi_oo* wrapper) : state_(state) {
    // Until the destructor clears it, sceneApi hands out this wrapper's interface; afterwards it
    // returns null.
    state_.sceneWrapper = wrapper;
}

SceneWrapperSlot::~SceneWrapperSlot() { state_.sceneWrapper = nullptr; }
