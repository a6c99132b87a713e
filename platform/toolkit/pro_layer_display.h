#pragma once
// Layers as the items on them see them: the layers that hold an item, and
// whether each one shows what it holds.

#include "platform/toolkit/pro_layer.h"

PRO_BEGIN_C_DECLS

typedef int ProLayerDisplay;

// The layers that hold the item (with a null assembly: the layers of the
// item's own model), as a new array the caller frees with ProArrayFree.
ProError ProLayeritemLayersGet(ProAssembly assembly, ProLayerItem* item, ProLayer** layers);
// -1 and 1 show the layer's items; fails, writing nothing, when the status
// cannot be read.
ProError ProLayerDisplaystatusGet(ProLayer* layer, ProLayerDisplay* status);

PRO_END_C_DECLS
