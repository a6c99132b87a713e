#include "creo_plugin/AssemblyMaterial.h"

#include "creo_plugin/TexturePath.h"
#include "platform/toolkit/otk.h"

namespace {

bool isImageName(const xstring& name) {
    for (const wchar_t* extension : {L".png", L".gif", L".jpg", L".tif", L".bmp"}) {
        if (name.Pos(extension) >= 0) return true;
    }
    return false;
}

// A bare file name goes through Creo's texture search; a name with a folder
// part is taken as it stands.
std::wstring texturePathOf(const xstring& filePath) {
    std::wstring name = filePath.CastToCWString();
    if (filePath.Pos(L"\\") >= 0 || filePath.Pos(L"/") >= 0) return name;
    ProPath resolved = {};
    if (searchTexturePath(name, resolved) && resolved[0] != L'\0') name = resolved;
    return name;
}

bool readShownLook(const ProGeomitem& surfaceItem, const ComponentPath& fullPath, MaterialRecord& record) {
    ComponentPath path = fullPath;
    ProGeomitem item = surfaceItem;
    const pfcComponentPath_ptr pathObject =
        pfcAssembly::ComponentPath::cast(wfcGetObjectFromHandle(wfcHANDLE_COMPONENT_PATH, &path));
    const pfcSurface_ptr surface = pfcGeometry::Surface::cast(wfcGetObjectFromHandle(wfcHANDLE_MODEL_ITEM, &item));
    if (!pathObject || !surface) return false;
    const wfcWSelection_ptr selection =
        wfcSelect::WSelection::cast(pfcSelect::CreateModelItemSelection(surface, pathObject));
    if (!selection) return false;

    bool found = false;
    if (const wfcAppearance_ptr appearance = selection->GetVisibleAppearance()) {
        record.intensity = static_cast<float>(appearance->GetDiffuse());
        const pfcColorRGB_ptr color = appearance->GetRGBColor();
        record.r = color->GetRed();
        record.g = color->GetGreen();
        record.b = color->GetBlue();
        const xstring label = appearance->GetLabel();
        record.name = static_cast<const char*>(label);
        found = true;
    }
    if (const wfcTextures_ptr textures = selection->GetVisibleTextures()) {
        for (int i = 0; i < textures->getarraysize(); ++i) {
            const xstring filePath = textures->get(i)->GetFilePath();
            if (filePath.IsEmpty()) continue;
            const std::wstring name = texturePathOf(filePath);
            if (isImageName(xstring(name.c_str()))) record.texturePath = name;
        }
    }
    return found;
}

}  // namespace

bool readAssemblyMaterial(const ProGeomitem& surfaceItem, const ComponentPath& fullPath, MaterialRecord& record) {
    MaterialRecord read = record;
    try {
        const bool found = readShownLook(surfaceItem, fullPath, read);
        record = read;
        return found;
    } catch (...) {
        return false;
    }
}
