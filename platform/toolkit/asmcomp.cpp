/*
 * Fills a component path from an owner and a list of component ids, after the usual Call check.
 * idsText formats the ids for the call's description.
 */
#include <string>

#include "platform/toolkit/pro_asmcomp.h"
#include "platform/toolkit/call.h"

using standin::toolkit::Call;

namespace {

std::string idsText(const int* ids, int count) {
    if (ids == nullptr) return "(null)";
    std::string text = "(";
    // The text is built before the inputs are checked, so at most PRO_MAX_ASSEM_LEVEL ids are read
    // even when count is larger.
    for (int i = 0; i < count && i < PRO_MAX_ASSEM_LEVEL; ++i) {
        if (i > 0) text += " ";
        text += std::to_string(ids[i]);
    }
    return text + ")";
}

}  // namespace

ProError ProAsmcomppathInit(ProSolid owner, const int* ids, int count, ProAsmcomppath* path) {
    Call call("ProAsmcomppathInit", [&] {
        return std::string(owner == nullptr ? "no owner" : "owner") + ", " + idsText(ids, count) + ", " +
               std::to_string(count);
    });
    if (call.failed()) return call.failure();
    // A null ids pointer is accepted only with count 0. This bounds the copy loop below to count
    // entries, at most PRO_MAX_ASSEM_LEVEL.
    if (path == nullptr || count < 0 || count > PRO_MAX_ASSEM_LEVEL || (ids == nullptr && count > 0)) {
        return call.done(PRO_TK_BAD_INPUTS);
    }
    // The path is value-initialized, so entries past count stay zero. It is built in a local copy,
    // so *path changes only on success.
    ProAsmcomppath built{};
    built.owner = owner;
    for (int i = 0; i < count; ++i) built.comp_id_table[i] = ids[i];
    built.table_num = count;
    *path = built;
    return call.done(PRO_TK_NO_ERROR);
}
