#pragma once
// TEMPORARY until the session core lands: the two model calls the dialogs
// and the animation need, with the core's signatures.

#include "platform/toolkit/pro_asmcomp.h"
#include "platform/toolkit/pro_types.h"

ProError ProMdlCurrentGet(ProMdl* model);
ProError ProAsmcomppathTrfGet(ProAsmcomppath* path, ProBoolean bottom_up, ProMatrix transform);

namespace standin {
namespace toolkit {
void pendingSetCurrent(ProMdl model);
}
}  // namespace standin
