/*
 * Keeps a registry of every live pro_surface_data, keyed by its own address and by its shape's,
 * and manages the TOOLKIT arrays behind its contours. The constructor and destructor add and
 * remove entries, so the find calls turn a handle into data only while that object exists.
 * fillSurfaceData allocates from the session's array ledger and releaseSurfaceData returns those
 * same arrays.
 */
#include "platform/toolkit/surface_data.h"

#include <cstring>
#include <unordered_map>

#include "platform/toolkit/array_ledger.h"
#include "platform/toolkit/session.h"

namespace standin {
namespace toolkit {
namespace {

// Live surface data by its address and by its shape's. Never destroyed, so
// data the session still holds at exit can leave them.
std::unordered_map<const void*, pro_surface_data*>& liveData() {
    static auto* data = new std::unordered_map<const void*, pro_surface_data*>;
    return *data;
}
std::unordered_map<const void*, pro_surface_data*>& liveShapes() {
    static auto* shapes = new std::unordered_map<const void*, pro_surface_data*>;
    return *shapes;
}

pro_surface_data* lookUp(const std::unordered_map<const void*, pro_surface_data*>& table, const void* handle) {
    auto found = table.find(handle);
    return found == table.end() ? nullptr : found->second;
}

}  // namespace

pro_surface_data* findSurfaceData(const void* handle) { return lookUp(liveData(), handle); }

pro_surface_shape* findSurfaceShape(const void* handle) {
    pro_surface_data* data = lookUp(liveShapes(), handle);
    // The shape table maps a shape's address back to the data holding it, so the pointer returned
    // is that data's own shape member.
    return data == nullptr ? nullptr : &data->shape;
}

void fillSurfaceData(pro_surface_data& data, int id, std::optional<BsplineSurface> bspline,
                     const std::vector<IntfRecipe::Contour>& contours) {
    ArrayLedger& arrays = session().arrays();
    data.id = id;
    data.shape.bspline = std::move(bspline);
    data.contours = static_cast<ProContourdata*>(
        arrays.allocate(static_cast<int>(contours.size()), sizeof(ProContourdata), 1));
    for (std::size_t i = 0; i < contours.size(); ++i) {
        const std::vector<int>& ids = contours[i].edgeIds;
        int* edgeIds = static_cast<int*>(arrays.allocate(static_cast<int>(ids.size()), sizeof(int), 1));
        // Skipped for an empty contour, where data() may be null; the zero-length array is still
        // made.
        if (!ids.empty()) std::memcpy(edgeIds, ids.data(), ids.size() * sizeof(int));
        data.contours[i] = ProContourdata{contours[i].traversal, edgeIds};
    }
}

void releaseSurfaceData(pro_surface_data& data) {
    if (data.contours == nullptr) return;
    ArrayLedger& arrays = session().arrays();
    // The contour count is read back from the ledger, so one edge array per contour is released
    // before the contour array itself.
    const int count = arrays.count(data.contours);
    for (int i = 0; i < count; ++i) arrays.release(data.contours[i].edge_id_arr);
    arrays.release(data.contours);
    // Nulling makes a second release return at once.
    data.contours = nullptr;
}

}  // namespace toolkit
}  // namespace standin

pro_surface_data::pro_surface_data() {
    standin::toolkit::liveData()[this] = this;
    standin::toolkit::liveShapes()[&shape] = this;
}

pro_surface_data::~pro_surface_data() {
    standin::toolkit::liveData().erase(this);
    standin::toolkit::liveShapes().erase(&shape);
}
