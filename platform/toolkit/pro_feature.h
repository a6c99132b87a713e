#pragma once
// Features in feature order, components and their placement.

#include "platform/toolkit/pro_asmcomp.h"
#include "platform/toolkit/pro_model.h"

PRO_BEGIN_C_DECLS

typedef int ProFeattype;
typedef int ProFeatStatus;
typedef ProFeature ProAsmcomp;
typedef void* ProAppData;

// The filter returns PRO_TK_CONTINUE to skip a feature; the action returns
// PRO_TK_NO_ERROR to go on (anything else ends the visit).
typedef ProError (*ProFeatureVisitAction)(ProFeature* feature, ProError status, ProAppData data);
typedef ProError (*ProFeatureFilterAction)(ProFeature* feature, ProAppData data);

// Every feature of the model in feature order (suppressed and
// non-component ones included), each handed by pointer to a copy of its item.
ProError ProSolidFeatVisit(ProSolid solid, ProFeatureVisitAction action, ProFeatureFilterAction filter,
                           ProAppData data);
ProError ProFeatureTypeGet(ProFeature* feature, ProFeattype* type);
ProError ProFeatureStatusGet(ProFeature* feature, ProFeatStatus* status);
// The placed model; fails for a feature that is no component.
ProError ProAsmcompMdlGet(ProAsmcomp* component, ProMdl* model);
// bottom_up PRO_B_TRUE: the transform from the last component's coordinates
// into the path owner's, the product of the placements from the bottom
// level up. An empty path gives the identity; an id that is no component of
// its level fails and writes nothing.
ProError ProAsmcomppathTrfGet(ProAsmcomppath* path, ProBoolean bottom_up, ProMatrix transform);

PRO_END_C_DECLS
