#pragma once
// The dialogs behind the ProUI calls: each dialog a list of components in
// build order with their kind, grid place, texts and properties, and modal
// activation driven by the scripted user. Activations nest (a dialog opened
// by an action of another runs inside it); actions run only from inside an
// activation, on the user's events; set calls never fire them.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/toolkit/pro_ui.h"

namespace standin {
namespace toolkit {

class ScriptedUser;

enum class ComponentKind { Label, Spinbox, Slider, CheckButton, RadioGroup, Separator, Layout, PushButton, InputPanel };

// "label", "spin box", ..., as snapshots and reports name the kinds.
const char* kindName(ComponentKind kind);

struct UiAction {
    ProUIAction function = nullptr;
    ProAppData appData = nullptr;
};

// Properties are empty until a call sets them, so a snapshot shows exactly
// what the plug-in set.
struct Component {
    std::string name;
    ComponentKind kind = ComponentKind::Label;
    std::string layout;  // empty: placed directly in the dialog
    ProUIGridopts grid = {};
    std::optional<std::wstring> text;
    std::optional<std::wstring> helpText;
    bool unattachedLeft = false;
    bool unattachedRight = false;
    bool enabled = true;
    std::optional<int> inputType;  // spin box, input panel
    // Spin box.
    std::optional<int> digits;
    std::optional<double> doubleValue;
    std::optional<double> increment;
    std::optional<double> fastIncrement;
    std::optional<double> minDouble;
    std::optional<double> maxDouble;
    // Slider.
    std::optional<int> length;
    std::optional<int> minInteger;
    std::optional<int> maxInteger;
    std::optional<int> integerValue;
    std::optional<int> orientation;  // slider, radio group
    bool tracking = false;
    // Check button.
    bool checked = false;
    // Radio group: names and labels in button order.
    std::optional<std::vector<std::string>> names;
    std::optional<std::vector<std::wstring>> labels;
    std::vector<std::string> selectedNames;
    // Input panel.
    std::optional<int> maxLength;
    std::wstring value;
    // Update action of a spin box or slider, activate action of a push button.
    UiAction action;
};

enum class DialogState { Created, Active, Destroyed };

struct Dialog {
    std::string name;
    std::string resourceFile;  // empty: built in code
    bool resizingDisabled = false;
    DialogState state = DialogState::Created;
    bool exitRequested = false;
    int exitStatus = 0;  // as the last ProUIDialogExit (or frame close) gave it
    std::vector<Component> components;  // build order

    Component* find(const std::string& component);
    const Component* find(const std::string& component) const;
};

class DialogEngine {
public:
    DialogEngine();
    ~DialogEngine();
    DialogEngine(const DialogEngine&) = delete;
    DialogEngine& operator=(const DialogEngine&) = delete;

    // Forgets every dialog and the script.
    void clear();

    // The dialog of that name that is not destroyed, or null.
    Dialog* live(const std::string& name);
    // The last dialog of that name, destroyed or not (tests read it after
    // the plug-in is done with it), or null.
    const Dialog* last(const std::string& name) const;
    // Every dialog ever created, in creation order.
    std::vector<const Dialog*> all() const;
    // Names of the active dialogs, outermost first.
    std::vector<std::string> activeDialogs() const;

    // False when a live dialog already has the name.
    bool create(const std::string& name, const std::string& resourceFile);
    // Runs the dialog on the user's events until it is ended (its exit
    // requested by an action, closed by its frame, or left without events,
    // which ends it as cancelled and is reported); then it is no longer
    // active. Returns the status handed back, or none when the frame close
    // hands back none.
    std::optional<int> activate(Dialog& dialog);
    // False when the dialog is not active.
    bool requestExit(Dialog& dialog, int status);
    // False when the dialog is active.
    bool destroy(Dialog& dialog);

    ScriptedUser& user() { return *user_; }

private:
    std::vector<std::unique_ptr<Dialog>> dialogs_;
    std::vector<Dialog*> active_;
    std::unique_ptr<ScriptedUser> user_;
};

}  // namespace toolkit
}  // namespace standin
