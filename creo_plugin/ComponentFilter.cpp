#include "creo_plugin/AssemblyTraversal.h"

namespace {

constexpr int kComponentFeature = 1000;

// -1 and 1 show a layer's items.
bool isShown(ProLayerDisplay status) { return status == -1 || status == 1; }

// Every layer that holds the component shows it; a component on no layer
// passes. The layer array is ours to free.
bool allLayersShown(ProLayerItem& item) {
    ProLayer* layers = nullptr;
    if (ProLayeritemLayersGet(nullptr, &item, &layers) != PRO_TK_NO_ERROR || layers == nullptr) return true;
    int count = 0;
    if (ProArraySizeGet(layers, &count) != PRO_TK_NO_ERROR) count = 0;
    bool shown = true;
    for (int i = 0; i < count; ++i) {
        ProLayerDisplay display = 1;
        if (ProLayerDisplaystatusGet(&layers[i], &display) == PRO_TK_NO_ERROR && !isShown(display)) shown = false;
    }
    ProArray array = layers;
    ProArrayFree(&array);
    return shown;
}

// The component's own layer status and every layer that holds it. A
// component whose layer item cannot be made is hidden by no layer.
bool shownOnLayers(int featureId, ProMdl owner) {
    ProLayerItem item{};
    if (ProLayerItemInit(PRO_LAYER_FEAT, featureId, owner, &item) != PRO_TK_NO_ERROR) return true;
    ProLayerItemStatus itemStatus = 1;
    ProLayeritemStatusGet(&item, nullptr, &itemStatus);
    return itemStatus == 1 && allLayersShown(item);
}

}  // namespace

ProError filterComponentFeature(ProFeature* feature, TraversalFrame* frame) {
    ProFeattype type = 0;
    if (ProFeatureTypeGet(feature, &type) != PRO_TK_NO_ERROR || type != kComponentFeature) return PRO_TK_CONTINUE;
    ProMdl model = nullptr;
    if (ProAsmcompMdlGet(feature, &model) != PRO_TK_NO_ERROR) return PRO_TK_CONTINUE;
    ProFeatStatus status = -1;
    const bool statusRead = ProFeatureStatusGet(feature, &status) == PRO_TK_NO_ERROR;
    // Every query is made before the verdict.
    const bool shown = shownOnLayers(feature->id, frame->model);
    return statusRead && status == 0 && shown ? PRO_TK_NO_ERROR : PRO_TK_CONTINUE;
}
