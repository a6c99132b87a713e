#pragma once
// Interface data as a conversion leaves it: a copy of what the recipe (or
// the model) says, owned by the handle until ProIntfDataFree.

#include <memory>
#include <vector>

#include "platform/toolkit/intf_records.h"
#include "platform/toolkit/model_records.h"
#include "platform/toolkit/pro_intf.h"
#include "platform/toolkit/surface_data.h"

struct pro_intf_data {
    struct Surface {
        std::unique_ptr<pro_surface_data> data;
        bool readable = true;
    };
    bool converted = false;
    std::vector<standin::toolkit::IntfRecipe::Edge> edges;
    std::vector<Surface> surfaces;
    std::vector<standin::toolkit::IntfRecipe::Quilt> quilts;
    int datumCount = 0;
};

// An interface edge handed out as edge data.
struct pro_edge_data {
    standin::toolkit::IntfRecipe::Edge edge;
};

namespace standin {
namespace toolkit {

// What converting the model gives without a recipe: one interface edge per
// model edge, one interface surface per model surface (its id, B-spline
// surface and contours; an unreadable traversal becomes 0) and one quilt per
// model quilt (a surface id the model lacks becomes a null entry).
IntfRecipe recipeOf(const pro_model& model);

// Fills `data` from the recipe, making the arrays of its surface data.
void convertInto(pro_intf_data& data, const IntfRecipe& recipe);
// Releases the arrays that convertInto made.
void releaseConversion(pro_intf_data& data);

}  // namespace toolkit
}  // namespace standin
