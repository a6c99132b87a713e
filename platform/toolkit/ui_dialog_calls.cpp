// Dialog lifecycle and the adding of components.

#include "platform/toolkit/pro_ui.h"
#include "platform/toolkit/ui_call_support.h"

using namespace standin::toolkit;
using namespace standin::toolkit::ui;

namespace {

// Adds one component to a live dialog, on the dialog itself when layout is null or inside that
// layout otherwise. Checks run in order: a null dialog, component or grid is bad input, a dead
// dialog is not found, a name used anywhere in the dialog is a misuse, and a layout that is
// missing or not a layout is not found. Only when all pass is the component appended.
ProError addComponent(const char* function, const char* dialog, const char* layout, const char* component,
                      const ProUIGridopts* grid, ComponentKind kind) {
    std::string arguments = quoted(dialog) + ", ";
    // The layout shows in the log only for layout adds, so a dialog-level add logs three arguments
    // and a layout add four.
    if (layout != nullptr) arguments += quoted(layout) + ", ";
    arguments += quoted(component) + ", " + gridText(grid);
    return call(function, arguments, [&](Session& s) -> ProError {
        // A null grid is refused even though it was logged as (null) above.
        if (dialog == nullptr || component == nullptr || grid == nullptr) return PRO_TK_BAD_INPUTS;
        Dialog* owner = findDialog(s, function, dialog);
        if (owner == nullptr) return PRO_TK_E_NOT_FOUND;
        // Names are unique across the whole dialog, layouts and their children together, so one
        // name cannot sit in two layouts.
        if (owner->find(component) != nullptr) {
            s.reportMisuse(std::string(function) + ": " + quoted(dialog) + " holds " + quoted(component) + " already");
            return PRO_TK_BAD_INPUTS;
        }
        if (layout != nullptr) {
            const Component* parent = owner->find(layout);
            // A name that exists but belongs to, say, a push button is reported as a missing
            // layout.
            if (parent == nullptr || parent->kind != ComponentKind::Layout) {
                s.reportMisuse(std::string(function) + ": " + quoted(dialog) + " has no layout " + quoted(layout));
                return PRO_TK_E_NOT_FOUND;
            }
        }
        Component added;
        added.name = component;
        added.kind = kind;
        // An empty layout name marks a component placed directly on the dialog.
        added.layout = layout != nullptr ? layout : "";
        // The grid struct is assigned by value, so the caller may reuse its own afterwards.
        added.grid = *grid;
        // Components keep the order in which they were added.
        owner->components.push_back(std::move(added));
        return PRO_TK_NO_ERROR;
    });
}

// A dialog call on a live dialog: `body(dialog)` does the work.
template <typename Body>
ProError onDialog(const char* function, const char* dialog, const std::string& extraArguments, Body body) {
    // Logs and looks up like onComponent but stops at the dialog; body also gets the session for
    // dialog-level bookkeeping.
    std::string arguments = quoted(dialog);
    if (!extraArguments.empty()) arguments += ", " + extraArguments;
    return call(function, arguments, [&](Session& s) -> ProError {
        if (dialog == nullptr) return PRO_TK_BAD_INPUTS;
        Dialog* found = findDialog(s, function, dialog);
        if (found == nullptr) return PRO_TK_E_NOT_FOUND;
        return body(s, *found);
    });
}

}  // namespace

// A null resource file is passed on as an empty name; creating a name that exists and is not
// destroyed is a misuse answered with bad context.
ProError ProUIDialogCreate(const char* dialog, const char* resourceFile) {
    return call("ProUIDialogCreate", quoted(dialog) + ", " + quoted(resourceFile), [&](Session& s) -> ProError {
        if (dialog == nullptr) return PRO_TK_BAD_INPUTS;
        if (!s.dialogs().create(dialog, resourceFile != nullptr ? resourceFile : "")) {
            s.reportMisuse(std::string("ProUIDialogCreate of ") + quoted(dialog) + ", which exists and is not destroyed");
            return PRO_TK_BAD_CONTEXT;
        }
        return PRO_TK_NO_ERROR;
    });
}

ProError ProUIDialogDisableResizing(const char* dialog) {
    // Only sets the flag; the dialog need not be active.
    return onDialog("ProUIDialogDisableResizing", dialog, "", [](Session&, Dialog& found) {
        found.resizingDisabled = true;
        return PRO_TK_NO_ERROR;
    });
}

ProError ProUIDialogActivate(const char* dialog, int* status) {
    // Logged as it starts, so the log shows the calls its actions make after it.
    Dialog* toRun = nullptr;
    // This frame only vets the dialog and remembers it; an active dialog is refused, so activating
    // it again from one of its own actions fails.
    const ProError started = onDialog("ProUIDialogActivate", dialog, status != nullptr ? "status" : "no status", [&](Session& s, Dialog& found) -> ProError {
        if (found.state == DialogState::Active) {
            s.reportMisuse(std::string("ProUIDialogActivate of ") + quoted(dialog) + ", which is active already");
            return PRO_TK_BAD_CONTEXT;
        }
        toRun = &found;
        return PRO_TK_NO_ERROR;
    });
    // On a queued failure or a refusal the frame's result is returned and nothing runs.
    if (started != PRO_TK_NO_ERROR || toRun == nullptr) return started;
    // Activation runs after the frame has logged its result, so the calls the dialog's actions
    // make are not nested inside this call's frame.
    const std::optional<int> handedBack = session().dialogs().activate(*toRun);
    // The status is written only when the caller gave a pointer and activation handed a value
    // back; otherwise *status is untouched and the call still succeeds.
    if (status != nullptr && handedBack) *status = *handedBack;
    return PRO_TK_NO_ERROR;
}

ProError ProUIDialogExit(const char* dialog, int status) {
    return onDialog("ProUIDialogExit", dialog, number(status), [&](Session& s, Dialog& found) -> ProError {
        // Only an active dialog can be asked to exit; the status is logged and passed to the
        // dialog engine with the request.
        if (!s.dialogs().requestExit(found, status)) {
            s.reportMisuse(std::string("ProUIDialogExit of ") + quoted(dialog) + ", which is not active");
            return PRO_TK_BAD_CONTEXT;
        }
        return PRO_TK_NO_ERROR;
    });
}

ProError ProUIDialogDestroy(const char* dialog) {
    return onDialog("ProUIDialogDestroy", dialog, "", [&](Session& s, Dialog& found) -> ProError {
        // An active dialog must be exited before it can be destroyed; destroying one while active
        // is refused with bad context.
        if (!s.dialogs().destroy(found)) {
            s.reportMisuse(std::string("ProUIDialogDestroy of ") + quoted(dialog) + ", which is active");
            return PRO_TK_BAD_CONTEXT;
        }
        return PRO_TK_NO_ERROR;
    });
}

ProError ProUIDialogLabelAdd(const char* dialog, const char* component, ProUIGridopts* grid) {
    // Dialog-level adds pass a null layout, so the component sits on the dialog itself.
    return addComponent("ProUIDialogLabelAdd", dialog, nullptr, component, grid, ComponentKind::Label);
}

ProError ProUIDialogSpinboxAdd(const char* dialog, const char* component, ProUIGridopts* grid) {
    return addComponent("ProUIDialogSpinboxAdd", dialog, nullptr, component, grid, ComponentKind::Spinbox);
}

ProError ProUIDialogSliderAdd(const char* dialog, const char* component, ProUIGridopts* grid) {
    return addComponent("ProUIDialogSliderAdd", dialog, nullptr, component, grid, ComponentKind::Slider);
}

ProError ProUIDialogCheckbuttonAdd(const char* dialog, const char* component, ProUIGridopts* grid) {
    return addComponent("ProUIDialogCheckbuttonAdd", dialog, nullptr, component, grid, ComponentKind::CheckButton);
}

ProError ProUIDialogRadiogroupAdd(const char* dialog, const char* component, ProUIGridopts* grid) {
    return addComponent("ProUIDialogRadiogroupAdd", dialog, nullptr, component, grid, ComponentKind::RadioGroup);
}

ProError ProUIDialogSeparatorAdd(const char* dialog, const char* component, ProUIGridopts* grid) {
    return addComponent("ProUIDialogSeparatorAdd", dialog, nullptr, component, grid, ComponentKind::Separator);
}

ProError ProUIDialogLayoutAdd(const char* dialog, const char* component, ProUIGridopts* grid) {
    return addComponent("ProUIDialogLayoutAdd", dialog, nullptr, component, grid, ComponentKind::Layout);
}

ProError ProUIDialogPushbuttonAdd(const char* dialog, const char* component, ProUIGridopts* grid) {
    return addComponent("ProUIDialogPushbuttonAdd", dialog, nullptr, component, grid, ComponentKind::PushButton);
}

ProError ProUILayoutPushbuttonAdd(const char* dialog, const char* layout, const char* component, ProUIGridopts* grid) {
    // A null layout is refused here, logged with (null) as its only argument, because addComponent
    // would take a null layout as a dialog-level add.
    if (layout == nullptr) return call("ProUILayoutPushbuttonAdd", "(null)", [](Session&) { return PRO_TK_BAD_INPUTS; });
    return addComponent("ProUILayoutPushbuttonAdd", dialog, layout, component, grid, ComponentKind::PushButton);
}

ProError ProUILayoutInputpanelAdd(const char* dialog, const char* layout, const char* component, ProUIGridopts* grid) {
    // Same guard as for layout push buttons: without it a null layout would add the panel to the
    // dialog itself.
    if (layout == nullptr) return call("ProUILayoutInputpanelAdd", "(null)", [](Session&) { return PRO_TK_BAD_INPUTS; });
    return addComponent("ProUILayoutInputpanelAdd", dialog, layout, component, grid, ComponentKind::InputPanel);
}
