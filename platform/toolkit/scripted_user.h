#pragma once
// The user at the keyboard, as a test scripts it: events on dialogs, taken
// in order by the innermost active dialog, and answers to the file dialogs.
// Whatever the script does not cover ends as a cancel and is reported, so a
// test fails instead of hanging.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/toolkit/pro_types.h"

namespace standin {
namespace toolkit {

struct Dialog;

struct DialogEvent {
    enum class Kind { Press, SetSpinbox, SetSlider, SetCheck, SelectRadio, Type, Inspect, CloseFrame };
    Kind kind = Kind::Press;
    std::string dialog;
    std::string component;
    double number = 0.0;            // SetSpinbox
    int integer = 0;                // SetSlider
    bool checked = false;           // SetCheck
    std::string radioName;          // SelectRadio
    std::wstring text;              // Type
    std::optional<int> status;      // CloseFrame: what the activation hands back, if anything
    std::function<void(Dialog&)> inspect;  // Inspect
};

// What a file dialog answers: a code, and a path written into the caller's
// buffer when there is one (a cancel writes none).
struct FileAnswer {
    ProError code = PRO_TK_USER_ABORT;
    std::optional<std::wstring> path;
};

// What the plug-in handed a file dialog.
struct FileDialogRequest {
    std::string function;  // "ProFileOpen" or "ProFileSave"
    std::wstring title;
    std::wstring filter;
    bool shortcutFolders = false;  // a list was passed
    bool shortcutNames = false;
    std::wstring presetFolder;
    std::wstring presetName;
};

class ScriptedUser {
public:
    // Dialog events, each naming its dialog and component.
    void press(const std::string& dialog, const std::string& button);
    // Stores the value, then fires the update action, as a change by hand does.
    void setSpinbox(const std::string& dialog, const std::string& spinbox, double value);
    void setSlider(const std::string& dialog, const std::string& slider, int value);
    // Store only.
    void setCheck(const std::string& dialog, const std::string& button, bool checked);
    void selectRadio(const std::string& dialog, const std::string& group, const std::string& name);
    // Cut at the panel's maximum length, as the keyboard would stop.
    void type(const std::string& dialog, const std::string& panel, const std::wstring& text);
    // Lets the test read (or change) the live dialog at this point.
    void inspect(const std::string& dialog, std::function<void(Dialog&)> look);
    // Closes the window by its frame: no action runs, and the activation
    // hands back `status`, or nothing at all (the caller's preset stays).
    void closeFrame(const std::string& dialog, std::optional<int> status = PRO_TK_USER_ABORT);

    // File-dialog answers, one per call, in order.
    void answerOpen(ProError code, std::optional<std::wstring> path = std::nullopt);
    void answerSave(ProError code, std::optional<std::wstring> path = std::nullopt);

    // For the engine and the file dialogs.
    std::optional<DialogEvent> nextEvent();
    std::optional<FileAnswer> nextOpenAnswer();
    std::optional<FileAnswer> nextSaveAnswer();
    void recordRequest(FileDialogRequest request) { requests_.push_back(std::move(request)); }
    void report(std::string problem) { problems_.push_back(std::move(problem)); }

    // What is left of the script, what was asked, what went wrong.
    std::size_t pendingEvents() const { return events_.size(); }
    std::size_t pendingAnswers() const { return openAnswers_.size() + saveAnswers_.size(); }
    const std::vector<FileDialogRequest>& requests() const { return requests_; }
    // Unscripted activations and file dialogs, events that do not fit the
    // dialog they reach (wrong dialog, unknown component, disabled button).
    const std::vector<std::string>& problems() const { return problems_; }

    void clear();

private:
    void add(DialogEvent event) { events_.push_back(std::move(event)); }

    std::deque<DialogEvent> events_;
    std::deque<FileAnswer> openAnswers_;
    std::deque<FileAnswer> saveAnswers_;
    std::vector<FileDialogRequest> requests_;
    std::vector<std::string> problems_;
};

}  // namespace toolkit
}  // namespace standin
