#include <algorithm>
#include <string>

#include "platform/toolkit/call.h"
#include "platform/toolkit/pro_model.h"

using standin::toolkit::Call;
using standin::toolkit::session;

namespace {

void copyName(const std::wstring& text, wchar_t* out) {
    // Keeps at most PRO_NAME_SIZE - 1 characters and always writes a terminator, so out must hold
    // PRO_NAME_SIZE wchar_t. A name of PRO_NAME_SIZE + 5 characters keeps its first PRO_NAME_SIZE
    // - 1.
    const std::size_t length = std::min<std::size_t>(text.size(), PRO_NAME_SIZE - 1);
    text.copy(out, length);
    out[length] = L'\0';
}

// Reached from ProModelitemNameGet's Call, which is built before item is checked, so a null item
// is described instead of dereferenced.
std::string itemText(const ProModelitem* item) {
    if (item == nullptr) return "(null item)";
    return "item " + std::to_string(item->type) + " " + std::to_string(item->id) + " of " +
           session().describeModel(item->owner);
}

}  // namespace

ProError ProMdlCurrentGet(ProMdl* model) {
    Call call("ProMdlCurrentGet");
    if (call.failed()) return call.failure();
    // A null output is reported before a missing current model, which answers PRO_TK_BAD_CONTEXT.
    if (model == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    if (call.session().current() == nullptr) return call.done(PRO_TK_BAD_CONTEXT);
    *model = call.session().current();
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProModeCurrentGet(ProMode* mode) {
    Call call("ProModeCurrentGet");
    if (call.failed()) return call.failure();
    if (mode == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // The mode is read from the session, but it is only given while a current model exists.
    if (call.session().current() == nullptr) return call.done(PRO_TK_BAD_CONTEXT);
    *mode = call.session().mode();
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProMdlNameGet(ProMdl model, ProName name) {
    Call call("ProMdlNameGet", [&] { return session().describeModel(model); });
    if (call.failed()) return call.failure();
    pro_model* known = call.session().findModel(model);
    // An unknown handle and a null output give the same PRO_TK_BAD_INPUTS.
    if (known == nullptr || name == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    copyName(known->name, name);
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProMdlTypeGet(ProMdl model, ProMdlType* type) {
    Call call("ProMdlTypeGet", [&] { return session().describeModel(model); });
    if (call.failed()) return call.failure();
    pro_model* known = call.session().findModel(model);
    if (known == nullptr || type == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    *type = known->type;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProMdlPrincipalunitsystemGet(ProMdl model, ProUnitsystem* system) {
    Call call("ProMdlPrincipalunitsystemGet", [&] { return session().describeModel(model); });
    if (call.failed()) return call.failure();
    pro_model* known = call.session().findModel(model);
    if (known == nullptr || system == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // A model without a length unit has no principal unit system.
    if (!known->lengthUnit) return call.done(PRO_TK_E_NOT_FOUND);
    // The system only names its model. ProUnitsystemUnitGet looks that model up again, so it
    // answers PRO_TK_BAD_INPUTS if the model is no longer known.
    system->owner = known;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProUnitsystemUnitGet(ProUnitsystem* system, ProUnitType type, ProUnititem* unit) {
    // The lambda checks system for null itself, because it describes the arguments before they are
    // checked.
    Call call("ProUnitsystemUnitGet", [&] { return (system == nullptr ? std::string("(null system)") : session().describeModel(system->owner)) + ", " +
                  std::to_string(type); });
    if (call.failed()) return call.failure();
    if (system == nullptr || unit == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    pro_model* known = call.session().findModel(system->owner);
    if (known == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // Only the length unit is answered; any other unit type, or a model without a unit, gives
    // PRO_TK_E_NOT_FOUND.
    if (type != PRO_UNITTYPE_LENGTH || !known->lengthUnit) return call.done(PRO_TK_E_NOT_FOUND);
    copyName(*known->lengthUnit, unit->name);
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProMdlVerstampGet(ProMdl model, ProVerstamp* stamp) {
    Call call("ProMdlVerstampGet", [&] { return session().describeModel(model); });
    if (call.failed()) return call.failure();
    pro_model* known = call.session().findModel(model);
    if (known == nullptr || stamp == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    *stamp = call.session().stampOf(*known);
    return call.done(PRO_TK_NO_ERROR);
}

// Returns an int, not a ProError: 1 for equal and 0 otherwise. When the Call has failed, its
// failure code is returned as that int.
int ProVerstampEqual(ProVerstamp a, ProVerstamp b) {
    Call call("ProVerstampEqual");
    if (call.failed()) return call.failure();
    const pro_verstamp* first = call.session().findVerstamp(a);
    const pro_verstamp* second = call.session().findVerstamp(b);
    // A stamp the session does not know is reported as misuse and answered as not equal, not as an
    // error code.
    if (first == nullptr || second == nullptr) {
        call.session().reportMisuse("ProVerstampEqual of a stamp the session did not hand out");
        return call.done(0);
    }
    // Equal only for the same model at the same counter, so stamps of two models never match, and
    // a model touched between reads gives differing counters.
    return call.done(first->model == second->model && first->counter == second->counter ? 1 : 0);
}

ProError ProMdlToModelitem(ProMdl model, ProModelitem* item) {
    Call call("ProMdlToModelitem", [&] { return session().describeModel(model); });
    if (call.failed()) return call.failure();
    pro_model* known = call.session().findModel(model);
    if (known == nullptr || item == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    *item = ProModelitem{known->type, known->id, known};
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProModelitemNameGet(ProModelitem* item, ProName name) {
    Call call("ProModelitemNameGet", [&] { return itemText(item); });
    if (call.failed()) return call.failure();
    if (item == nullptr || name == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    pro_model* owner = call.session().findModel(item->owner);
    if (owner == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // A body is looked up by id among its owner's bodies. An unknown body gives PRO_TK_BAD_INPUTS;
    // a body without a name gives PRO_TK_GENERAL_ERROR.
    if (item->type == standin::toolkit::kItemBody) {
        const standin::toolkit::Body* body = owner->bodies.find(item->id);
        if (body == nullptr) return call.done(PRO_TK_BAD_INPUTS);
        if (!body->name) return call.done(PRO_TK_GENERAL_ERROR);
        copyName(*body->name, name);
        return call.done(PRO_TK_NO_ERROR);
    }
    // The model's own item, as ProMdlToModelitem builds it.
    if (item->type == owner->type && item->id == owner->id) {
        copyName(owner->name, name);
        return call.done(PRO_TK_NO_ERROR);
    }
    // Any other item, such as a feature or surface, has no name here.
    return call.done(PRO_TK_E_NOT_FOUND);
}
