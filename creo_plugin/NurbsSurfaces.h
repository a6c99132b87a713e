#pragma once
// Exact surfaces beside the meshes: the solid converted once per mesh job
// into B-spline surfaces, each tied back to the model surface it came from,
// and sent as "nurbs" objects with the trim loops of that model surface.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "creo_plugin/MaterialRecord.h"
#include "creo_plugin/PluginState.h"
#include "creo_plugin/TrimLoop.h"
#include "platform/toolkit/toolkit.h"

// Model surface id -> the interface surfaces made from it, in match order
// (borrowed from the job's interface data).
using NurbsSurfaceMap = std::map<int, std::vector<ProSurfacedata*>>;

// Converts the solid and fills both maps (emptied first). The handle is the
// caller's to free with ProIntfDataFree when it is not null; it must outlive
// every use of the surface map.
ProIntfData collectNurbsSurfaces(PluginState& state, ProSolid solid, std::set<int> jobSurfaceIds,
                                 std::vector<ProSurface> surfaces, EdgeIndexMap& edgeIndexMap,
                                 NurbsSurfaceMap& nurbsSurfaceMap);

// Sends the B-spline parameters of one interface surface into the open
// geometry block; nothing when its shape cannot be read.
void emitNurbsSurface(PluginState& state, ProSurfacedata* surface);

// One object per interface surface of `surface`, each with the trim loops
// of the whole model surface; `emitObjectMaterial` sends the material
// block inside each object. Nothing when NURBS are off.
void emitNurbsObjects(PluginState& state, ProSurface surface, ProSolid solid, const std::string& modelName,
                      ProIntfData intfData, const EdgeIndexMap& edgeIndexMap, const std::set<int>& jobSurfaceIds,
                      const NurbsSurfaceMap& nurbsSurfaceMap, const std::function<void()>& emitObjectMaterial);

// The NURBS objects of one model surface, with the material of its group.
void emitSurfaceNurbs(PluginState& state, ProSurface surface, const MaterialRecord& record, ProSolid solid,
                      const std::string& modelName, ProIntfData intfData, const EdgeIndexMap& edgeIndexMap,
                      const std::set<int>& jobSurfaceIds, const NurbsSurfaceMap& nurbsSurfaceMap);
