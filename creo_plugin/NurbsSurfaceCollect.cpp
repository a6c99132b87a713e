/*
 * Converts a solid into interface data with B-spline geometry, maps each edge id to its index, and
 * assigns interface surfaces to job surface ids. A surface whose own id is a job id is placed
 * directly. Surfaces reached through the surface list and through quilts are each placed once. The
 * others are matched to the first job surface that one of their contours lies within, by edge ids.
 * The surface pointers in the map come from the returned interface data.
 */
#include <set>
#include <unordered_set>
#include <vector>

#include "creo_plugin/NurbsSurfaces.h"

namespace {

// Gives 0 for a null array, a failed size query or a negative count, so loops over the array then
// do nothing.
int arraySize(const void* array) {
    int count = 0;
    if (array == nullptr || ProArraySizeGet(const_cast<void*>(array), &count) != PRO_TK_NO_ERROR || count < 0) return 0;
    return count;
}

// Places interface surfaces by id: onto their job surface, or aside for the
// contour matching. A surface already placed is not placed again, so one
// reached through the surface list and through a quilt is sent once.
class SurfacePlacer {
public:
    // Both references are kept, so the id set and the map must outlive the placer;
    // collectNurbsSurfaces passes its own by-value copy of the ids.
    SurfacePlacer(const std::set<int>& jobSurfaceIds, NurbsSurfaceMap& map) : jobSurfaceIds_(jobSurfaceIds), map_(map) {}

    void place(ProSurfacedata* surface) {
        int id = 0;
        // Duplicates are detected by pointer address. A surface whose id cannot be read is
        // dropped, neither mapped nor kept as unmatched.
        if (placed_.count(surface) != 0 || tkSurfaceDataGet(surface, nullptr, &id) != PRO_TK_NO_ERROR) return;
        placed_.insert(surface);
        if (jobSurfaceIds_.count(id) != 0) {
            // operator[] creates the list on first use, so one job id can gather several interface
            // surfaces.
            map_[id].push_back(surface);
        } else {
            unmatched.push_back(surface);
        }
    }

    std::vector<ProSurfacedata*> unmatched;

private:
    const std::set<int>& jobSurfaceIds_;
    NurbsSurfaceMap& map_;
    std::unordered_set<const ProSurfacedata*> placed_;
};

void mapEdges(ProIntfData intfData, EdgeIndexMap& edgeIndexMap) {
    int count = 0;
    if (ProIntfDataEdgeCount(intfData, &count) != PRO_TK_NO_ERROR) return;
    for (int i = 0; i < count; ++i) {
        ProEdgedata* edge = nullptr;
        if (ProIntfDataEdgeGet(intfData, i, &edge) != PRO_TK_NO_ERROR || edge == nullptr) continue;
        int id = 0;
        // Example: the edge at index 3 with id 57 sets edgeIndexMap[57] = 3; a later edge with the
        // same id overwrites that index.
        if (ProEdgedataGet(edge, &id, nullptr, nullptr, nullptr) == PRO_TK_NO_ERROR) edgeIndexMap[id] = i;
        ProEdgedataMemoryFree(edge);
    }
}

void placeSurfaces(ProIntfData intfData, SurfacePlacer& placer) {
    int count = 0;
    if (ProIntfDataSurfaceCount(intfData, &count) != PRO_TK_NO_ERROR) return;
    for (int i = 0; i < count; ++i) {
        ProSurfacedata* surface = nullptr;
        if (ProIntfDataSurfaceGet(intfData, i, &surface) == PRO_TK_NO_ERROR && surface != nullptr) {
            placer.place(surface);
        }
    }
}

void placeQuiltSurfaces(ProIntfData intfData, SurfacePlacer& placer) {
    int datums = 0;
    ProIntfDataDatumCount(intfData, &datums);
    int count = 0;
    if (ProIntfDataQuiltCount(intfData, &count) != PRO_TK_NO_ERROR) return;
    for (int i = 0; i < count; ++i) {
        ProQuiltdata* quilt = nullptr;
        if (ProIntfDataQuiltGet(intfData, i, &quilt) != PRO_TK_NO_ERROR || quilt == nullptr) continue;
        int id = 0;
        tkQuiltDataIdGet(quilt, &id);
        // surf_arr is sized as a ProArray, and null entries in it are skipped.
        const int surfaces = arraySize(quilt->surf_arr);
        for (int s = 0; s < surfaces; ++s) {
            if (quilt->surf_arr[s] != nullptr) placer.place(quilt->surf_arr[s]);
        }
        ProQuiltdataMemoryFree(quilt);
    }
}

// Whether every edge id of `part` is among the edge ids of `whole`.
bool edgesWithin(const ProContourdata& part, const ProContourdata& whole) {
    // Example: part edges {4, 7} against whole {7, 9, 4} gives true, and part {4, 8} gives false;
    // a part with no edges gives true.
    const int partCount = arraySize(part.edge_id_arr);
    const int wholeCount = arraySize(whole.edge_id_arr);
    for (int i = 0; i < partCount; ++i) {
        bool found = false;
        for (int j = 0; j < wholeCount && !found; ++j) found = part.edge_id_arr[i] == whole.edge_id_arr[j];
        if (!found) return false;
    }
    return true;
}

// Whether some contour of `ofInterface` lies within some contour of
// `ofModel` by its edge ids (a contour without edges lies within any).
bool contoursMatch(ProContourdata* ofInterface, ProContourdata* ofModel) {
    // Returns on the first pair that matches. A null array counts as empty, which gives false.
    const int interfaceCount = arraySize(ofInterface);
    const int modelCount = arraySize(ofModel);
    for (int k = 0; k < interfaceCount; ++k) {
        for (int j = 0; j < modelCount; ++j) {
            if (edgesWithin(ofInterface[k], ofModel[j])) return true;
        }
    }
    return false;
}

// The id of the first job surface that a contour of `surface` lies within.
bool matchByContours(ProSurfacedata* surface, const std::vector<ProSurface>& surfaces, int& id) {
    ProContourdata* own = nullptr;
    // When the surface's contours cannot be read, own is null and no job surface matches, but each
    // geometry read is still freed.
    if (ProSurfacedataContourArrayGet(surface, &own) != PRO_TK_NO_ERROR) own = nullptr;
    for (ProSurface model : surfaces) {
        ProGeomitemdata* geometry = nullptr;
        if (ProSurfaceDataGet(model, &geometry) != PRO_TK_NO_ERROR || geometry == nullptr) continue;
        ProContourdata* theirs = nullptr;
        // ProSurfaceIdGet runs only after both contour arrays are read and the contours match, so
        // the id comes from the matching surface.
        const bool matched =
            own != nullptr && geometry->data.p_surface_data != nullptr &&
            ProSurfacedataContourArrayGet(geometry->data.p_surface_data, &theirs) == PRO_TK_NO_ERROR &&
            contoursMatch(own, theirs) && ProSurfaceIdGet(model, &id) == PRO_TK_NO_ERROR;
        // The geometry is freed on every path, including a match, before the function returns.
        ProGeomitemdataFree(&geometry);
        if (matched) return true;
    }
    return false;
}

}  // namespace

// Both maps are cleared first, so any early return leaves them empty. Allocation failure returns
// null. A failed conversion still returns the allocated data, with empty maps.
ProIntfData collectNurbsSurfaces(PluginState&, ProSolid solid, std::set<int> jobSurfaceIds,
                                 std::vector<ProSurface> surfaces, EdgeIndexMap& edgeIndexMap,
                                 NurbsSurfaceMap& nurbsSurfaceMap) {
    edgeIndexMap.clear();
    nurbsSurfaceMap.clear();
    ProIntfData intfData = nullptr;
    if (ProIntfDataAlloc(&intfData) != PRO_TK_NO_ERROR) return nullptr;
    // Edge uv points and uv curves are requested, and both conversion targets are B-spline.
    const ProIntfConversionOptions options{PRO_INTF_EDGE_UV_POINTS | PRO_INTF_EDGE_UV_CURVES,
                                           PRO_INTF_CONVERT_TO_BSPLINE, PRO_INTF_CONVERT_TO_BSPLINE};
    if (ProPartToProIntfData(solid, options, intfData) != PRO_TK_NO_ERROR || intfData == nullptr) return intfData;
    mapEdges(intfData, edgeIndexMap);
    SurfacePlacer placer(jobSurfaceIds, nurbsSurfaceMap);
    // The surface list is placed before the quilts, so a surface reached both ways keeps its first
    // placement.
    placeSurfaces(intfData, placer);
    placeQuiltSurfaces(intfData, placer);
    // Unmatched surfaces are added after those placed by id under the same job id; a surface that
    // matches no contour is left out of the map.
    for (ProSurfacedata* surface : placer.unmatched) {
        int id = 0;
        if (matchByContours(surface, surfaces, id)) nurbsSurfaceMap[id].push_back(surface);
    }
    return intfData;
}
