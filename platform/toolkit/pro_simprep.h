#pragma once
// Simplified representations: the records that the representation data
// hands out per item.

#include "platform/toolkit/pro_types.h"

typedef int ProSimprepActionType;

// The action a representation gives one item: its type first, then data of
// the action's own that callers copy along without reading.
typedef struct {
    ProSimprepActionType type;
    unsigned char data[32];
} ProSimprepAction;
