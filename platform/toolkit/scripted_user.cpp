/*
 * Builds the scripted user's queues. Each dialog-event method fills a DialogEvent through the
 * local event helper with its kind, dialog and component, sets the one extra field that kind
 * reads, and appends it to the event queue. answerOpen and answerSave append to two separate
 * file-answer queues. The next* methods remove and hand back the oldest entry of their queue
 * through takeFront, or nothing once it is empty, so the engine consumes the script in the order
 * the test wrote it.
 */
#include "platform/toolkit/scripted_user.h"

#include <utility>

#include "platform/toolkit/script_records.h"

namespace standin {
namespace toolkit {

namespace {

// Fills only the fields every kind shares; callers set the field their kind uses on the returned
// copy.
DialogEvent event(DialogEvent::Kind kind, const std::string& dialog, const std::string& component) {
    DialogEvent made;
    made.kind = kind;
    made.dialog = dialog;
    made.component = component;
    return made;
}

}  // namespace

void ScriptedUser::press(const std::string& dialog, const std::string& button) {
    add(event(DialogEvent::Kind::Press, dialog, button));
}

void ScriptedUser::setSpinbox(const std::string& dialog, const std::string& spinbox, double value) {
    DialogEvent made = event(DialogEvent::Kind::SetSpinbox, dialog, spinbox);
    made.number = value;
    add(std::move(made));
}

void ScriptedUser::setSlider(const std::string& dialog, const std::string& slider, int value) {
    DialogEvent made = event(DialogEvent::Kind::SetSlider, dialog, slider);
    made.integer = value;
    add(std::move(made));
}

void ScriptedUser::setCheck(const std::string& dialog, const std::string& button, bool checked) {
    DialogEvent made = event(DialogEvent::Kind::SetCheck, dialog, button);
    made.checked = checked;
    add(std::move(made));
}

void ScriptedUser::selectRadio(const std::string& dialog, const std::string& group, const std::string& name) {
    DialogEvent made = event(DialogEvent::Kind::SelectRadio, dialog, group);
    made.radioName = name;
    add(std::move(made));
}

void ScriptedUser::type(const std::string& dialog, const std::string& panel, const std::wstring& text) {
    DialogEvent made = event(DialogEvent::Kind::Type, dialog, panel);
    made.text = text;
    add(std::move(made));
}

// Inspect and CloseFrame act on the whole dialog, so the component name is left empty.
void ScriptedUser::inspect(const std::string& dialog, std::function<void(Dialog&)> look) {
    DialogEvent made = event(DialogEvent::Kind::Inspect, dialog, std::string());
    made.inspect = std::move(look);
    add(std::move(made));
}

void ScriptedUser::closeFrame(const std::string& dialog, std::optional<int> status) {
    DialogEvent made = event(DialogEvent::Kind::CloseFrame, dialog, std::string());
    // An absent status is stored as absent, which the header reads as "hand back nothing".
    made.status = status;
    add(std::move(made));
}

void ScriptedUser::answerOpen(ProError code, std::optional<std::wstring> path) {
    openAnswers_.push_back(FileAnswer{code, std::move(path)});
}

void ScriptedUser::answerSave(ProError code, std::optional<std::wstring> path) {
    saveAnswers_.push_back(FileAnswer{code, std::move(path)});
}

std::optional<DialogEvent> ScriptedUser::nextEvent() { return takeFront(events_); }
std::optional<FileAnswer> ScriptedUser::nextOpenAnswer() { return takeFront(openAnswers_); }
std::optional<FileAnswer> ScriptedUser::nextSaveAnswer() { return takeFront(saveAnswers_); }

// Also drops the recorded requests and problems, so a test must read them before clearing.
void ScriptedUser::clear() {
    events_.clear();
    openAnswers_.clear();
    saveAnswers_.clear();
    requests_.clear();
    problems_.clear();
}

}  // namespace toolkit
}  // namespace standin
