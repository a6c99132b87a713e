/*
 * Feature and assembly-component queries. Each query looks up the session's Feature record from
 * the handle's owner, type and id, and copies one field out. ProSolidFeatVisit passes the model's
 * feature list to the shared visitItems walker. ProAsmcomppathTrfGet walks a component path down
 * from its top model, one component id per level, and multiplies the placements into a single 4x4
 * transform. Unknown handles or null outputs give PRO_TK_BAD_INPUTS through call.done, so the
 * result is logged.
 */
#include <string>

#include "platform/toolkit/call.h"
#include "platform/toolkit/pro_feature.h"
#include "platform/toolkit/visit.h"

using standin::toolkit::Call;
using standin::toolkit::Feature;
using standin::toolkit::Matrix;
using standin::toolkit::session;

namespace {

std::string featureText(const ProFeature* feature) {
    if (feature == nullptr) return "(null feature)";
    // Log text for the handle; a null handle is described without being read.
    return "feature " + std::to_string(feature->id) + " of " + session().describeModel(feature->owner);
}

Feature* findFeature(const ProFeature* feature) {
    // Passes owner, type and id together to the session lookup, so the record must match all
    // three; a null handle finds nothing.
    return feature == nullptr ? nullptr : session().findFeature(feature->owner, feature->type, feature->id);
}

}  // namespace

ProError ProSolidFeatVisit(ProSolid solid, ProFeatureVisitAction action, ProFeatureFilterAction filter,
                           ProAppData data) {
    Call call("ProSolidFeatVisit", [&] { return session().describeModel(solid); });
    if (call.failed()) return call.failure();
    pro_model* model = call.session().findModel(solid);
    // Only a null action is refused here; the filter and data go to visitItems unchanged.
    if (model == nullptr || action == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    return standin::toolkit::visitItems<ProFeature>(call, model->features, standin::toolkit::kItemFeature, model,
                                                    action, filter, data);
}

ProError ProFeatureTypeGet(ProFeature* feature, ProFeattype* type) {
    Call call("ProFeatureTypeGet", [&] { return featureText(feature); });
    if (call.failed()) return call.failure();
    const Feature* known = findFeature(feature);
    if (known == nullptr || type == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    *type = known->type;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProFeatureStatusGet(ProFeature* feature, ProFeatStatus* status) {
    Call call("ProFeatureStatusGet", [&] { return featureText(feature); });
    if (call.failed()) return call.failure();
    const Feature* known = findFeature(feature);
    if (known == nullptr || status == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    *status = known->status;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProAsmcompMdlGet(ProAsmcomp* component, ProMdl* model) {
    Call call("ProAsmcompMdlGet", [&] { return featureText(component); });
    if (call.failed()) return call.failure();
    const Feature* known = findFeature(component);
    if (known == nullptr || model == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // Only component features carry a model. Any other type is PRO_TK_BAD_INPUTS, while a
    // component whose model is unset is PRO_TK_E_NOT_FOUND.
    if (known->type != standin::toolkit::kFeatureComponent) return call.done(PRO_TK_BAD_INPUTS);
    if (known->componentModel == nullptr) return call.done(PRO_TK_E_NOT_FOUND);
    *model = known->componentModel;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProAsmcomppathTrfGet(ProAsmcomppath* path, ProBoolean bottom_up, ProMatrix transform) {
    // The argument text is built before the Call, reading the id table only up to
    // PRO_MAX_ASSEM_LEVEL entries, so a bad table_num cannot read past comp_id_table.
    std::string args = "(null path)";
    if (path != nullptr) {
        args = session().describeModel(path->owner) + " (";
        for (int i = 0; i < path->table_num && i < PRO_MAX_ASSEM_LEVEL; ++i) {
            args += (i > 0 ? " " : "") + std::to_string(path->comp_id_table[i]);
        }
        args += ")";
    }
    Call call("ProAsmcomppathTrfGet", [&] { return args + ", " + std::to_string(bottom_up); });
    if (call.failed()) return call.failure();
    // Only the bottom-up transform is given; any other bottom_up value is PRO_TK_BAD_INPUTS.
    if (path == nullptr || transform == nullptr || bottom_up != PRO_B_TRUE) return call.done(PRO_TK_BAD_INPUTS);
    pro_model* level = call.session().findModel(path->owner);
    // A table_num of 0 passes this check and gives back the identity matrix.
    if (level == nullptr || path->table_num < 0 || path->table_num > PRO_MAX_ASSEM_LEVEL) {
        return call.done(PRO_TK_BAD_INPUTS);
    }
    // Row vectors: the lowest placement applies first, so it stands leftmost.
    Matrix product = standin::toolkit::identityMatrix();
    for (int i = 0; i < path->table_num; ++i) {
        const Feature* component = level->features.find(path->comp_id_table[i]);
        if (component == nullptr || component->type != standin::toolkit::kFeatureComponent ||
            component->componentModel == nullptr) {
            return call.done(PRO_TK_E_NOT_FOUND);
        }
        // For ids (5, 9), the product is P5 after the first step and P9 * P5 after the second. A
        // row vector in the deepest model therefore goes through P9 first, then P5.
        product = standin::toolkit::multiply(component->placement, product);
        // The next id is looked up among the features of the model that this component places.
        level = component->componentModel;
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) transform[r][c] = product[r][c];
    }
    return call.done(PRO_TK_NO_ERROR);
}
