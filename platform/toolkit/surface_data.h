#pragma once
// Surface data as the TOOLKIT hands it out: of a model surface inside its
// geometry data, or of an interface surface inside interface data. Its
// contour array and edge id arrays are TOOLKIT arrays that belong to the
// data; they are made with the data and released with it.

#include <optional>
#include <vector>

#include "platform/toolkit/allocation_ledger.h"
#include "platform/toolkit/curve_records.h"
#include "platform/toolkit/intf_records.h"
#include "platform/toolkit/pro_geometry.h"

struct pro_surface_shape {
    std::optional<standin::toolkit::BsplineSurface> bspline;  // absent: no readable shape
};

// Known to the calls from construction to destruction, so a pointer that is
// not (or no longer) surface data is refused rather than followed.
struct pro_surface_data {
    pro_surface_data();
    ~pro_surface_data();
    pro_surface_data(const pro_surface_data&) = delete;
    pro_surface_data& operator=(const pro_surface_data&) = delete;

    int id = 0;
    pro_surface_shape shape;
    ProContourdata* contours = nullptr;  // TOOLKIT array while the data is handed out
};

namespace standin {
namespace toolkit {

pro_surface_data* findSurfaceData(const void* handle);
pro_surface_shape* findSurfaceShape(const void* handle);

// Gives the data its id, shape and contours, making the arrays.
void fillSurfaceData(pro_surface_data& data, int id, std::optional<BsplineSurface> bspline,
                     const std::vector<IntfRecipe::Contour>& contours);
// Releases the arrays that fillSurfaceData made.
void releaseSurfaceData(pro_surface_data& data);

// The geometry data of a model surface, with the surface data it points at.
struct GeometryDataHeld : AllocationLedger::Held {
    ProGeomitemdata item{};
    pro_surface_data surface;
};

}  // namespace toolkit
}  // namespace standin
