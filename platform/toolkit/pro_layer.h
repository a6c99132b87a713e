#pragma once
// Items as layers know them, and their status on the layers.

#include "platform/toolkit/pro_model.h"

PRO_BEGIN_C_DECLS

typedef int ProLayerType;
typedef int ProLayerItemStatus;
typedef ProModelitem ProLayer;

// (type, id, owner): 3 for a feature, 57 for a quilt.
typedef struct {
    ProLayerType type;
    int id;
    ProMdl owner;
} ProLayerItem;

#define PRO_LAYER_FEAT 3
#define PRO_LAYER_QUILT 57

ProError ProLayerItemInit(ProLayerType type, int id, ProMdl owner, ProLayerItem* item);
// With a null layer, the item's status on the layers as a whole: 1 unless
// the model gives it another (PRO_TK_E_NOT_FOUND when it cannot be read).
ProError ProLayeritemStatusGet(ProLayerItem* item, ProLayer* layer, ProLayerItemStatus* status);

PRO_END_C_DECLS
