/*
 * Implements three view calls over the session's model records: copying a view's 4x4 matrix,
 * listing the saved view names into a ledger array, and finding a saved view by name. Each call
 * opens a Call with a lambda that describes its arguments, returns call.failure() when the Call
 * has already failed, refuses an unknown model or a missing output with PRO_TK_BAD_INPUTS, and
 * reports every result through call.done.
 */
#include <algorithm>
#include <string>

#include "platform/toolkit/array_ledger.h"
#include "platform/toolkit/call.h"
#include "platform/toolkit/pro_array.h"
#include "platform/toolkit/pro_view.h"

using standin::toolkit::Call;
using standin::toolkit::session;

ProError ProViewMatrixGet(ProMdl model, ProView view, ProMatrix matrix) {
    // Looked up before the Call is made so that the description lambda can name the view; a null
    // view means the model's shown view.
    pro_view* known = session().findView(view);
    Call call("ProViewMatrixGet", [&] { return session().describeModel(model) + ", " +
                                      (view == nullptr ? std::string("(shown view)")
                                                       : known == nullptr ? std::string("(unknown view)")
                                                                          : standin::toolkit::describe(known->name.c_str())); });
    if (call.failed()) return call.failure();
    pro_model* owner = call.session().findModel(model);
    if (owner == nullptr || matrix == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // A given view must be known and must belong to this model; a view of another model is bad
    // input.
    if (view != nullptr && (known == nullptr || call.session().ownerOf(view) != owner)) {
        return call.done(PRO_TK_BAD_INPUTS);
    }
    // A null view copies the model's current view; any other view copies its own saved matrix.
    const standin::toolkit::Matrix& source = view == nullptr ? owner->currentView : known->matrix;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) matrix[r][c] = source[r][c];
    }
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProViewNamesGet(ProMdl model, ProLine** names, ProLine** alt_names, int* count) {
    Call call("ProViewNamesGet", [&] { return session().describeModel(model); });
    if (call.failed()) return call.failure();
    pro_model* owner = call.session().findModel(model);
    // alt_names must be null because no alternate names are produced, so a non-null pointer is
    // refused.
    if (owner == nullptr || names == nullptr || alt_names != nullptr || count == nullptr) {
        return call.done(PRO_TK_BAD_INPUTS);
    }
    const int size = static_cast<int>(owner->savedViews.size());
    // One ProLine for each saved view, taken from the session's array ledger; a null result is
    // reported as PRO_TK_OUT_OF_MEMORY and leaves *names and *count unset.
    auto* lines = static_cast<ProLine*>(call.session().arrays().allocate(size, sizeof(ProLine), 1));
    if (lines == nullptr) return call.done(PRO_TK_OUT_OF_MEMORY);
    for (int i = 0; i < size; ++i) {
        const std::wstring& name = owner->savedViews[static_cast<std::size_t>(i)]->name;
        // Names are cut to PRO_LINE_SIZE - 1 characters so that the terminator fits; if
        // PRO_LINE_SIZE were 80, a 100-character name would keep its first 79.
        const std::size_t length = std::min<std::size_t>(name.size(), PRO_LINE_SIZE - 1);
        name.copy(lines[i], length);
        lines[i][length] = L'\0';
    }
    *names = lines;
    *count = size;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProViewNameToView(ProMdl model, wchar_t* name, ProView* view) {
    Call call("ProViewNameToView", [&] { return session().describeModel(model) + ", " + standin::toolkit::describe(name); });
    if (call.failed()) return call.failure();
    pro_model* owner = call.session().findModel(model);
    if (owner == nullptr || name == nullptr || view == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // The name must match a stored name exactly; a missing name gives PRO_TK_E_NOT_FOUND and
    // leaves *view untouched.
    const auto found = owner->savedViewsByName.find(name);
    if (found == owner->savedViewsByName.end()) return call.done(PRO_TK_E_NOT_FOUND);
    *view = found->second;
    return call.done(PRO_TK_NO_ERROR);
}
