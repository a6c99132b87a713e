#pragma once
// One occurrence of a solid in the scene: a group holding a group per body,
// the mesh objects of its loose and quilt surfaces, one mesh of its facet
// sets, its animation and its transform.

#include <set>
#include <string>
#include <vector>

#include "creo_plugin/ComponentPath.h"
#include "importers/sceneapi/Matrix4.h"
#include "platform/toolkit/toolkit.h"

class PluginState;
namespace nox {
class noxSceneapi_oo;
}

// Begins the group `name`; when it does not reach the scene (the link to the
// renderer broke), ends it again so the wrapper's nesting stays whole, and
// gives false.
bool beginGroupOrEnd(nox::noxSceneapi_oo& wrapper, const std::string& name);

// `fullPath` keys the occurrence's assembly appearances and animation,
// `localPath` places its animation; `exportGeometry` false sends the groups,
// flags, animation and transform without any object. False when the solid's
// group did not reach the scene (no scene, or the link to the renderer broke):
// then nothing of it is sent.
bool exportSolid(PluginState& state, ProSolid model, const ComponentPath& fullPath, const ComponentPath& localPath,
                 const std::string& name, const Matrix4& transform, bool exportGeometry);

// The surfaces of one mesh job, one mesh object per material, with their
// NURBS objects beside them when NURBS are on.
void exportSurfaceMeshes(PluginState& state, const std::set<int>& jobSurfaceIds,
                         const std::vector<ProSurface>& surfaces, ProSolid model, const ComponentPath& fullPath,
                         bool exportGeometry);

// Every facet of the solid's facet sets as one mesh object; a facet whose
// vertices or normal cannot be read is left out.
void exportFacetsets(PluginState& state, const std::vector<ProFacet>& facets, ProSolid model,
                     const ComponentPath& fullPath, bool exportGeometry);
