/*
 * Compares r, g, b, intensity, name and then texture path in turn, so records equal in all six
 * share one map key.
 */
#include "creo_plugin/MaterialRecord.h"

bool materialLess(const MaterialRecord& a, const MaterialRecord& b) {
    if (a.r != b.r) return a.r < b.r;
    if (a.g != b.g) return a.g < b.g;
    if (a.b != b.b) return a.b < b.b;
    if (a.intensity != b.intensity) return a.intensity < b.intensity;
    if (a.name != b.name) return a.name < b.name;
    return a.texturePath < b.texturePath;
}
