/*
 * Works out a surface's MaterialRecord. It uses the assembly's material when the settings ask for
 * it and the surface has an item. Otherwise it takes the first Creo appearance found among the
 * surface, the model's props passed in, and the itemless query. That appearance's color, diffuse
 * intensity, label and resolved texture path are copied into the record. When no source gives a
 * look, the record stays as default-constructed.
 */
#include "creo_plugin/SurfaceMaterial.h"

#include <cstring>

#include "creo_plugin/AnsiText.h"
#include "creo_plugin/AssemblyMaterial.h"
#include "creo_plugin/PluginState.h"
#include "creo_plugin/TexturePath.h"

namespace {

// Bytes of the narrow buffer that the appearance label is converted into.
constexpr int kLabelBytes = 260;

// The appearance and texture that TOOLKIT gives a surface, or, when it has
// none of its own, its model, or, without either, no item at all.
struct ToolkitLook {
    ProSurfaceAppearanceProps appearance{};
    bool hasTexture = false;
    ProSurfaceTextureProps texture{};
};

bool queryLook(ProModelitem* item, ToolkitLook& look) {
    // A query that succeeds but yields an unnamed appearance counts as no look, so the search
    // moves on to the next source.
    if (ProSurfaceAppearancepropsGet(item, &look.appearance) != PRO_TK_NO_ERROR || look.appearance.name[0] == L'\0') {
        return false;
    }
    // A missing texture does not reject the look; it only leaves hasTexture false.
    look.hasTexture = ProSurfaceTexturepropsGet(item, &look.texture) == PRO_TK_NO_ERROR;
    return true;
}

bool findToolkitLook(const ProGeomitem* surfaceItem, const ProSurfaceAppearanceProps* modelAppearance,
                     const ProSurfaceTextureProps* modelTexture, ToolkitLook& look) {
    ProGeomitem item{};
    // The item is copied because queryLook takes a writable item pointer while the caller's is
    // const.
    if (surfaceItem != nullptr) item = *surfaceItem;
    if (queryLook(surfaceItem != nullptr ? &item : nullptr, look)) return true;
    if (modelAppearance != nullptr) {
        look.appearance = *modelAppearance;
        look.hasTexture = modelTexture != nullptr;
        if (modelTexture != nullptr) look.texture = *modelTexture;
        return true;
    }
    // Cleared so that values a failed surface query may have written do not mix into the itemless
    // query's result.
    look = ToolkitLook{};
    return queryLook(nullptr, look);
}

void applyToolkitLook(ToolkitLook& look, MaterialRecord& record) {
    ProSurfaceAppearanceProps& appearance = look.appearance;
    record.intensity = static_cast<float>(appearance.diffuse);
    record.r = appearance.color_rgb[0];
    record.g = appearance.color_rgb[1];
    record.b = appearance.color_rgb[2];
    // Terminated at its last slot so the conversion never reads past the fixed array.
    appearance.label[PRO_NAME_SIZE - 1] = L'\0';
    char label[kLabelBytes];
    if (appearance.label[0] != L'\0' && wideToAnsi(appearance.label, label, kLabelBytes)) record.name = label;
    if (!look.hasTexture) return;
    look.texture.texture_name[PRO_PATH_SIZE - 1] = '\0';
    ProPath name = {};
    ProPath resolved = {};
    // The path is set only when the name converts to wide text and Creo's texture search finds it;
    // otherwise record.texturePath is left unchanged.
    if (tkCharToWide(look.texture.texture_name, name) != nullptr && searchTexturePath(name, resolved)) {
        record.texturePath = resolved;
    }
}

}  // namespace

MaterialRecord readSurfaceMaterial(PluginState& state, const char*, const ProGeomitem* surfaceItem,
                                   ComponentPath fullPath, const ProSurfaceAppearanceProps* modelAppearance,
                                   const ProSurfaceTextureProps* modelTexture) {
    MaterialRecord record;
    // A null surfaceItem skips the assembly material; when readAssemblyMaterial returns false, the
    // same record goes on to the TOOLKIT look.
    if (state.settings.useAssemblyMaterials && surfaceItem != nullptr &&
        readAssemblyMaterial(*surfaceItem, fullPath, record)) {
        return record;
    }
    ToolkitLook look;
    if (findToolkitLook(surfaceItem, modelAppearance, modelTexture, look)) applyToolkitLook(look, record);
    return record;
}
