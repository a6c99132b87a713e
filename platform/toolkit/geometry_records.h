#pragma once
// The geometry a model holds: surfaces with their contours, edges, bodies,
// quilts and facet sets. The tags of the records that handles point at are
// the TOOLKIT's handle types (a ProSurface is a pro_surface*); ids are unique
// within their model.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/toolkit/curve_records.h"
#include "platform/toolkit/look_records.h"
#include "platform/toolkit/tess_records.h"

struct pro_model;

// Traversal 1 external, -1 internal, 0 none; absent: cannot be read.
struct pro_contour {
    std::optional<int> traversal;
    std::vector<int> edgeIds;  // in order
};

struct pro_surface {
    pro_model* owner = nullptr;
    int id = 0;
    int featureId = 0;
    bool inactive = false;
    std::optional<standin::toolkit::Appearance> appearance;
    std::optional<standin::toolkit::TextureName> texture;
    std::vector<std::unique_ptr<pro_contour>> contours;  // in order; stable for contour handles
    std::optional<standin::toolkit::BsplineSurface> bspline;
    standin::toolkit::TessScript tessellation;
    int tessellationCalls = 0;  // how often the surface was asked
};

struct pro_edge {
    struct Side {
        int surfaceId = 0;
        int direction = 0;  // 0 keep, 1 reverse
        std::optional<standin::toolkit::CurveData> uvCurve;
    };
    pro_model* owner = nullptr;
    int id = 0;
    std::array<Side, 2> sides;
};

struct pro_facet {
    std::array<standin::toolkit::Point3, 3> points;
    standin::toolkit::Point3 normal{};
};

struct pro_facet_set {
    pro_model* owner = nullptr;
    int id = 0;
    std::vector<std::unique_ptr<pro_facet>> facets;  // in order; stable for facet handles
};

struct pro_quilt {
    int id = 0;
    int featureId = 0;
    bool inactive = false;
    bool hidden = false;
    std::optional<bool> backupGeometry = false;  // absent: cannot be read
    std::vector<int> surfaceIds;                 // in order
};

namespace standin {
namespace toolkit {

using Contour = pro_contour;
using Surface = pro_surface;
using Edge = pro_edge;
using EdgeSide = pro_edge::Side;
using Facet = pro_facet;
using FacetSet = pro_facet_set;
using Quilt = pro_quilt;

struct Body {
    int id = 0;
    std::optional<std::wstring> name;  // may be empty; absent: cannot be read
    std::vector<int> surfaceIds;       // in order
};

}  // namespace toolkit
}  // namespace standin
