/*
 * Answers the surface appearance and texture queries for model items, and resolves texture file
 * names to paths. Each call opens a Call, returns its failure at once when it failed, and passes
 * the result code through done. lookOf decides where an item's look is kept, so both property
 * getters share one rule: no item means the session defaults, a surface item means that surface,
 * and an item naming its owner model means the model. Strings go into fixed-size outputs, cut to
 * fit and always terminated.
 */
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform/toolkit/call.h"
#include "platform/toolkit/pro_appearance.h"

using standin::toolkit::Appearance;
using standin::toolkit::Call;
using standin::toolkit::Session;
using standin::toolkit::TextureName;
using standin::toolkit::session;

namespace {

// Copies at most size - 1 characters and then a terminator, so with size 80 a 100-character name
// keeps its first 79. A size of 0 makes size - 1 wrap around, so callers pass the buffer's full
// size.
template <typename Char>
void copyCut(const std::basic_string<Char>& text, Char* out, std::size_t size) {
    const std::size_t length = std::min(text.size(), size - 1);
    text.copy(out, length);
    out[length] = Char(0);
}

// This text is only the argument description handed to Call; it reads the session to name the
// owner model.
std::string lookItemText(const ProModelitem* item) {
    if (item == nullptr) return "(no item)";
    return "item " + std::to_string(item->type) + " " + std::to_string(item->id) + " of " +
           session().describeModel(item->owner);
}

// Where the look of an item is kept: the surface's, the model's own, or the
// session's for no item. Null for an item the session does not know.
struct LookSource {
    const std::optional<Appearance>* appearance = nullptr;
    const std::optional<TextureName>* texture = nullptr;
};

LookSource lookOf(Session& s, const ProModelitem* item) {
    // A null item selects the session-wide defaults rather than being an error.
    if (item == nullptr) return {&s.defaultAppearance(), &s.defaultTexture()};
    pro_model* owner = s.findModel(item->owner);
    // An owner the session does not know yields an empty source, which the getters turn into
    // PRO_TK_BAD_INPUTS.
    if (owner == nullptr) return {};
    if (item->type == standin::toolkit::kItemSurface) {
        pro_surface* surface = owner->surfaces.find(item->id);
        if (surface == nullptr) return {};
        return {&surface->appearance, &surface->texture};
    }
    // Only an item with the owner's own type and id selects the model's look; every other item
    // type has none here.
    if (item->type == owner->type && item->id == owner->id) return {&owner->appearance, &owner->texture};
    return {};
}

}  // namespace

ProError ProSurfaceAppearancepropsGet(ProModelitem* item, ProSurfaceAppearanceProps* properties) {
    Call call("ProSurfaceAppearancepropsGet", [&] { return lookItemText(item); });
    if (call.failed()) return call.failure();
    const LookSource source = lookOf(call.session(), item);
    // An unknown item and a null output both give PRO_TK_BAD_INPUTS. A known item with no look set
    // gives PRO_TK_E_NOT_FOUND instead.
    if (source.appearance == nullptr || properties == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    if (!*source.appearance) return call.done(PRO_TK_E_NOT_FOUND);
    const Appearance& look = **source.appearance;
    *properties = ProSurfaceAppearanceProps{};
    // The output was reset just above, so any field not filled here comes back zeroed rather than
    // holding the caller's leftovers.
    properties->ambient = look.ambient;
    properties->diffuse = look.diffuse;
    properties->color_rgb[0] = look.color.r;
    properties->color_rgb[1] = look.color.g;
    properties->color_rgb[2] = look.color.b;
    copyCut(look.name, properties->name, PRO_NAME_SIZE);
    copyCut(look.label, properties->label, PRO_NAME_SIZE);
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProSurfaceTexturepropsGet(ProModelitem* item, ProSurfaceTextureProps* properties) {
    Call call("ProSurfaceTexturepropsGet", [&] { return lookItemText(item); });
    if (call.failed()) return call.failure();
    const LookSource source = lookOf(call.session(), item);
    if (source.texture == nullptr || properties == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    if (!*source.texture) return call.done(PRO_TK_E_NOT_FOUND);
    *properties = ProSurfaceTextureProps{};
    copyCut(**source.texture, properties->texture_name, PRO_PATH_SIZE);
    return call.done(PRO_TK_NO_ERROR);
}

// The session's texture list is searched first. An unlisted name containing a slash or backslash
// is returned unchanged, and a bare unlisted name is not found. For example, L"maps/wood.png"
// comes back as given when unlisted, while L"wood.png" does not.
ProError ProTexturePathGet(wchar_t* name, int search, int* index, ProPath path) {
    Call call("ProTexturePathGet", [&] { return standin::toolkit::describe(name) + ", " + std::to_string(search) + ", " +
                                       (index == nullptr ? "(null)" : std::to_string(*index)); });
    if (call.failed()) return call.failure();
    if (name == nullptr || path == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    const std::wstring fileName(name);
    std::wstring found;
    if (const std::wstring* listed = call.session().findTextureFile(fileName)) {
        found = *listed;
    } else if (fileName.find_first_of(L"\\/") != std::wstring::npos) {
        found = fileName;
    } else {
        return call.done(PRO_TK_E_NOT_FOUND);
    }
    // A path that would not fit with its terminator is reported as not found rather than cut,
    // unlike the names in the property getters. A path of PRO_PATH_SIZE - 1 characters still fits.
    if (found.size() >= PRO_PATH_SIZE) return call.done(PRO_TK_E_NOT_FOUND);
    copyCut(found, path, PRO_PATH_SIZE);
    return call.done(PRO_TK_NO_ERROR);
}
