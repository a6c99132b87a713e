/*
 * Decides which of an assembly's simplified representations governs the traversal, and records
 * that representation's default action and per-component actions on the root frame.
 * chooseSimplifiedRep first counts the representations with visitSimprep. It then reads the chosen
 * representation's data and fills the root's action map through recordSimprepItemAction.
 */
#include "creo_plugin/SimplifiedRep.h"

#include "creo_plugin/ExportRoutes.h"
#include "creo_plugin/TraversalFrame.h"

namespace {

constexpr int kNoRepresentationAction = 2;

void showEverything(TraversalFrame& root) {
    // This is the same default action set whenever no representation can be read.
    root.simprepDefaultAction = kNoRepresentationAction;
    root.visible = true;
}

}  // namespace

ProError visitSimprep(ProSimprep* rep, ProError, ProAppData data) {
    auto* visit = static_cast<SimprepVisitData*>(data);
    // The first representation is copied only while the count is still 0. Later visits only raise
    // the count.
    if (*visit->count == 0) *visit->first = *rep;
    ++*visit->count;
    return PRO_TK_NO_ERROR;
}

ProError recordSimprepItemAction(ProSimprepitem* item, ProError, ProAppData data) {
    auto* target = static_cast<SimprepItemData*>(data);
    // Items with a path size of -1 are skipped and never enter the map.
    if (item->path_size == -1) return PRO_TK_NO_ERROR;
    ComponentPath path{};
    // An item whose component path cannot be built is skipped. The visit goes on with the next
    // item.
    if (ProAsmcomppathInit(target->owner, item->comp_ids, item->path_size, &path) != PRO_TK_NO_ERROR) {
        return PRO_TK_NO_ERROR;
    }
    (*target->actions)[path] = item->action;
    return PRO_TK_NO_ERROR;
}

bool chooseSimplifiedRep(ProMdl model, TraversalFrame& root) {
    ProSimprep rep{};
    int count = 0;
    SimprepVisitData visit{&rep, &count};
    ProSolidSimprepVisit(model, nullptr, visitSimprep, &visit);
    if (count == 0) {
        showEverything(root);
        return true;
    }
    // With exactly one representation it is used without asking. Aborting the selection gives
    // false and leaves the root untouched.
    if (count > 1 && ProSimprepSelect(model, &rep) == PRO_TK_USER_ABORT) return false;
    // Only the representation with id -1 leaves the root visible.
    root.visible = rep.id == -1;
    ProSimprepdata* data = nullptr;
    if (ProSimprepdataGet(&rep, &data) != PRO_TK_NO_ERROR) {
        showEverything(root);
        return true;
    }
    root.simprepDefaultAction = data->deflt;
    SimprepItemData items{root.simprepActionsRef, model};
    tkSimprepItemsVisit(data, nullptr, recordSimprepItemAction, &items);
    ProSimprepdataFree(&data);
    return true;
}
