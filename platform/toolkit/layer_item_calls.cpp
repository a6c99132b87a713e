/*
 * Makes layer items and reads their status on a model's layers as a whole. ProLayerItemInit checks
 * only that the owner is a known model, and ProLayeritemStatusGet looks up the (type, id) pair in
 * the owner's status table.
 */
#include <string>

#include "platform/toolkit/call.h"
#include "platform/toolkit/pro_layer.h"

using standin::toolkit::Call;
using standin::toolkit::LayerItem;
using standin::toolkit::session;

namespace {

std::string layerItemText(const ProLayerItem* item) {
    if (item == nullptr) return "(null layer item)";
    return "layer item " + std::to_string(item->type) + " " + std::to_string(item->id) + " of " +
           session().describeModel(item->owner);
}

}  // namespace

ProError ProLayerItemInit(ProLayerType type, int id, ProMdl owner, ProLayerItem* item) {
    // Built before Call so the trace describes the item being made; *item is written only once the
    // owner is found.
    const ProLayerItem made{type, id, owner};
    Call call("ProLayerItemInit", [&] { return layerItemText(&made); });
    if (call.failed()) return call.failure();
    if (item == nullptr || call.session().findModel(owner) == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    *item = made;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProLayeritemStatusGet(ProLayerItem* item, ProLayer* layer, ProLayerItemStatus* status) {
    // The description tells whether a layer was passed, since any layer leads to bad input.
    Call call("ProLayeritemStatusGet", [&] { return layerItemText(item) + (layer == nullptr ? ", no layer" : ", a layer"); });
    if (call.failed()) return call.failure();
    pro_model* owner = item == nullptr ? nullptr : call.session().findModel(item->owner);
    // Only the status on the layers as a whole is modelled.
    if (owner == nullptr || status == nullptr || layer != nullptr) return call.done(PRO_TK_BAD_INPUTS);
    auto found = owner->layerItemStatus.find(LayerItem{item->type, item->id});
    // An item with no entry reads as status 1, not as an error.
    if (found == owner->layerItemStatus.end()) {
        *status = 1;
        return call.done(PRO_TK_NO_ERROR);
    }
    // An entry that is present but empty means the status cannot be read, which is a general
    // error.
    if (!found->second) return call.done(PRO_TK_GENERAL_ERROR);
    *status = *found->second;
    return call.done(PRO_TK_NO_ERROR);
}
