/*
 * Sends one solid occurrence to the scene. exportSolid opens the solid's group and lets
 * exportBodies send one group per body holding that body's surfaces. It then gathers the remaining
 * loose and quilt surfaces into a single mesh job and collects every facet of the facet sets.
 * Finally it adds the animation and transform and closes the group. All visits share one
 * SolidVisitData. Body surfaces must be gathered first, because their ids in bodySurfaceIds are
 * what keep the loose job from sending them again.
 */
#include "creo_plugin/SolidExport.h"

#include <cstdio>

#include "creo_plugin/Animation.h"
#include "creo_plugin/PluginState.h"
#include "importers/sceneapi/noxScene_api.h"
#include "importers/sceneapi/noxSceneapi_oo.h"

namespace {

constexpr unsigned kBodyGroupFlags = 0x401;
constexpr unsigned kSolidGroupFlags = 0x8401;
constexpr unsigned kSolidWithoutGeometryFlags = 0x1;
constexpr int kFeatureNeverSent = 1070;

// What one exportSolid hands to each of its visits.
struct SolidVisitData {
    std::vector<ProSurface> surfaces;  // the current mesh job
    std::vector<ProFacet> facets;      // every facet of every facet set
    std::set<int> jobSurfaceIds;       // ids of `surfaces`
    // These ids are never cleared during one exportSolid, so they cover all bodies when the loose
    // surfaces are visited.
    std::set<int> bodySurfaceIds;      // ids every body took so far
    ProSolid model = nullptr;
};

ProError collectBodySurface(ProSurface surface, ProError, ProAppData data) {
    auto& visit = *static_cast<SolidVisitData*>(data);
    // The surface joins the job even when its id cannot be read; only ids that are read enter the
    // two sets.
    visit.surfaces.push_back(surface);
    int id = 0;
    if (ProSurfaceIdGet(surface, &id) == PRO_TK_NO_ERROR) {
        visit.jobSurfaceIds.insert(id);
        visit.bodySurfaceIds.insert(id);
    }
    return PRO_TK_NO_ERROR;
}

// A surface joins the loose job once: not when a body sent it, nor when the
// solid's visit and a quilt deliver it both. Without its id it cannot be
// told apart from one sent already, so it is left out.
ProError collectSurface(ProSurface surface, ProError, ProAppData data) {
    auto& visit = *static_cast<SolidVisitData*>(data);
    int id = 0;
    if (ProSurfaceIdGet(surface, &id) != PRO_TK_NO_ERROR) return PRO_TK_NO_ERROR;
    // A failed insert means the same surface was already collected for this job, for example once
    // by the solid's visit and again through a quilt.
    if (visit.bodySurfaceIds.count(id) != 0 || !visit.jobSurfaceIds.insert(id).second) return PRO_TK_NO_ERROR;
    visit.surfaces.push_back(surface);
    return PRO_TK_NO_ERROR;
}

// The feature of a surface or quilt item with the queries the filters share.
// A query that fails leaves the value that lets the item through; without
// the item's feature it is skipped.
struct ItemFacts {
    ProFeature feature{};
    int status = 0;
    int type = 0;
    ProBoolean inactive = PRO_B_FALSE;
};

// `read` is what gave the item.
bool readItemFacts(ProError read, ProGeomitem& item, ItemFacts& facts) {
    // A false return makes both filters skip the item.
    if (read != PRO_TK_NO_ERROR || ProGeomitemFeatureGet(&item, &facts.feature) != PRO_TK_NO_ERROR) return false;
    ProFeatureStatusGet(&facts.feature, &facts.status);
    ProFeatureTypeGet(&facts.feature, &facts.type);
    ProGeomitemIsInactive(&item, &facts.inactive);
    return true;
}

bool sendable(const ItemFacts& facts) {
    // An item passes only with status 0, not inactive, and a feature type other than
    // kFeatureNeverSent.
    return facts.status == 0 && !facts.inactive && facts.type != kFeatureNeverSent;
}

ProError filterSurface(ProSurface surface, ProAppData data) {
    const ProSolid model = static_cast<SolidVisitData*>(data)->model;
    ProGeomitem item;
    ItemFacts facts;
    const bool read = readItemFacts(ProSurfaceToGeomitem(model, surface, &item), item, facts);
    // PRO_TK_CONTINUE keeps the surface from collectSurface; PRO_TK_NO_ERROR hands it on.
    return read && sendable(facts) ? PRO_TK_NO_ERROR : PRO_TK_CONTINUE;
}

// 0 keeps the item off the scene; a status that cannot be read, or an item
// whose layer item cannot be made, says nothing.
bool shownOnLayers(ProLayerType type, int id, ProSolid model) {
    ProLayerItem layerItem;
    ProLayerItemStatus status = 1;
    if (ProLayerItemInit(type, id, model, &layerItem) != PRO_TK_NO_ERROR) return true;
    ProLayeritemStatusGet(&layerItem, nullptr, &status);
    return status != 0;
}

ProError filterQuilt(ProQuilt quilt, ProAppData data) {
    const ProSolid model = static_cast<SolidVisitData*>(data)->model;
    ProGeomitem item;
    ItemFacts facts;
    if (!readItemFacts(ProQuiltToGeomitem(model, quilt, &item), item, facts)) return PRO_TK_CONTINUE;
    ProBoolean quiltHidden = PRO_B_FALSE;
    ProBoolean featureHidden = PRO_B_FALSE;
    ProBoolean backup = PRO_B_FALSE;
    int quiltId = 0;
    ProModelitemIsHidden(&item, &quiltHidden);
    ProModelitemIsHidden(&facts.feature, &featureHidden);
    ProQuiltIsBackupgeometry(quilt, &backup);
    const bool idRead = ProQuiltIdGet(quilt, &quiltId) == PRO_TK_NO_ERROR;
    // The quilt's own layer status is checked only when its id was read. The feature's layer
    // status at the next step is always checked.
    if (idRead && !shownOnLayers(PRO_LAYER_QUILT, quiltId, model)) return PRO_TK_CONTINUE;
    if (!shownOnLayers(PRO_LAYER_FEAT, facts.feature.id, model)) return PRO_TK_CONTINUE;
    if (!sendable(facts) || quiltHidden || featureHidden || backup) return PRO_TK_CONTINUE;
    return PRO_TK_NO_ERROR;
}

ProError visitQuilt(ProQuilt quilt, ProError, ProAppData data) {
    // The quilt's surfaces pass through the same filter and collector as the solid's, so the
    // shared id sets drop duplicates across both visits.
    ProQuiltSurfaceVisit(quilt, collectSurface, filterSurface, data);
    return PRO_TK_NO_ERROR;
}

ProError collectFacet(ProFacet facet, ProError, ProAppData data) {
    static_cast<SolidVisitData*>(data)->facets.push_back(facet);
    return PRO_TK_NO_ERROR;
}

ProError acceptEveryFacet(ProFacet, ProAppData) { return PRO_TK_NO_ERROR; }
ProError acceptEveryFacetset(ProFacetSet, ProAppData) { return PRO_TK_NO_ERROR; }

ProError visitFacetset(ProFacetSet facetSet, ProError, ProAppData data) {
    ProFacetsetFacetVisit(facetSet, collectFacet, acceptEveryFacet, data);
    return PRO_TK_NO_ERROR;
}

// An unnamed body, or one whose name cannot be read or narrowed, is named after its 1-based
// position: the third body becomes "Body 3".
std::string bodyName(ProSolidBody& body, int position) {
    ProName wide = L"";
    ProCharName narrow = "";
    if (ProModelitemNameGet(&body, wide) == PRO_TK_NO_ERROR && tkWideToChar(wide, narrow) != nullptr &&
        narrow[0] != '\0') {
        return narrow;
    }
    char fallback[32];
    std::snprintf(fallback, sizeof fallback, "Body %d", position);
    return fallback;
}

void exportBodies(PluginState& state, SolidVisitData& visit, const ComponentPath& fullPath, bool exportGeometry) {
    ProSolidBody* bodies = nullptr;
    if (ProSolidBodiesCollect(visit.model, &bodies) != PRO_TK_NO_ERROR || bodies == nullptr) return;
    int count = 0;
    // When the size cannot be read no body is visited, but the array is still freed.
    if (ProArraySizeGet(bodies, &count) != PRO_TK_NO_ERROR) count = 0;
    for (int i = 0; i < count; ++i) {
        ProSolidBodySurfaceVisit(&bodies[i], collectBodySurface, &visit);
        // A body that gave no surfaces gets no group.
        if (!visit.surfaces.empty()) {
            state.sceneWrapper->begin_group(bodyName(bodies[i], i + 1));
            state.sceneWrapper->get_api()->set_flags(kBodyGroupFlags);
            exportSurfaceMeshes(state, visit.jobSurfaceIds, visit.surfaces, visit.model, fullPath, exportGeometry);
            state.sceneWrapper->end_group();
        }
        // Both job containers are cleared so each body starts an empty job. bodySurfaceIds keeps
        // growing.
        visit.jobSurfaceIds.clear();
        visit.surfaces.clear();
    }
    ProArrayFree(reinterpret_cast<ProArray*>(&bodies));
}

void emptyAllArrays(MeshBuffers& buffers) {
    buffers.emptyMeshArrays();
    buffers.emptyTrimArrays();
}

}  // namespace

bool beginGroupOrEnd(nox::noxSceneapi_oo& wrapper, const std::string& name) {
    if (wrapper.begin_group(name)) return true;
    wrapper.end_group();
    return false;
}

bool exportSolid(PluginState& state, ProSolid model, const ComponentPath& fullPath, const ComponentPath& localPath,
                 const std::string& name, const Matrix4& transform, bool exportGeometry) {
    noxScene_api* api = state.sceneApi();
    if (api == nullptr) return false;
    if (!beginGroupOrEnd(*state.sceneWrapper, name)) return false;
    SolidVisitData visit;
    visit.model = model;
    // The bodies go first and leave the job containers empty, so the loose job that follows starts
    // clean and excludes every body surface.
    exportBodies(state, visit, fullPath, exportGeometry);
    ProSolidSurfaceVisit(model, collectSurface, filterSurface, &visit);
    ProSolidQuiltVisit(model, visitQuilt, filterQuilt, &visit);
    ProSolidFacetsetVisit(model, visitFacetset, acceptEveryFacetset, &visit);
    // The flags go to the solid's group, which is current again once every body group has ended.
    api->set_flags(exportGeometry ? kSolidGroupFlags : kSolidWithoutGeometryFlags);
    if (!visit.surfaces.empty()) {
        // jobSurfaceIds now holds only the loose and quilt surfaces accepted after the bodies.
        exportSurfaceMeshes(state, visit.jobSurfaceIds, visit.surfaces, model, fullPath, exportGeometry);
    }
    if (!visit.facets.empty()) exportFacetsets(state, visit.facets, model, fullPath, exportGeometry);
    emitAnimation(state, fullPath, localPath, name.c_str());
    // The transform is set while the solid's group is still open, before it is ended.
    api->transform(&transform[0][0]);
    state.sceneWrapper->end_group();
    // The mesh and trim buffers are emptied once per solid, after all its objects have been sent.
    emptyAllArrays(state.meshBuffers);
    return true;
}
