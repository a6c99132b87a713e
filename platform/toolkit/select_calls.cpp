// Picks, answered from the scripted user's queue.

#include <algorithm>
#include <string>

#include "platform/toolkit/call.h"
#include "platform/toolkit/pro_select.h"

using standin::toolkit::Call;
using standin::toolkit::session;

// Logs the call, refuses null outputs or no open model, then takes one scripted pick answer. A
// missing answer is reported and ends as a cancel, a non-success code is returned as is, and only
// a successful answer writes the outputs.
ProError ProSelect(const char* option, int max_count, ProSelection* p_in_sel, ProSelFunctions* sel_func,
                   ProSelectionEnv sel_env, ProSelAppAction appl_act_data, ProSelection** p_sel, int* p_n_sel) {
    // The option is quoted in the log, or shown as (null); for example option "part" with
    // max_count 1 logs "part", 1.
    Call call("ProSelect", [&] { return (option == nullptr ? std::string("(null)") : "\"" + std::string(option) + "\"") + ", " +
                               std::to_string(max_count); });
    if (call.failed()) return call.failure();
    (void)p_in_sel;
    (void)sel_func;
    (void)sel_env;
    (void)appl_act_data;
    // Every pick is made under the current model, so with no model open there is nothing to pick
    // from.
    pro_model* top = call.session().current();
    if (option == nullptr || p_sel == nullptr || p_n_sel == nullptr || top == nullptr) {
        return call.done(PRO_TK_BAD_INPUTS);
    }
    std::optional<standin::toolkit::PickAnswer> answer = call.session().takePickAnswer();
    if (!answer) {
        call.session().reportMisuse("ProSelect with no answer scripted; cancelled");
        return call.done(PRO_TK_USER_ABORT);
    }
    // A scripted cancel or other error returns before p_sel and p_n_sel are written.
    if (answer->code != PRO_TK_NO_ERROR) return call.done(answer->code);
    // A negative max_count skips the check; with max_count 1 and two scripted picks the call fails
    // and is reported.
    if (max_count >= 0 && answer->picks.size() > static_cast<std::size_t>(max_count)) {
        call.session().reportMisuse("ProSelect scripted with more picks than the caller allows");
        return call.done(PRO_TK_BAD_INPUTS);
    }
    *p_sel = call.session().keepPicks(top, answer->picks);
    *p_n_sel = static_cast<int>(answer->picks.size());
    return call.done(PRO_TK_NO_ERROR);
}

// The log text is built before the Call so it can name the pick's ids; ids 3 and 7 give "pick (3
// 7)".
ProError ProSelectionAsmcomppathGet(ProSelection selection, ProAsmcomppath* path) {
    pro_selection* known = session().findSelection(selection);
    std::string args = "(unknown selection)";
    if (known != nullptr) {
        args = "pick (";
        for (std::size_t i = 0; i < known->pathIds.size(); ++i) {
            args += (i > 0 ? " " : "") + std::to_string(known->pathIds[i]);
        }
        args += ")";
    }
    Call call("ProSelectionAsmcomppathGet", [&] { return args; });
    if (call.failed()) return call.failure();
    if (known == nullptr || path == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // A pick marked unreadable fails with path left untouched.
    if (!known->pathReadable) return call.done(PRO_TK_E_NOT_FOUND);
    ProAsmcomppath made{};
    made.owner = known->top;
    // The ids keep the order the pick listed them in, and table_num holds their count.
    std::copy(known->pathIds.begin(), known->pathIds.end(), made.comp_id_table);
    made.table_num = static_cast<int>(known->pathIds.size());
    *path = made;
    return call.done(PRO_TK_NO_ERROR);
}
