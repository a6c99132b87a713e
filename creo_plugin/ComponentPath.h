#pragma once
// Component paths as the keys of every map the plug-in keeps about the
// components of an assembly, and those maps.

#include <map>
#include <vector>

#include "importers/sceneapi/Matrix4.h"
#include "platform/toolkit/toolkit.h"

// Built with ProAsmcomppathInit; the top model's own path has no ids.
typedef ProAsmcomppath ComponentPath;

// Fewer ids first; equal counts compare their ids level by level from the
// top. The owner never takes part, so paths with the same ids under
// different owners are one key.
struct ComponentPathLess {
    bool operator()(const ComponentPath& a, const ComponentPath& b) const;
};

// Version stamp of each component's model as last sent.
typedef std::map<ComponentPath, ProVerstamp, ComponentPathLess> VersionStampMap;
// Action that the chosen simplified representation gives each component.
typedef std::map<ComponentPath, ProSimprepAction, ComponentPathLess> SimprepActionMap;
// Frame transforms of each component, one per frame-file record.
typedef std::map<ComponentPath, std::vector<Matrix4>, ComponentPathLess> AnimationFrameMap;

// Every lookup in these maps takes the lower bound of the key and asks this:
// a hit is an element of the map whose key the searched key does not come
// before.
template <typename Map>
bool isComponentPathFound(const Map& map, typename Map::const_iterator lowerBound, const ComponentPath& key) {
    return lowerBound != map.end() && !ComponentPathLess()(key, lowerBound->first);
}

// The transform of the path's component into the path's owner; the identity
// when Creo cannot give it, so that no placement is built from unset numbers.
Matrix4 componentPathTransform(const ComponentPath& path);
