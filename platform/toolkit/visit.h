#pragma once
// The visits of the stand-in: records delivered by position, so that records
// an action adds behind join the visit, as Creo's feature visit does; the
// call is logged before its callbacks run, so the log keeps the order of
// calls.

#include <cstddef>

#include "platform/toolkit/call.h"

namespace standin {
namespace toolkit {

// `next(i, more)` gives the i-th handle (null: passed over) and clears
// `more` past the last; the filter skips with PRO_TK_CONTINUE, and any
// result of the action other than PRO_TK_NO_ERROR ends the visit.
template <typename Handle, typename Action, typename Filter, typename Next>
ProError visitInOrder(Call& call, Action action, Filter filter, ProAppData data, Next next) {
    const ProError result = call.done(PRO_TK_NO_ERROR);
    for (std::size_t i = 0;; ++i) {
        bool more = true;
        Handle item = next(i, more);
        if (!more) break;
        if (item == nullptr) continue;
        if (filter != nullptr && filter(item, data) == PRO_TK_CONTINUE) continue;
        if (action(item, PRO_TK_NO_ERROR, data) != PRO_TK_NO_ERROR) break;
    }
    return result;
}

// A visit of model items (features, representations) made on the fly: the
// item handed to the filter and the action is the i-th of `table`.
template <typename Item, typename Table, typename Action, typename Filter>
ProError visitItems(Call& call, const Table& table, int itemType, pro_model* owner, Action action, Filter filter,
                    ProAppData data) {
    Item item{};
    return visitInOrder<Item*>(call, action, filter, data, [&](std::size_t i, bool& more) -> Item* {
        more = i < table.size();
        if (!more) return nullptr;
        item = Item{itemType, table.at(i).id, owner};
        return &item;
    });
}

}  // namespace toolkit
}  // namespace standin
