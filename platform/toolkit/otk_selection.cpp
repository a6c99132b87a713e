// Object TOOLKIT: objects from TOOLKIT handles, a surface selected under a
// component path, and the look Creo shows on it there.

#include <string>

#include "platform/toolkit/otk.h"
#include "platform/toolkit/pro_asmcomp.h"
#include "platform/toolkit/session.h"
#include "platform/windows/win_text.h"

using standin::toolkit::Session;
using standin::toolkit::VisibleLook;
using standin::toolkit::session;

namespace {

// Logs the operation and throws the failure the switchboard holds for it.
Session& enter(const char* operation, std::string arguments) {
    Session& s = session();
    // A held failure is logged with its code before the throw; otherwise the operation is logged
    // as PRO_TK_NO_ERROR.
    if (const ProError failure = s.takeFailure(operation)) {
        s.record(operation, std::move(arguments), failure);
        throw pfcXToolkitError(std::string(operation) + " failed");
    }
    s.record(operation, std::move(arguments), PRO_TK_NO_ERROR);
    return s;
}

std::string idsText(const std::vector<int>& ids) {
    std::string text = "(";
    // {3, 7} gives "(3 7)".
    for (std::size_t i = 0; i < ids.size(); ++i) text += (i > 0 ? " " : "") + std::to_string(ids[i]);
    return text + ")";
}

pfcObject_ptr pathObject(Session& s, const ProAsmcomppath* path) {
    // table_num must lie in 0..PRO_MAX_ASSEM_LEVEL before it bounds the copy from comp_id_table. A
    // null owner is accepted, but an owner the session does not know gives null.
    if (path->table_num < 0 || path->table_num > PRO_MAX_ASSEM_LEVEL) return nullptr;
    if (path->owner != nullptr && s.findModel(path->owner) == nullptr) return nullptr;
    std::vector<int> ids(path->comp_id_table, path->comp_id_table + path->table_num);
    // Faults set on any look under these ids decide the object. With noPathObject there is none;
    // with wrongClass there is a plain pfcModelItem, on which pfcComponentPath::cast throws.
    const VisibleLook faults = s.faultsUnder(ids);
    if (faults.noPathObject) return nullptr;
    if (faults.wrongClass) return pfcObject_ptr(new pfcModelItem);
    auto* object = new pfcComponentPath;
    pfcObject_ptr held(object);
    object->owner = path->owner;
    object->ids = std::move(ids);
    return held;
}

pfcObject_ptr itemObject(Session& s, const ProModelitem* item) {
    pro_model* owner = s.findModel(item->owner);
    if (owner == nullptr) return nullptr;
    // Only a surface-type item naming an existing surface becomes a pfcSurface. Every other item
    // becomes a pfcModelItem, on which pfcSurface::cast throws.
    const pro_surface* surface = item->type == standin::toolkit::kItemSurface ? owner->surfaces.find(item->id) : nullptr;
    // noSurfaceObject set on this surface's look under any path withholds the object.
    if (surface != nullptr && s.faultsOf(*surface).noSurfaceObject) return nullptr;
    pfcModelItem* object = surface != nullptr ? new pfcSurface : new pfcModelItem;
    pfcObject_ptr held(object);
    // The handle's fields are stored by value, so the object does not depend on the caller's
    // ProModelitem.
    object->item = *item;
    return held;
}

const pro_surface* surfaceOf(Session& s, const pfcModelItem& object) {
    pro_model* owner = s.findModel(object.item.owner);
    // The id is looked up among the surfaces whatever the item's type.
    return owner == nullptr ? nullptr : owner->surfaces.find(object.item.id);
}

// The look shown on the selected surface: the one set for it under the
// path, or, when the session falls back, the surface's own.
struct ShownLook {
    const VisibleLook* set = nullptr;
    const pro_surface* surface = nullptr;
};

ShownLook shownLook(Session& s, const wfcWSelection& selection) {
    ShownLook shown;
    // Without a surface or path, both fields stay null and the selection shows nothing.
    if (!selection.surface || !selection.path) return shown;
    shown.surface = surfaceOf(s, *selection.surface);
    if (shown.surface == nullptr) return shown;
    shown.set = s.findVisibleLook(selection.path->ids, *shown.surface);
    // Without a look set under the path, the surface's own look is shown only when the session
    // falls back.
    if (shown.set == nullptr && !s.visibleLookFallback()) shown.surface = nullptr;
    return shown;
}

wfcAppearance_ptr appearanceOf(double diffuse, const standin::toolkit::Color& color, const std::wstring& label) {
    wfcAppearance_ptr appearance(new wfcAppearance);
    appearance->diffuse = diffuse;
    appearance->red = color.r;
    appearance->green = color.g;
    appearance->blue = color.b;
    appearance->label = label;
    return appearance;
}

std::wstring wideOf(const std::string& narrow) {
    const int chars = MultiByteToWideChar(CP_ACP, 0, narrow.c_str(), -1, nullptr, 0);
    // A count of 0 (failure) or 1 (empty text) gives an empty string, as in the xstring
    // constructor.
    if (chars <= 1) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(chars), L'\0');
    MultiByteToWideChar(CP_ACP, 0, narrow.c_str(), -1, &wide[0], chars);
    wide.resize(static_cast<std::size_t>(chars) - 1);
    return wide;
}

}  // namespace

pfcObject_ptr wfcGetObjectFromHandle(int type, void* handle) {
    Session& s = enter("wfcGetObjectFromHandle", std::to_string(type));
    if (handle == nullptr) return nullptr;
    if (type == wfcHANDLE_COMPONENT_PATH) return pathObject(s, static_cast<const ProAsmcomppath*>(handle));
    if (type == wfcHANDLE_MODEL_ITEM) return itemObject(s, static_cast<const ProModelitem*>(handle));
    return nullptr;
}

pfcSelection_ptr pfcSelect::CreateModelItemSelection(const pfcModelItem_ptr& item, const pfcComponentPath_ptr& path) {
    Session& s = enter("pfcSelect::CreateModelItemSelection", path ? idsText(path->ids) : "(no path)");
    if (!item) throw pfcXToolkitError("CreateModelItemSelection without an item");
    if (path) {
        const pro_surface* surface = surfaceOf(s, *item);
        const VisibleLook* look = surface == nullptr ? nullptr : s.findVisibleLook(path->ids, *surface);
        // noSelection is consulted only with a path; without a path, a selection is always made.
        if (look != nullptr && look->noSelection) return nullptr;
    }
    auto* selection = new wfcWSelection;
    pfcSelection_ptr held(selection);
    // dynamic_cast yields null for a plain pfcModelItem, so a non-surface selection shows no
    // appearance or textures.
    selection->surface = pfcSurface_ptr(dynamic_cast<pfcSurface*>(item.get()));
    selection->path = path;
    return held;
}

wfcAppearance_ptr wfcWSelection::GetVisibleAppearance() const {
    Session& s = enter("wfcWSelection::GetVisibleAppearance", path ? idsText(path->ids) : "(no path)");
    const ShownLook shown = shownLook(s, *this);
    if (shown.set != nullptr) {
        // A look set without an appearance answers null and does not fall back to the surface's
        // own.
        if (!shown.set->appearance) return nullptr;
        const VisibleLook::Look& look = *shown.set->appearance;
        return appearanceOf(look.diffuse, look.color, look.label);
    }
    // The fallback needs a surface appearance with a non-empty name.
    if (shown.surface == nullptr || !shown.surface->appearance || shown.surface->appearance->name.empty()) {
        return nullptr;
    }
    const standin::toolkit::Appearance& own = *shown.surface->appearance;
    return appearanceOf(own.diffuse, own.color, own.label);
}

wfcTextures_ptr wfcWSelection::GetVisibleTextures() const {
    Session& s = enter("wfcWSelection::GetVisibleTextures", path ? idsText(path->ids) : "(no path)");
    const ShownLook shown = shownLook(s, *this);
    std::vector<std::wstring> paths;
    if (shown.set != nullptr) {
        // The set look's list is used as it stands, so an empty list answers null with no
        // fallback.
        paths = shown.set->textures;
    } else if (shown.surface != nullptr && shown.surface->texture) {
        // The surface's own texture name is narrow and is widened through the ANSI code page.
        paths.push_back(wideOf(*shown.surface->texture));
    }
    // No textures give null, not an empty sequence.
    if (paths.empty()) return nullptr;
    wfcTextures_ptr textures(new wfcTextures);
    for (const std::wstring& filePath : paths) {
        wfcTexture_ptr texture(new wfcTexture);
        texture->filePath = filePath;
        textures->items.push_back(texture);
    }
    return textures;
}
