/*
 * Keeps every dialog ever created and runs modal activations on events pulled from the
 * ScriptedUser. create adds a dialog under a name that no live dialog holds. activate marks the
 * dialog active, pushes it on the active stack and loops, handing each event to apply. The loop
 * stops when an action requests exit, the frame closes, or the script runs dry or targets another
 * dialog. Actions run from apply inside that loop, so an action that activates a second dialog
 * nests another loop on the same script. destroy only marks a dialog, so last() can still read it
 * afterwards.
 */
#include "platform/toolkit/dialog_engine.h"

#include <algorithm>

#include "platform/toolkit/dialog_snapshot.h"
#include "platform/toolkit/scripted_user.h"

namespace standin {
namespace toolkit {

namespace {

// Actions take writable names, as Creo hands them.
void runAction(const UiAction& action, const std::string& dialog, const std::string& component) {
    if (action.function == nullptr) return;
    // The copies give the action buffers it may write into without changing the stored names.
    std::string dialogName = dialog;
    std::string componentName = component;
    action.function(&dialogName[0], &componentName[0], action.appData);
}

}  // namespace

const char* kindName(ComponentKind kind) {
    switch (kind) {
    case ComponentKind::Label: return "label";
    case ComponentKind::Spinbox: return "spin box";
    case ComponentKind::Slider: return "slider";
    case ComponentKind::CheckButton: return "check button";
    case ComponentKind::RadioGroup: return "radio group";
    case ComponentKind::Separator: return "separator";
    case ComponentKind::Layout: return "layout";
    case ComponentKind::PushButton: return "push button";
    case ComponentKind::InputPanel: return "input panel";
    }
    return "component";
}

Component* Dialog::find(const std::string& component) {
    for (Component& known : components) {
        if (known.name == component) return &known;
    }
    return nullptr;
}

const Component* Dialog::find(const std::string& component) const {
    // The const lookup reuses the non-const one, which changes nothing.
    return const_cast<Dialog*>(this)->find(component);
}

DialogEngine::DialogEngine() : user_(std::make_unique<ScriptedUser>()) {}
DialogEngine::~DialogEngine() = default;

void DialogEngine::clear() {
    dialogs_.clear();
    active_.clear();
    user_->clear();
}

Dialog* DialogEngine::live(const std::string& name) {
    for (auto& dialog : dialogs_) {
        // Destroyed dialogs stay in the list, so several may share a name; create keeps at most
        // one of them not destroyed.
        if (dialog->name == name && dialog->state != DialogState::Destroyed) return dialog.get();
    }
    return nullptr;
}

const Dialog* DialogEngine::last(const std::string& name) const {
    // Searched from the back, so among dialogs sharing a name the most recently created one is
    // found.
    for (auto dialog = dialogs_.rbegin(); dialog != dialogs_.rend(); ++dialog) {
        if ((*dialog)->name == name) return dialog->get();
    }
    return nullptr;
}

std::vector<const Dialog*> DialogEngine::all() const {
    std::vector<const Dialog*> found;
    for (const auto& dialog : dialogs_) found.push_back(dialog.get());
    return found;
}

std::vector<std::string> DialogEngine::activeDialogs() const {
    std::vector<std::string> names;
    for (const Dialog* dialog : active_) names.push_back(dialog->name);
    return names;
}

bool DialogEngine::create(const std::string& name, const std::string& resourceFile) {
    // Only a live dialog blocks a name, so a destroyed dialog's name can be created again.
    if (live(name) != nullptr) return false;
    auto dialog = std::make_unique<Dialog>();
    dialog->name = name;
    dialog->resourceFile = resourceFile;
    dialogs_.push_back(std::move(dialog));
    return true;
}

namespace {

// One event on the dialog it reached; false when it does not fit.
bool apply(Dialog& dialog, const DialogEvent& event, ScriptedUser& user) {
    using Kind = DialogEvent::Kind;
    if (event.kind == Kind::Inspect) {
        // Inspect needs no component; it hands the dialog to the script's callback.
        if (event.inspect) event.inspect(dialog);
        return true;
    }
    Component* component = dialog.find(event.component);
    const std::string where = quotedText(dialog.name) + "/" + quotedText(event.component);
    if (component == nullptr) {
        user.report("no component " + where + " for the scripted event");
        return false;
    }
    auto expect = [&](ComponentKind kind) {
        if (component->kind == kind) return true;
        user.report(where + " is a " + kindName(component->kind) + ", not a " + kindName(kind));
        return false;
    };
    switch (event.kind) {
    case Kind::Press:
        if (!expect(ComponentKind::PushButton)) return false;
        if (!component->enabled) {
            user.report("pressed the disabled button " + where);
            return false;
        }
        // The action and both names are copied before the call, so the action may change the
        // component or the dialog without disturbing its own arguments.
        runAction(UiAction(component->action), dialog.name, component->name);
        return true;
    case Kind::SetSpinbox:
        if (!expect(ComponentKind::Spinbox)) return false;
        // The value is stored before the update action runs, so the action reads the new value.
        component->doubleValue = event.number;
        runAction(UiAction(component->action), dialog.name, component->name);
        return true;
    case Kind::SetSlider:
        if (!expect(ComponentKind::Slider)) return false;
        component->integerValue = event.integer;
        runAction(UiAction(component->action), dialog.name, component->name);
        return true;
    case Kind::SetCheck:
        if (!expect(ComponentKind::CheckButton)) return false;
        // Check buttons, radio groups and input panels store the user's choice but fire no action.
        component->checked = event.checked;
        return true;
    case Kind::SelectRadio: {
        if (!expect(ComponentKind::RadioGroup)) return false;
        const auto& names = component->names;
        if (!names || std::find(names->begin(), names->end(), event.radioName) == names->end()) {
            user.report(where + " has no button " + quotedText(event.radioName));
            return false;
        }
        // Selecting replaces any earlier selection with this one name.
        component->selectedNames = {event.radioName};
        return true;
    }
    case Kind::Type:
        if (!expect(ComponentKind::InputPanel)) return false;
        component->value = event.text;
        // Text longer than a non-negative maximum length is cut, so with a maximum of 3, typing
        // "abcde" leaves "abc". A negative maximum leaves the text whole.
        if (component->maxLength && *component->maxLength >= 0 &&
            component->value.size() > static_cast<std::size_t>(*component->maxLength)) {
            component->value.resize(static_cast<std::size_t>(*component->maxLength));
        }
        return true;
    // Neither kind reaches this switch: Inspect returned above, and activate handles CloseFrame
    // itself.
    case Kind::Inspect:
    case Kind::CloseFrame:
        break;
    }
    return true;
}

}  // namespace

std::optional<int> DialogEngine::activate(Dialog& dialog) {
    dialog.state = DialogState::Active;
    // Cleared on entry so that this activation starts with no exit pending.
    dialog.exitRequested = false;
    // Pushed on the stack, so activeDialogs lists nested activations outermost first.
    active_.push_back(&dialog);
    std::optional<int> handedBack;
    bool ended = false;
    auto cancel = [&](const std::string& why) {
        user_->report(why + "; ended as cancelled");
        dialog.exitStatus = PRO_TK_USER_ABORT;
        handedBack = PRO_TK_USER_ABORT;
        ended = true;
    };
    // An action run by apply may call requestExit on this dialog, which ends the loop after that
    // event.
    while (!ended && !dialog.exitRequested) {
        std::optional<DialogEvent> event = user_->nextEvent();
        if (!event) {
            cancel("dialog " + quotedText(dialog.name) + " left open with nothing scripted");
        } else if (event->dialog != dialog.name) {
            cancel("event for " + quotedText(event->dialog) + " reached the active dialog " + quotedText(dialog.name));
        } else if (event->kind == DialogEvent::Kind::CloseFrame) {
            if (event->status) dialog.exitStatus = *event->status;
            // A frame close with no status hands back none and leaves exitStatus as it was.
            handedBack = event->status;
            ended = true;
        } else {
            // A failed event is reported inside apply and skipped; the dialog stays active.
            apply(dialog, *event, *user_);
        }
    }
    // The loop ended through requestExit, so the status it stored is handed back.
    if (!ended) handedBack = dialog.exitStatus;
    active_.erase(std::find(active_.begin(), active_.end(), &dialog));
    // Back to Created, so the dialog can be activated again or destroyed.
    dialog.state = DialogState::Created;
    dialog.exitRequested = false;
    return handedBack;
}

bool DialogEngine::requestExit(Dialog& dialog, int status) {
    if (dialog.state != DialogState::Active) return false;
    dialog.exitRequested = true;
    dialog.exitStatus = status;
    return true;
}

bool DialogEngine::destroy(Dialog& dialog) {
    // An active dialog cannot be destroyed while its activation loop is still running.
    if (dialog.state == DialogState::Active) return false;
    dialog.state = DialogState::Destroyed;
    return true;
}

}  // namespace toolkit
}  // namespace standin
