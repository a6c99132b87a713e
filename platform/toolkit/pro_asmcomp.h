#pragma once
// Component paths: an owner model and one component feature id per level
// below it.

#include "platform/toolkit/pro_types.h"

PRO_BEGIN_C_DECLS

#define PRO_MAX_ASSEM_LEVEL 25

typedef int ProIdTable[PRO_MAX_ASSEM_LEVEL];

typedef struct {
    ProSolid owner;
    ProIdTable comp_id_table;
    int table_num;
} ProAsmcomppath;

// Builds a path of `count` ids (0 to PRO_MAX_ASSEM_LEVEL) below `owner`; the
// owner may be null. The table past `count` is zeroed. Writes nothing on
// failure.
ProError ProAsmcomppathInit(ProSolid owner, const int* ids, int count, ProAsmcomppath* path);

PRO_END_C_DECLS
