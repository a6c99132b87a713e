// The Object TOOLKIT reading behind the C interface of AssemblyLookCall.h:
// the whole of the plug-in's Object TOOLKIT use.

#include <cstring>
#include <string>

#include "creo_plugin/AssemblyLookCall.h"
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

bool isLeadSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Whole characters only: a cut never ends inside a surrogate pair, and the
// ANSI form is Object TOOLKIT's own, of what is left.
void copyLabel(const xstring& label, char* out) {
    std::wstring wide = label.CastToCWString();
    // Every character takes a byte at least.
    if (wide.size() >= VELLORA_LOOK_LABEL_BYTES) wide.resize(VELLORA_LOOK_LABEL_BYTES - 1);
    for (;;) {
        while (!wide.empty() && isLeadSurrogate(wide.back())) wide.pop_back();
        const xstring kept(wide.c_str());
        const char* ansi = kept;
        const std::size_t bytes = std::strlen(ansi);
        if (bytes < VELLORA_LOOK_LABEL_BYTES) {
            std::memcpy(out, ansi, bytes + 1);
            return;
        }
        wide.pop_back();
    }
}

bool fitsPath(const std::wstring& path) { return path.size() < VELLORA_LOOK_PATH_CHARS; }

int readShownLook(const ProGeomitem& surfaceItem, const ProAsmcomppath& fullPath, VelloraAssemblyLook& look) {
    ProAsmcomppath path = fullPath;
    ProGeomitem item = surfaceItem;
    const pfcComponentPath_ptr pathObject =
        pfcAssembly::ComponentPath::cast(wfcGetObjectFromHandle(wfcHANDLE_COMPONENT_PATH, &path));
    const pfcSurface_ptr surface = pfcGeometry::Surface::cast(wfcGetObjectFromHandle(wfcHANDLE_MODEL_ITEM, &item));
    if (!pathObject || !surface) return 0;
    const wfcWSelection_ptr selection =
        wfcSelect::WSelection::cast(pfcSelect::CreateModelItemSelection(surface, pathObject));
    if (!selection) return 0;

    int shown = 0;
    if (const wfcAppearance_ptr appearance = selection->GetVisibleAppearance()) {
        look.diffuse = appearance->GetDiffuse();
        const pfcColorRGB_ptr color = appearance->GetRGBColor();
        look.red = color->GetRed();
        look.green = color->GetGreen();
        look.blue = color->GetBlue();
        copyLabel(appearance->GetLabel(), look.label);
        shown = 1;
    }
    if (const wfcTextures_ptr textures = selection->GetVisibleTextures()) {
        for (int i = 0; i < textures->getarraysize(); ++i) {
            const xstring filePath = textures->get(i)->GetFilePath();
            if (filePath.IsEmpty()) continue;
            const std::wstring name = texturePathOf(filePath);
            if (isImageName(xstring(name.c_str())) && fitsPath(name)) {
                std::memcpy(look.texturePath, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
            }
        }
    }
    return shown;
}

}  // namespace

int vellora_read_assembly_look(const ProGeomitem* surface, const ProAsmcomppath* path, VelloraAssemblyLook* look) {
    if (surface == nullptr || path == nullptr || look == nullptr) return -1;
    look->label[0] = '\0';
    look->texturePath[0] = L'\0';
    try {
        return readShownLook(*surface, *path, *look);
    } catch (...) {
        return -1;
    }
}
