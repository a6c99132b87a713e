/*
 * Copies into a MaterialRecord what the look reader from assemblyLookEntry reports for one surface
 * under a component path; a negative result leaves the record as it was.
 */
#include "creo_plugin/AssemblyMaterial.h"

#include "creo_plugin/AssemblyLookEntry.h"

bool readAssemblyMaterial(const ProGeomitem& surfaceItem, const ComponentPath& fullPath, MaterialRecord& record) {
    const VelloraAssemblyLookRead read = assemblyLookEntry();
    if (read == nullptr) return false;
    VelloraAssemblyLook look;
    const int shown = read(&surfaceItem, &fullPath, &look);
    if (shown < 0) return false;
    // Cut at the last slot, so a look that fills either buffer still ends as a string.
    look.label[VELLORA_LOOK_LABEL_BYTES - 1] = '\0';
    look.texturePath[VELLORA_LOOK_PATH_CHARS - 1] = L'\0';
    // The texture path is taken before the zero check, so it is set even when no appearance is
    // shown.
    if (look.texturePath[0] != L'\0') record.texturePath = look.texturePath;
    if (shown == 0) return false;
    record.intensity = static_cast<float>(look.diffuse);
    record.r = look.red;
    record.g = look.green;
    record.b = look.blue;
    record.name = look.label;
    return true;
}
