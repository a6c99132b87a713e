#pragma once
// The look that an assembly gives a surface of one of its components, read
// through Creo Object TOOLKIT.

#include "creo_plugin/ComponentPath.h"
#include "creo_plugin/MaterialRecord.h"
#include "platform/toolkit/toolkit.h"

// Sets the colour, intensity and name of `record` from the appearance shown
// on the surface under `fullPath`, and its texture path from the last shown
// texture that is an image; true when an appearance was shown. An Object
// TOOLKIT error, or a reading whose module is missing, ends it with `record`
// untouched and false, so nothing escapes into Creo.
bool readAssemblyMaterial(const ProGeomitem& surfaceItem, const ComponentPath& fullPath, MaterialRecord& record);
