/*
 * Formats surface, quilt and item handles for call log lines, returning empty text while the log
 * is quiet. Surfaces and quilts are looked up in the session, so a handle it does not know reads
 * as unknown, and a null one as null.
 */
#include "platform/toolkit/solid_text.h"

#include "platform/toolkit/session.h"

namespace standin {
namespace toolkit {

// A quiet call log keeps no arguments, so none are made.
std::string surfaceText(const void* surface) {
    if (session().quietCallLog()) return std::string();
    const pro_surface* known = session().findSurface(surface);
    if (known == nullptr) return surface == nullptr ? "(null surface)" : "(unknown surface)";
    return "surface " + std::to_string(known->id) + " of " + session().describeModel(known->owner);
}

std::string quiltText(const void* quilt) {
    if (session().quietCallLog()) return std::string();
    const pro_quilt* known = session().findQuilt(quilt);
    if (known == nullptr) return quilt == nullptr ? "(null quilt)" : "(unknown quilt)";
    return "quilt " + std::to_string(known->id) + " of " + session().describeModel(session().ownerOf(quilt));
}

std::string itemText(const ProModelitem* item) {
    if (session().quietCallLog()) return std::string();
    // An item is not looked up; its type, id and owner are printed as given.
    if (item == nullptr) return "(null item)";
    return "item " + std::to_string(item->type) + " " + std::to_string(item->id) + " of " +
           session().describeModel(item->owner);
}

}  // namespace toolkit
}  // namespace standin
