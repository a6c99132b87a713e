#pragma once
// One surface's tessellation, appended to the mesh arrays of the material
// group being built.

#include <set>
#include <string>

#include "creo_plugin/MaterialRecord.h"
#include "creo_plugin/NurbsSurfaces.h"
#include "platform/toolkit/toolkit.h"

// Tessellates with the caller's input and, when Creo refuses with a code,
// at other qualities around the setting (up from the setting plus 0.1, then
// down from there), each retry with an input of its own. Null when every try
// failed or a try succeeded without a tessellation (which ends the tries).
ProTessellation tessellateWithRetries(PluginState& state, ProSurface surface, ProSolid solid,
                                      ProSurfaceTessellationInput input);

// Appends the tessellation's vertices, normals, uv pairs and facets (their
// indices shifted by vertexOffset) to the mesh arrays as floats and advances
// vertexOffset, when it has vertices and facets; then frees what it read and
// the tessellation. A facet with an index outside its tessellation's
// vertices is left out.
void appendTessellation(PluginState& state, ProTessellation tessellation, int& vertexOffset);

// The surface's tessellation appended to the mesh arrays (nothing when every
// try fails), then, with NURBS on, its NURBS objects sent with the group's
// material whether the tessellation succeeded or not.
void tessellateSurface(PluginState& state, ProSurface surface, const MaterialRecord& record, ProSolid solid,
                       const std::string& modelName, ProIntfData intfData, const EdgeIndexMap& edgeIndexMap,
                       const std::set<int>& jobSurfaceIds, ProSurfaceTessellationInput input, int& vertexOffset,
                       const NurbsSurfaceMap& nurbsSurfaceMap);
