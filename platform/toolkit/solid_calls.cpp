/*
 * Solid-level toolkit calls that collect bodies and visit a solid's surfaces, quilts, facet sets
 * and facets, reading the feature, flags and outline of those items. Each call opens a Call with a
 * description, returns early when the Call reports failure, and resolves its handles through the
 * session, answering PRO_TK_BAD_INPUTS when a handle or output pointer is missing. Visits run
 * through visitInOrder, given a step function that yields the i-th handle and sets whether one
 * exists. Surface visits walk an id list from a body, a quilt or the model's solidSurfaceOrder.
 * The calls read records the session builders made, and only ProSolidBodiesCollect allocates
 * memory for the caller.
 */
#include <string>

#include "platform/toolkit/array_ledger.h"
#include "platform/toolkit/call.h"
#include "platform/toolkit/pro_solid.h"
#include "platform/toolkit/solid_text.h"
#include "platform/toolkit/visit.h"

using standin::toolkit::Body;
using standin::toolkit::Call;
using standin::toolkit::Feature;
using standin::toolkit::itemText;
using standin::toolkit::kItemBody;
using standin::toolkit::kItemFeature;
using standin::toolkit::kItemQuilt;
using standin::toolkit::kItemSurface;
using standin::toolkit::quiltText;
using standin::toolkit::session;
using standin::toolkit::surfaceText;
using standin::toolkit::visitInOrder;

namespace {

// Visits every record of a model's table in the order it was added.
template <typename Handle, typename Table, typename Action, typename Filter>
ProError visitTable(Call& call, const Table& table, Action action, Filter filter, ProAppData data) {
    // Records are yielded by position in add order, and more turns false once i reaches the table
    // size, which ends the visit.
    return visitInOrder<Handle>(call, action, filter, data, [&](std::size_t i, bool& more) -> Handle {
        more = i < table.size();
        return more ? &table.at(i) : nullptr;
    });
}

ProError visitSurfaceIds(Call& call, pro_model& model, const std::vector<int>& ids, ProSurfaceVisitAction action,
                         ProSurfaceFilterAction filter, ProAppData data) {
    // Ids are walked in list order. An id with no surface in the model still reports more as true,
    // with a null handle for that step.
    return visitInOrder<ProSurface>(call, action, filter, data, [&](std::size_t i, bool& more) -> ProSurface {
        more = i < ids.size();
        return more ? model.surfaces.find(ids[i]) : nullptr;
    });
}

// The geometry record behind a surface or quilt item, through its feature id.
const int* featureIdOf(const ProGeomitem* item, pro_model* owner) {
    // Gives the address of the record's featureId. The result is null for item kinds other than
    // surface or quilt, and for an id the owner lacks.
    if (item == nullptr || owner == nullptr) return nullptr;
    if (item->type == kItemSurface) {
        const pro_surface* surface = owner->surfaces.find(item->id);
        return surface == nullptr ? nullptr : &surface->featureId;
    }
    if (item->type == kItemQuilt) {
        const pro_quilt* quilt = owner->quilts.find(item->id);
        return quilt == nullptr ? nullptr : &quilt->featureId;
    }
    return nullptr;
}

}  // namespace

ProError ProSolidBodiesCollect(ProSolid solid, ProSolidBody** bodies) {
    Call call("ProSolidBodiesCollect", [&] { return session().describeModel(solid); });
    if (call.failed()) return call.failure();
    pro_model* model = call.session().findModel(solid);
    if (model == nullptr || bodies == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // A model marked with unreadable bodies answers PRO_TK_GENERAL_ERROR before anything is
    // allocated.
    if (!model->bodiesReadable) return call.done(PRO_TK_GENERAL_ERROR);
    const int count = static_cast<int>(model->bodies.size());
    // The array comes from the session's array ledger, one element per body. A null result from
    // the ledger is reported as out of memory.
    auto* array = static_cast<ProSolidBody*>(call.session().arrays().allocate(count, sizeof(ProSolidBody), 1));
    if (array == nullptr) return call.done(PRO_TK_OUT_OF_MEMORY);
    // Each handle carries the body item type, the body's id and the owning model, in table order.
    for (int i = 0; i < count; ++i) array[i] = ProSolidBody{kItemBody, model->bodies.at(i).id, model};
    *bodies = array;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProSolidBodySurfaceVisit(ProSolidBody* body, ProSurfaceVisitAction action, ProAppData data) {
    Call call("ProSolidBodySurfaceVisit", [&] { return itemText(body); });
    if (call.failed()) return call.failure();
    pro_model* model = body == nullptr ? nullptr : call.session().findModel(body->owner);
    const Body* record = model == nullptr || body->type != kItemBody ? nullptr : model->bodies.find(body->id);
    if (record == nullptr || action == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // Surfaces come in the body's surfaceIds order, with no filter.
    return visitSurfaceIds(call, *model, record->surfaceIds, action, nullptr, data);
}

ProError ProSolidSurfaceVisit(ProSolid solid, ProSurfaceVisitAction action, ProSurfaceFilterAction filter,
                              ProAppData data) {
    Call call("ProSolidSurfaceVisit", [&] { return session().describeModel(solid); });
    if (call.failed()) return call.failure();
    pro_model* model = call.session().findModel(solid);
    if (model == nullptr || action == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // The model's solidSurfaceOrder is in creation order unless setSolidSurfaceOrder replaced it.
    return visitSurfaceIds(call, *model, model->solidSurfaceOrder, action, filter, data);
}

ProError ProSolidQuiltVisit(ProSolid solid, ProQuiltVisitAction action, ProQuiltFilterAction filter, ProAppData data) {
    Call call("ProSolidQuiltVisit", [&] { return session().describeModel(solid); });
    if (call.failed()) return call.failure();
    pro_model* model = call.session().findModel(solid);
    if (model == nullptr || action == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    return visitTable<ProQuilt>(call, model->quilts, action, filter, data);
}

ProError ProQuiltSurfaceVisit(ProQuilt quilt, ProSurfaceVisitAction action, ProSurfaceFilterAction filter,
                              ProAppData data) {
    Call call("ProQuiltSurfaceVisit", [&] { return quiltText(quilt); });
    if (call.failed()) return call.failure();
    pro_quilt* record = call.session().findQuilt(quilt);
    if (record == nullptr || action == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // The quilt's owner comes from the session, so the ids resolve against that model's surfaces.
    return visitSurfaceIds(call, *call.session().ownerOf(quilt), record->surfaceIds, action, filter, data);
}

ProError ProSolidFacetsetVisit(ProSolid solid, ProFacetsetVisitAction action, ProFacetsetFilterAction filter,
                               ProAppData data) {
    Call call("ProSolidFacetsetVisit", [&] { return session().describeModel(solid); });
    if (call.failed()) return call.failure();
    pro_model* model = call.session().findModel(solid);
    if (model == nullptr || action == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    return visitTable<ProFacetSet>(call, model->facetSets, action, filter, data);
}

ProError ProFacetsetFacetVisit(ProFacetSet facetSet, ProFacetVisitAction action, ProFacetFilterAction filter,
                               ProAppData data) {
    // The record is looked up before the Call is opened so the description lambda can name the set
    // by id.
    const pro_facet_set* record = session().findFacetSet(facetSet);
    Call call("ProFacetsetFacetVisit", [&] { return record == nullptr ? std::string("(unknown facet set)")
                                                         : "facet set " + std::to_string(record->id); });
    if (call.failed()) return call.failure();
    if (record == nullptr || action == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    return visitInOrder<ProFacet>(call, action, filter, data, [&](std::size_t i, bool& more) -> ProFacet {
        more = i < record->facets.size();
        return more ? record->facets[i].get() : nullptr;
    });
}

ProError ProQuiltIdGet(ProQuilt quilt, int* id) {
    Call call("ProQuiltIdGet", [&] { return quiltText(quilt); });
    if (call.failed()) return call.failure();
    const pro_quilt* record = call.session().findQuilt(quilt);
    if (record == nullptr || id == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    *id = record->id;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProSurfaceToGeomitem(ProSolid solid, ProSurface surface, ProGeomitem* item) {
    Call call("ProSurfaceToGeomitem", [&] { return surfaceText(surface); });
    if (call.failed()) return call.failure();
    const pro_surface* record = call.session().findSurface(surface);
    // The surface must belong to the model behind the given solid, and the geometry item is then
    // stamped with that solid as owner.
    if (record == nullptr || item == nullptr || record->owner != call.session().findModel(solid)) {
        return call.done(PRO_TK_BAD_INPUTS);
    }
    *item = ProGeomitem{kItemSurface, record->id, solid};
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProQuiltToGeomitem(ProSolid solid, ProQuilt quilt, ProGeomitem* item) {
    Call call("ProQuiltToGeomitem", [&] { return quiltText(quilt); });
    if (call.failed()) return call.failure();
    const pro_quilt* record = call.session().findQuilt(quilt);
    // As for surfaces, the quilt's owner must be the model behind the given solid.
    if (record == nullptr || item == nullptr || call.session().ownerOf(quilt) != call.session().findModel(solid)) {
        return call.done(PRO_TK_BAD_INPUTS);
    }
    *item = ProGeomitem{kItemQuilt, record->id, solid};
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProGeomitemFeatureGet(ProGeomitem* item, ProFeature* feature) {
    Call call("ProGeomitemFeatureGet", [&] { return itemText(item); });
    if (call.failed()) return call.failure();
    pro_model* owner = item == nullptr ? nullptr : call.session().findModel(item->owner);
    const int* featureId = featureIdOf(item, owner);
    if (featureId == nullptr || feature == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    *feature = ProFeature{kItemFeature, *featureId, owner};
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProGeomitemIsInactive(ProGeomitem* item, ProBoolean* inactive) {
    Call call("ProGeomitemIsInactive", [&] { return itemText(item); });
    if (call.failed()) return call.failure();
    pro_model* owner = item == nullptr ? nullptr : call.session().findModel(item->owner);
    if (owner == nullptr || inactive == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // Only surface and quilt items carry an inactive flag; any other item type, or an id the owner
    // lacks, gives PRO_TK_BAD_INPUTS.
    if (item->type == kItemSurface && owner->surfaces.find(item->id) != nullptr) {
        *inactive = owner->surfaces.find(item->id)->inactive ? PRO_B_TRUE : PRO_B_FALSE;
        return call.done(PRO_TK_NO_ERROR);
    }
    if (item->type == kItemQuilt && owner->quilts.find(item->id) != nullptr) {
        *inactive = owner->quilts.find(item->id)->inactive ? PRO_B_TRUE : PRO_B_FALSE;
        return call.done(PRO_TK_NO_ERROR);
    }
    return call.done(PRO_TK_BAD_INPUTS);
}

ProError ProModelitemIsHidden(ProModelitem* item, ProBoolean* hidden) {
    Call call("ProModelitemIsHidden", [&] { return itemText(item); });
    if (call.failed()) return call.failure();
    pro_model* owner = item == nullptr ? nullptr : call.session().findModel(item->owner);
    if (owner == nullptr || hidden == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // Quilts are tried first, and any other item type is looked up through findFeature with the
    // item's type and id.
    if (item->type == kItemQuilt && owner->quilts.find(item->id) != nullptr) {
        *hidden = owner->quilts.find(item->id)->hidden ? PRO_B_TRUE : PRO_B_FALSE;
        return call.done(PRO_TK_NO_ERROR);
    }
    if (const Feature* feature = call.session().findFeature(owner, item->type, item->id)) {
        *hidden = feature->hidden ? PRO_B_TRUE : PRO_B_FALSE;
        return call.done(PRO_TK_NO_ERROR);
    }
    return call.done(PRO_TK_BAD_INPUTS);
}

ProError ProQuiltIsBackupgeometry(ProQuilt quilt, ProBoolean* backup) {
    Call call("ProQuiltIsBackupgeometry", [&] { return quiltText(quilt); });
    if (call.failed()) return call.failure();
    const pro_quilt* record = call.session().findQuilt(quilt);
    if (record == nullptr || backup == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // An unset backup flag answers PRO_TK_E_NOT_FOUND rather than false.
    if (!record->backupGeometry) return call.done(PRO_TK_E_NOT_FOUND);
    *backup = *record->backupGeometry ? PRO_B_TRUE : PRO_B_FALSE;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProSolidOutlineGet(ProSolid solid, Pro3dPnt outline[2]) {
    Call call("ProSolidOutlineGet", [&] { return session().describeModel(solid); });
    if (call.failed()) return call.failure();
    const pro_model* model = call.session().findModel(solid);
    if (model == nullptr || outline == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // A model whose outline was never set through setOutline answers PRO_TK_E_NOT_FOUND.
    if (!model->outline) return call.done(PRO_TK_E_NOT_FOUND);
    // Corner 0 is the lower point and corner 1 the upper, as given to setOutline.
    for (int corner = 0; corner < 2; ++corner) {
        for (int axis = 0; axis < 3; ++axis) outline[corner][axis] = (*model->outline)[corner][axis];
    }
    return call.done(PRO_TK_NO_ERROR);
}
