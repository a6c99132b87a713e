/*
 * Builds interface data for a conversion. recipeOf derives a recipe from a model's edges, surfaces
 * and quilts, each in the order the model's tables hold them, and convertInto copies a recipe into
 * the record, making one surface data per recipe surface. releaseConversion then releases what
 * fillSurfaceData made for each surface.
 */
#include "platform/toolkit/intf_data.h"

#include <unordered_map>

namespace standin {
namespace toolkit {

IntfRecipe recipeOf(const pro_model& model) {
    IntfRecipe recipe;
    model.edges.forEach([&](const pro_edge& edge) {
        IntfRecipe::Edge out;
        out.id = edge.id;
        for (std::size_t side = 0; side < 2; ++side) {
            out.surfaceIds[side] = edge.sides[side].surfaceId;
            out.directions[side] = edge.sides[side].direction;
            out.uvCurves[side] = edge.sides[side].uvCurve;
        }
        recipe.edges.push_back(std::move(out));
    });
    // Maps each surface id to its position in recipe.surfaces so quilts can refer by index.
    // Example: surfaces added with ids 7 and 3 give {7: 0, 3: 1}; a quilt over ids [3, 9] gets
    // refs [1, -1].
    std::unordered_map<int, int> indexOfSurface;
    model.surfaces.forEach([&](const pro_surface& surface) {
        IntfRecipe::Surface out;
        out.id = surface.id;
        out.bspline = surface.bspline;
        for (const auto& contour : surface.contours) {
            // An unreadable traversal becomes 0, which the contour record calls none.
            out.contours.push_back(IntfRecipe::Contour{contour->traversal.value_or(0), contour->edgeIds});
        }
        // Recorded before push_back, so the current size is this surface's index.
        indexOfSurface[surface.id] = static_cast<int>(recipe.surfaces.size());
        recipe.surfaces.push_back(std::move(out));
    });
    model.quilts.forEach([&](const Quilt& quilt) {
        IntfRecipe::Quilt out;
        out.id = quilt.id;
        for (int id : quilt.surfaceIds) {
            auto found = indexOfSurface.find(id);
            out.surfaceRefs.push_back(found == indexOfSurface.end() ? -1 : found->second);
        }
        recipe.quilts.push_back(std::move(out));
    });
    return recipe;
}

void convertInto(pro_intf_data& data, const IntfRecipe& recipe) {
    // Surfaces are appended rather than assigned, so the record must be fresh;
    // ProPartToProIntfData turns away one already converted.
    data.converted = true;
    data.edges = recipe.edges;
    data.quilts = recipe.quilts;
    data.datumCount = recipe.datumCount;
    for (const IntfRecipe::Surface& surface : recipe.surfaces) {
        pro_intf_data::Surface out;
        // Each surface data lives behind unique_ptr, so the addresses that surface and quilt gets
        // hand out survive the vector growing.
        out.data = std::make_unique<pro_surface_data>();
        out.readable = surface.readable;
        fillSurfaceData(*out.data, surface.id, surface.bspline, surface.contours);
        data.surfaces.push_back(std::move(out));
    }
}

void releaseConversion(pro_intf_data& data) {
    for (pro_intf_data::Surface& surface : data.surfaces) releaseSurfaceData(*surface.data);
}

}  // namespace toolkit
}  // namespace standin
