#pragma once
// What converting a solid into interface data gives, when a test writes it
// out instead of letting it follow from the model.

#include <array>
#include <optional>
#include <vector>

#include "platform/toolkit/curve_records.h"
#include "platform/toolkit/pro_types.h"

namespace standin {
namespace toolkit {

struct IntfRecipe {
    struct Edge {
        int id = 0;
        std::array<int, 2> surfaceIds{};
        std::array<int, 2> directions{};
        std::array<std::optional<CurveData>, 2> uvCurves;
        bool readable = true;
    };
    struct Contour {
        int traversal = 0;
        std::vector<int> edgeIds;
    };
    struct Surface {
        int id = 0;
        bool readable = true;
        std::optional<BsplineSurface> bspline;  // absent: its shape cannot be read
        std::vector<Contour> contours;
    };
    struct Quilt {
        int id = 0;
        std::vector<int> surfaceRefs;  // indices into `surfaces`; -1 for a null entry
    };

    ProError code = PRO_TK_NO_ERROR;
    std::vector<Edge> edges;
    std::vector<Surface> surfaces;
    std::vector<Quilt> quilts;
    int datumCount = 0;
};

}  // namespace toolkit
}  // namespace standin
