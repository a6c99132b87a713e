#pragma once
// The triangle mesh object that carries the mesh arrays of one material
// group or of a solid's facet sets.

#include <string>

#include "creo_plugin/MaterialRecord.h"
#include "platform/toolkit/toolkit.h"

class PluginState;

// The solid's name as its objects and materials carry it; empty when it
// cannot be read.
std::string solidModelName(ProSolid solid);

// The solid's own appearance and texture, each kept only when read.
struct ModelLook {
    ProSurfaceAppearanceProps appearanceProps{};
    ProSurfaceTextureProps textureProps{};
    bool hasAppearance = false;
    bool hasTexture = false;

    const ProSurfaceAppearanceProps* appearance() const { return hasAppearance ? &appearanceProps : nullptr; }
    const ProSurfaceTextureProps* texture() const { return hasTexture ? &textureProps : nullptr; }
};
ModelLook readModelLook(ProSolid solid, bool withTexture);

// Sends the mesh arrays as one object named after the model, with the
// record's material, when they hold vertices and triangles. Normals and uv
// pairs go along, also when they cover the first vertices only, unless a
// surface put its values where an earlier surface's vertices have none.
void sendMeshObject(PluginState& state, const std::string& modelName, const MaterialRecord& record, bool withUvs);
