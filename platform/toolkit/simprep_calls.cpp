// Simplified representations: the visit, the user's choice and the data of
// one representation, which the caller holds until ProSimprepdataFree.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/call.h"
#include "platform/toolkit/pro_simprep.h"
#include "platform/toolkit/visit.h"

using standin::toolkit::AllocationLedger;
using standin::toolkit::Allocation;
using standin::toolkit::Call;
using standin::toolkit::SimpRep;
using standin::toolkit::session;

namespace {

// The data handed out: its address is the handle, the items ride along.
struct HeldSimprepData : AllocationLedger::Held {
    // The caller's handle is the address of this member, which lets the ledger's lookup by that
    // pointer return the whole held object, items included.
    ProSimprepdata data{};
    // tkSimprepItemsVisit reads the items from here; they live exactly as long as the held data.
    std::vector<ProSimprepitem> items;
};

// Used only to describe the call, so a null pointer still gets text.
std::string repText(const ProSimprep* rep) {
    if (rep == nullptr) return "(null representation)";
    return "representation " + std::to_string(rep->id) + " of " + session().describeModel(rep->owner);
}

// A handle resolves only when it carries the representation item type and its owner is a session
// model; otherwise it resolves to null.
SimpRep* findRep(const ProSimprep* rep) {
    if (rep == nullptr || rep->type != standin::toolkit::kItemSimprep) return nullptr;
    pro_model* owner = session().findModel(rep->owner);
    return owner == nullptr ? nullptr : owner->simpreps.find(rep->id);
}

ProSimprepitem itemRecord(const standin::toolkit::SimprepItem& item) {
    // The record is zeroed first, so comp_ids slots past the copied path stay zero.
    ProSimprepitem record{};
    std::copy(item.pathIds.begin(), item.pathIds.end(), record.comp_ids);
    record.path_size = item.pathSize;
    record.action = item.action;
    return record;
}

// The dynamic_cast gives null when the ledger entry found for this pointer is not representation
// data.
HeldSimprepData* findData(const ProSimprepdata* data) {
    return dynamic_cast<HeldSimprepData*>(session().ledger().find(Allocation::SimprepData, data));
}

}  // namespace

ProError ProSolidSimprepVisit(ProSolid solid, ProSimprepFilterAction filter, ProSimprepVisitAction action,
                              ProAppData data) {
    Call call("ProSolidSimprepVisit", [&] { return session().describeModel(solid); });
    if (call.failed()) return call.failure();
    pro_model* model = call.session().findModel(solid);
    if (model == nullptr || action == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // The shared item visit walks the model's representation table, with handles tagged as
    // representation items owned by this model.
    return standin::toolkit::visitItems<ProSimprep>(call, model->simpreps, standin::toolkit::kItemSimprep, model,
                                                    action, filter, data);
}

ProError ProSimprepSelect(ProSolid solid, ProSimprep* rep) {
    Call call("ProSimprepSelect", [&] { return session().describeModel(solid); });
    if (call.failed()) return call.failure();
    pro_model* model = call.session().findModel(solid);
    if (model == nullptr || rep == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // Taking the answer consumes it, so each scripted answer serves one call. With none left, the
    // call reports misuse and returns as a user cancel.
    std::optional<standin::toolkit::SimprepAnswer> answer = call.session().takeSimprepAnswer();
    if (!answer) {
        call.session().reportMisuse("ProSimprepSelect with no answer scripted; cancelled");
        return call.done(PRO_TK_USER_ABORT);
    }
    // Without a representation id, *rep is left unchanged and only the scripted code is returned.
    if (answer->repId) {
        // The user chooses among the model's representations only.
        if (model->simpreps.find(*answer->repId) == nullptr) {
            call.session().reportMisuse("ProSimprepSelect scripted with representation " +
                                        std::to_string(*answer->repId) + ", which the model lacks");
            return call.done(PRO_TK_BAD_INPUTS);
        }
        *rep = ProSimprep{standin::toolkit::kItemSimprep, *answer->repId, model};
    }
    // The scripted code is returned as is, even after *rep has been filled.
    return call.done(answer->code);
}

ProError ProSimprepdataGet(ProSimprep* rep, ProSimprepdata** data) {
    Call call("ProSimprepdataGet", [&] { return repText(rep); });
    if (call.failed()) return call.failure();
    const SimpRep* known = findRep(rep);
    if (known == nullptr || data == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // A representation marked unreadable gives PRO_TK_E_NOT_FOUND and hands out nothing.
    if (!known->dataReadable) return call.done(PRO_TK_E_NOT_FOUND);
    auto held = std::make_unique<HeldSimprepData>();
    held->data.deflt = known->defaultAction;
    // Longer names are cut to PRO_NAME_SIZE-1 characters, leaving the last slot for the terminator
    // written next.
    const std::size_t length = std::min<std::size_t>(known->name.size(), PRO_NAME_SIZE - 1);
    known->name.copy(held->data.name, length);
    held->data.name[length] = L'\0';
    for (const standin::toolkit::SimprepItem& item : known->items) held->items.push_back(itemRecord(item));
    // The address is taken before the move. Moving the unique_ptr does not move the object, so the
    // handle stays valid while the ledger owns it until ProSimprepdataFree.
    ProSimprepdata* handle = &held->data;
    call.session().ledger().handOut(Allocation::SimprepData, handle, std::move(held));
    *data = handle;
    return call.done(PRO_TK_NO_ERROR);
}

ProError tkSimprepItemsVisit(ProSimprepdata* data, ProSimprepitemFilterAction filter, ProSimprepitemVisitAction action,
                             ProAppData data_of_caller) {
    Call call("tkSimprepItemsVisit", [&] { return data == nullptr ? "(null data)" : "representation data"; });
    if (call.failed()) return call.failure();
    HeldSimprepData* held = findData(data);
    if (held == nullptr || action == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // The outcome is settled before any callback runs, so the visit returns PRO_TK_NO_ERROR
    // whatever the callbacks return.
    const ProError result = call.done(PRO_TK_NO_ERROR);
    for (const ProSimprepitem& record : held->items) {
        // Each callback gets a copy, so it cannot alter the stored item.
        ProSimprepitem item = record;
        // A filter answering PRO_TK_CONTINUE skips the item, and any action result other than
        // PRO_TK_NO_ERROR ends the visit.
        if (filter != nullptr && filter(&item, data_of_caller) == PRO_TK_CONTINUE) continue;
        if (action(&item, PRO_TK_NO_ERROR, data_of_caller) != PRO_TK_NO_ERROR) break;
    }
    return result;
}

ProError ProSimprepdataFree(ProSimprepdata** data) {
    Call call("ProSimprepdataFree", [&] { return data == nullptr || *data == nullptr ? "(null data)" : "representation data"; });
    if (call.failed()) return call.failure();
    if (data == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // A pointer the ledger does not hold, including one already freed, gives PRO_TK_BAD_INPUTS.
    // *data is cleared only when the release succeeds.
    if (!call.session().releaseAllocation(Allocation::SimprepData, *data, "ProSimprepdataFree")) {
        return call.done(PRO_TK_BAD_INPUTS);
    }
    *data = nullptr;
    return call.done(PRO_TK_NO_ERROR);
}
