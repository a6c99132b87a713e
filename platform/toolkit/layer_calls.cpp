// The layers that hold an item, and whether each is shown.

#include <string>
#include <vector>

#include "platform/toolkit/array_ledger.h"
#include "platform/toolkit/call.h"
#include "platform/toolkit/pro_layer_display.h"

using standin::toolkit::Call;
using standin::toolkit::Layer;
using standin::toolkit::LayerItem;
using standin::toolkit::session;

ProError ProLayeritemLayersGet(ProAssembly assembly, ProLayerItem* item, ProLayer** layers) {
    // The description copes with a null item, since the null check comes only after Call is made.
    Call call("ProLayeritemLayersGet", [&] { return item == nullptr ? std::string("(null layer item)")
                              : "layer item " + std::to_string(item->type) + " " + std::to_string(item->id) +
                                    " of " + session().describeModel(item->owner); });
    if (call.failed()) return call.failure();
    // A null owner covers both a null item and an item whose model the session does not know.
    pro_model* owner = item == nullptr ? nullptr : call.session().findModel(item->owner);
    // Only the layers of the item's own model are modelled.
    if (owner == nullptr || layers == nullptr || assembly != nullptr) return call.done(PRO_TK_BAD_INPUTS);
    const LayerItem wanted{item->type, item->id};
    std::vector<int> holding;
    // Layers are scanned in the order they were added, so the result keeps that order; the break
    // lists a layer once even if it holds the item twice.
    for (std::size_t i = 0; i < owner->layers.size(); ++i) {
        const Layer& layer = owner->layers.at(i);
        for (const LayerItem& held : layer.items) {
            if (held == wanted) {
                holding.push_back(layer.id);
                break;
            }
        }
    }
    const int count = static_cast<int>(holding.size());
    // Allocation is attempted even when no layer holds the item; a null result is reported as out
    // of memory.
    auto* out = static_cast<ProLayer*>(call.session().arrays().allocate(count, sizeof(ProLayer), 1));
    if (out == nullptr) return call.done(PRO_TK_OUT_OF_MEMORY);
    // Each entry is tagged kItemLayer with the owner model, which is what ProLayerDisplaystatusGet
    // needs to find the layer again.
    for (int i = 0; i < count; ++i) out[i] = ProLayer{standin::toolkit::kItemLayer, holding[static_cast<std::size_t>(i)], owner};
    *layers = out;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProLayerDisplaystatusGet(ProLayer* layer, ProLayerDisplay* status) {
    Call call("ProLayerDisplaystatusGet", [&] { return layer == nullptr ? std::string("(null layer)")
                               : "layer " + std::to_string(layer->id) + " of " + session().describeModel(layer->owner); });
    if (call.failed()) return call.failure();
    pro_model* owner = layer == nullptr ? nullptr : call.session().findModel(layer->owner);
    // A layer of another type, or an id the owner's layers lack, reads as unknown.
    const Layer* known = owner == nullptr || layer->type != standin::toolkit::kItemLayer ? nullptr : owner->layers.find(layer->id);
    if (known == nullptr || status == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // An unreadable display status is a general error, not bad input.
    if (!known->displayStatus) return call.done(PRO_TK_GENERAL_ERROR);
    *status = *known->displayStatus;
    return call.done(PRO_TK_NO_ERROR);
}
