#pragma once
// The material of a surface from Creo's appearances and textures: the one an
// assembly gives the surface (when the settings ask for it), else the
// surface's own, the model's, or the one Creo gives no item.

#include "creo_plugin/ComponentPath.h"
#include "creo_plugin/MaterialRecord.h"
#include "platform/toolkit/toolkit.h"

class PluginState;

// `surfaceItem` null: no surface (facet sets). `modelAppearance` and
// `modelTexture` null: the model has none. `modelName` is not read.
MaterialRecord readSurfaceMaterial(PluginState& state, const char* modelName, const ProGeomitem* surfaceItem,
                                   ComponentPath fullPath, const ProSurfaceAppearanceProps* modelAppearance,
                                   const ProSurfaceTextureProps* modelTexture);
