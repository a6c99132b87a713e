#pragma once
// Models: the current one and the mode, names, types, units, version stamps
// and model items.

#include "platform/toolkit/pro_types.h"

PRO_BEGIN_C_DECLS

typedef int ProMdlType;
typedef int ProMode;
typedef int ProType;
typedef int ProUnitType;

// A model item: its type, its id and the model that owns it. Features,
// geometry items and the other items share the layout.
typedef struct {
    ProType type;
    int id;
    ProMdl owner;
} ProModelitem;
typedef ProModelitem ProFeature;
typedef ProModelitem ProGeomitem;

// A unit system belongs to its model.
typedef struct {
    ProMdl owner;
} ProUnitsystem;

// A unit: its name (wide, at most PRO_NAME_SIZE - 1 characters).
typedef struct {
    ProName name;
} ProUnititem;

#define PRO_UNITTYPE_LENGTH 0

// PRO_TK_BAD_CONTEXT when no model is open.
ProError ProMdlCurrentGet(ProMdl* model);
// The mode of the current model; PRO_TK_BAD_CONTEXT when none is open.
ProError ProModeCurrentGet(ProMode* mode);
// The name without extension.
ProError ProMdlNameGet(ProMdl model, ProName name);
ProError ProMdlTypeGet(ProMdl model, ProMdlType* type);
// Fails with PRO_TK_E_NOT_FOUND when the model's unit cannot be read, as
// does ProUnitsystemUnitGet.
ProError ProMdlPrincipalunitsystemGet(ProMdl model, ProUnitsystem* system);
// Only PRO_UNITTYPE_LENGTH is known.
ProError ProUnitsystemUnitGet(ProUnitsystem* system, ProUnitType type, ProUnititem* unit);
// The stamp stays valid until the session is reset.
ProError ProMdlVerstampGet(ProMdl model, ProVerstamp* stamp);
// 1 when both stamps were read from the model unchanged, else 0 (or an
// injected failure code).
int ProVerstampEqual(ProVerstamp a, ProVerstamp b);
// The model's own item: the model type, the model's id, the model.
ProError ProMdlToModelitem(ProMdl model, ProModelitem* item);
// A body's or a model's name; PRO_TK_E_NOT_FOUND for items without one.
ProError ProModelitemNameGet(ProModelitem* item, ProName name);

PRO_END_C_DECLS
