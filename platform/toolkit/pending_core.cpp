/*
 * Holds the current model in a file-local handle that pendingSetCurrent sets and ProMdlCurrentGet
 * reads back, with the session's injected failures and call log applied; ProAsmcomppathTrfGet
 * writes the identity for every path.
 */
#include "platform/toolkit/pending_core.h"

#include "platform/toolkit/session.h"

namespace {
ProMdl current = nullptr;
}

namespace standin {
namespace toolkit {
void pendingSetCurrent(ProMdl model) { current = model; }
}  // namespace toolkit
}  // namespace standin

ProError ProMdlCurrentGet(ProMdl* model) {
    auto& s = standin::toolkit::session();
    // An injected failure wins over every check and leaves *model unwritten.
    if (ProError failure = s.takeFailure("ProMdlCurrentGet")) return s.record("ProMdlCurrentGet", "", failure);
    // A handle the session no longer finds counts as no open model.
    if (current == nullptr || s.findModel(current) == nullptr) return s.record("ProMdlCurrentGet", "", PRO_TK_BAD_CONTEXT);
    *model = current;
    return s.record("ProMdlCurrentGet", "", PRO_TK_NO_ERROR);
}

// Path and direction are ignored, so the matrix is always the identity.
ProError ProAsmcomppathTrfGet(ProAsmcomppath*, ProBoolean, ProMatrix transform) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) transform[r][c] = r == c ? 1.0 : 0.0;
    return PRO_TK_NO_ERROR;
}
