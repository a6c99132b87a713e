/*
 * Walks an assembly's component features depth first with ProSolidFeatVisit, using
 * filterComponentFeature to pick components and visitComponent to send each one. A TraversalFrame
 * carries the parent's path, model, inverse placement, visibility, selection and the shared stamp
 * and simplified-representation maps down to every child. For each component the path is extended
 * by its feature id, visibility and the need to resend geometry are settled, and it is sent as a
 * group (sub-assembly) or a solid (part). A failed send returns an error from the visit, which
 * ends the walk.
 */
#include "creo_plugin/AssemblyTraversal.h"

#include "creo_plugin/Animation.h"
#include "creo_plugin/Cameras.h"
#include "creo_plugin/PluginState.h"
#include "creo_plugin/RigidTransform.h"
#include "creo_plugin/SolidExport.h"
#include "importers/sceneapi/noxScene_api.h"
#include "importers/sceneapi/noxSceneapi_oo.h"

namespace {

// Values compared against the mode given to exportModelTree, the ProMdlTypeGet result and
// simplified-representation action types.
constexpr int kAssemblyMode = 5;
constexpr int kAssemblyType = 1;
constexpr int kPartType = 2;
constexpr unsigned kAssemblyGroupFlags = 0x8000;
constexpr int kNoRepresentationAction = 2;
constexpr int kActionInvert = 1;
constexpr int kActionHide = 3;

// Recovers the TraversalFrame handed to ProSolidFeatVisit; each sub-assembly's visit passes its
// own child frame through the same pair.
ProError filterAction(ProFeature* feature, ProAppData data) {
    return filterComponentFeature(feature, static_cast<TraversalFrame*>(data));
}

ProError visitAction(ProFeature* feature, ProError status, ProAppData data) {
    return visitComponent(feature, status, static_cast<TraversalFrame*>(data));
}

// Ids only, level by level; the owner is not compared, matching ComponentPathLess.
bool samePathIds(const ComponentPath& a, const ComponentPath& b) {
    if (a.table_num != b.table_num) return false;
    for (int i = 0; i < a.table_num; ++i) {
        if (a.comp_id_table[i] != b.comp_id_table[i]) return false;
    }
    return true;
}

// Picks count only during an update in manual selection mode; a pick whose component path cannot
// be read is skipped.
bool isPicked(const PluginState& state, const ComponentPath& fullPath) {
    if (!state.isUpdateInProgress() || !state.isManualSelectionMode()) return false;
    ProSelection* picks = state.getSelections();
    if (picks == nullptr) return false;
    for (int i = 0; i < state.getSelectionCount(); ++i) {
        ComponentPath picked{};
        if (ProSelectionAsmcomppathGet(picks[i], &picked) == PRO_TK_NO_ERROR && samePathIds(picked, fullPath)) {
            return true;
        }
    }
    return false;
}

bool isVisible(const TraversalFrame& frame, const ComponentPath& fullPath) {
    // Without a simplified representation every component starts visible; otherwise it inherits
    // its parent's visibility.
    bool visible = frame.simprepDefaultAction == kNoRepresentationAction || frame.visible;
    const SimprepActionMap& actions = *frame.simprepActionsRef;
    auto found = actions.lower_bound(fullPath);
    if (isComponentPathFound(actions, found, fullPath)) {
        const int action = found->second.type;
        // Invert flips the inherited value, hide hides, and any other listed action shows: a
        // hidden parent with an invert action makes the child visible.
        visible = action == kActionInvert ? !visible : action != kActionHide;
    }
    return visible;
}

// Whether the renderer holds this model's geometry as it is now, by the stamp
// stored with the last send. The stamp is kept only for geometry that the
// renderer is given (or kept) now: a component sent without its meshes
// because it is hidden must get them once it shows again.
bool stampUnchanged(VersionStampMap& stamps, const ComponentPath& fullPath, ProMdl model, bool visible) {
    ProVerstamp current = nullptr;
    // A stamp that cannot be read counts as changed and leaves the map untouched, so the geometry
    // is sent.
    if (ProMdlVerstampGet(model, &current) != PRO_TK_NO_ERROR) return false;
    auto found = stamps.lower_bound(fullPath);
    const bool known = isComponentPathFound(stamps, found, fullPath);
    const bool unchanged = known && ProVerstampEqual(found->second, current) == 1;
    // Dropping the stamp of a hidden component makes its next visible pass find no stamp and
    // resend its meshes.
    if (!visible) {
        if (known) stamps.erase(found);
    } else if (known) {
        found->second = current;
    } else {
        stamps.emplace_hint(found, fullPath, current);
    }
    return unchanged;
}

// False when the group did not reach the scene: the link to the renderer
// broke, and nothing more of the model is sent.
bool exportSubAssembly(PluginState& state, nox::noxSceneapi_oo& wrapper, const TraversalFrame& frame,
                       ProMdl model, const ComponentPath& fullPath, const ComponentPath& localPath,
                       const std::string& name, const Matrix4& placement, const Matrix4& intoTop, bool visible,
                       bool selected, bool exportGeometry) {
    // A group that cannot be opened ends this component before anything of it is sent.
    if (!beginGroupOrEnd(wrapper, name)) return false;
    if (noxScene_api* api = wrapper.get_api()) api->set_flags(kAssemblyGroupFlags);
    TraversalFrame child;
    ProAsmcomppathInit(fullPath.owner, fullPath.comp_id_table, fullPath.table_num, &child.path);
    child.model = model;
    child.versionStampMapRef = frame.versionStampMapRef;
    child.visible = visible;
    child.selected = selected;
    child.simprepDefaultAction = frame.simprepDefaultAction;
    // The child inherits the parent's stamp map and representation actions by pointer, so every
    // level updates the same maps.
    child.simprepActionsRef = frame.simprepActionsRef;
    // A placement that cannot be inverted leaves the identity: the children
    // are then placed by their transforms into the top model.
    invertRigidTransform(intoTop, child.transform);
    // Children are visited inside the open group, so they become its members.
    ProSolidFeatVisit(model, visitAction, filterAction, &child);
    emitAnimation(state, fullPath, localPath, name.c_str());
    if (noxScene_api* api = wrapper.get_api()) api->transform(&placement[0][0]);
    wrapper.end_group();
    // The assembly's own surfaces are sent after its group closes, placed like the group.
    return exportSolid(state, model, fullPath, localPath, name, placement, exportGeometry);
}

}  // namespace

// Only the root's placement, path, model and stamp map are set here; the cameras go first, before
// any geometry.
void exportModelTree(PluginState& state, ProMdl model, int mode, TraversalFrame& root, std::string modelName) {
    exportCameras(state, model);
    root.model = model;
    root.transform = identityMatrix4();
    root.versionStampMapRef = &state.versionStamps;
    ProAsmcomppathInit(model, nullptr, 0, &root.path);
    if (mode == kAssemblyMode) ProSolidFeatVisit(model, visitAction, filterAction, &root);
    if (mode == kAssemblyMode || mode == 1 || mode == 2) {
        // The top model takes its own path as both full and local path, with no placement.
        exportSolid(state, model, root.path, root.path, modelName, identityMatrix4(), true);
    }
}

ProError visitComponent(ProFeature* feature, ProError, TraversalFrame* frame) {
    PluginState& state = *getPluginState();
    nox::noxSceneapi_oo* wrapper = state.getSceneWrapper();
    // Without a scene wrapper nothing is sent, but the walk goes on.
    if (wrapper == nullptr) return PRO_TK_NO_ERROR;

    ProMdl model = nullptr;
    ProAsmcompMdlGet(feature, &model);
    ProName wideName = {};
    char name[PRO_NAME_SIZE] = {};
    // A name that cannot be read leaves the component named by an empty string.
    if (ProMdlNameGet(model, wideName) == PRO_TK_NO_ERROR) {
        wideName[PRO_NAME_SIZE - 1] = L'\0';
        tkWideToChar(wideName, name);
    }

    // One level deeper than a path holds cannot be named: nothing is sent.
    if (frame->path.table_num < 0 || frame->path.table_num >= PRO_MAX_ASSEM_LEVEL) return PRO_TK_NO_ERROR;
    // The new path is the parent's ids plus this feature's: a parent path of ids 3 and 7 with
    // feature id 12 gives 3, 7, 12 and a count of 3.
    int ids[PRO_MAX_ASSEM_LEVEL] = {};
    for (int i = 0; i < frame->path.table_num; ++i) ids[i] = frame->path.comp_id_table[i];
    ids[frame->path.table_num] = feature->id;
    ComponentPath fullPath{};
    if (ProAsmcomppathInit(frame->path.owner, ids, frame->path.table_num + 1, &fullPath) != PRO_TK_NO_ERROR) {
        return PRO_TK_NO_ERROR;
    }
    ComponentPath localPath{};
    // The local path names the component from its immediate parent only, one level deep.
    ProAsmcomppathInit(frame->model, &feature->id, 1, &localPath);

    const Matrix4 intoTop = componentPathTransform(fullPath);
    // Joining the component's transform into the top model with the parent frame's inverse
    // transform places it within the parent's group; at the root that inverse is the identity.
    const Matrix4 placement = multiplyTransforms(intoTop, frame->transform);

    const bool visible = isVisible(*frame, fullPath);
    const bool unchanged = stampUnchanged(*frame->versionStampMapRef, fullPath, model, visible);
    const bool selected = frame->selected || isPicked(state, fullPath);
    // Hidden components never get meshes; during an update a visible one is skipped only when its
    // stamp is unchanged and it is not selected, while a full export sends every visible one.
    const bool exportGeometry = visible && !(state.isUpdateInProgress() && unchanged && !selected);

    ProMdlType type = 0;
    // A component whose model type cannot be read is skipped, and the walk continues.
    if (ProMdlTypeGet(model, &type) != PRO_TK_NO_ERROR) return PRO_TK_NO_ERROR;
    const std::string componentName(name);
    bool reached = true;
    // Any type other than assembly or part sends nothing and leaves reached true.
    if (type == kAssemblyType) {
        reached = exportSubAssembly(state, *wrapper, *frame, model, fullPath, localPath, componentName, placement,
                                    intoTop, visible, selected, exportGeometry);
    } else if (type == kPartType) {
        reached = exportSolid(state, model, fullPath, localPath, componentName, placement, exportGeometry);
    }
    // A scene that no longer reaches the renderer ends the walk.
    return reached ? PRO_TK_NO_ERROR : PRO_TK_GENERAL_ERROR;
}
