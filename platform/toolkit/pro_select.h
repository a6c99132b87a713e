#pragma once
// Picks by the user: ProSelect and the component path of a picked item.

#include "platform/toolkit/pro_asmcomp.h"
#include "platform/toolkit/pro_types.h"

PRO_BEGIN_C_DECLS

typedef struct pro_sel_functions* ProSelFunctions;
typedef struct pro_selection_env* ProSelectionEnv;
typedef struct pro_sel_app_action* ProSelAppAction;

// Lets the user pick up to `max_count` items (-1: no limit) of the kinds
// `option` names ("prt_or_asm": parts and assemblies of the current model).
// The array written to *p_sel is Creo's, valid until the next ProSelect; the
// caller never frees it. A cancel is PRO_TK_USER_ABORT with nothing written.
ProError ProSelect(const char* option, int max_count, ProSelection* p_in_sel, ProSelFunctions* sel_func,
                   ProSelectionEnv sel_env, ProSelAppAction appl_act_data, ProSelection** p_sel, int* p_n_sel);
// The path from the current top model to the picked item; no ids when the
// top model itself was picked.
ProError ProSelectionAsmcomppathGet(ProSelection selection, ProAsmcomppath* path);

PRO_END_C_DECLS
