// The file dialogs, answered from the scripted user's queues.

#include <string>

#include "platform/toolkit/pro_file_dialog.h"
#include "platform/toolkit/scripted_user.h"
#include "platform/toolkit/session.h"
#include "platform/toolkit/ui_call_support.h"

using namespace standin::toolkit;
using standin::toolkit::ui::call;
using standin::toolkit::ui::quoted;

namespace {

// A null text is recorded as empty, so the request record never holds a null.
std::wstring textOf(const wchar_t* text) { return text != nullptr ? text : L""; }

ProError fileDialog(const char* function, const wchar_t* title, const wchar_t* filter, ProPath* shortcutFolders,
                    ProName* shortcutNames, const wchar_t* presetFolder, const wchar_t* presetName, ProPath chosen) {
    // The log shows only whether the shortcut arrays are present, never their contents.
    const std::string arguments = quoted(title) + ", " + quoted(filter) + ", " +
                                  (shortcutFolders != nullptr ? "folders" : "(null)") + ", " +
                                  (shortcutNames != nullptr ? "names" : "(null)") + ", " + quoted(presetFolder) +
                                  ", " + quoted(presetName);
    return call(function, arguments, [&](Session& s) -> ProError {
        // Checked before the request is recorded, so a call with no output buffer takes no
        // scripted answer from the queue.
        if (chosen == nullptr) return PRO_TK_BAD_INPUTS;
        // Recorded before an answer is taken, so tests see what was asked even when the dialog
        // ends cancelled.
        s.user().recordRequest(FileDialogRequest{function, textOf(title), textOf(filter), shortcutFolders != nullptr,
                                                 shortcutNames != nullptr, textOf(presetFolder), textOf(presetName)});
        // The queue is chosen by name: ProFileOpen reads the open queue, and any other name reads
        // the save queue.
        const bool open = std::string(function) == "ProFileOpen";
        std::optional<FileAnswer> answer = open ? s.user().nextOpenAnswer() : s.user().nextSaveAnswer();
        // An empty queue acts like the user cancelling. It is reported and returns
        // PRO_TK_USER_ABORT.
        if (!answer) {
            s.user().report(std::string(function) + " " + quoted(title) + " with no answer scripted; cancelled");
            return PRO_TK_USER_ABORT;
        }
        // An answer without a path leaves `chosen` untouched and returns only its scripted code.
        if (answer->path) {
            // The dialog's field holds PRO_PATH_SIZE - 1 characters: a longer
            // name cannot be chosen, and the dialog ends without a choice.
            if (answer->path->size() > PRO_PATH_SIZE - 1) {
                s.user().report(std::string(function) + " " + quoted(title) + " cannot return a path of " +
                                std::to_string(answer->path->size()) + " characters (at most " +
                                std::to_string(PRO_PATH_SIZE - 1) + "); cancelled");
                return PRO_TK_USER_ABORT;
            }
            // copy writes no terminator. The next line adds one at index size(), which the check
            // above keeps at PRO_PATH_SIZE - 1 or less.
            answer->path->copy(chosen, answer->path->size());
            chosen[answer->path->size()] = L'\0';
        }
        // The scripted code is returned even when a path was copied, so a script can pair a path
        // with any result.
        return answer->code;
    });
}

}  // namespace

// ProFileOpen and ProFileSave share fileDialog; the name passed on chooses the answer queue and
// names the call in the log.
ProError ProFileOpen(const wchar_t* title, const wchar_t* filter, ProPath* shortcutFolders, ProName* shortcutNames,
                     const wchar_t* presetFolder, const wchar_t* presetName, ProPath chosen) {
    return fileDialog("ProFileOpen", title, filter, shortcutFolders, shortcutNames, presetFolder, presetName, chosen);
}

ProError ProFileSave(const wchar_t* title, const wchar_t* filter, ProPath* shortcutFolders, ProName* shortcutNames,
                     const wchar_t* presetFolder, const wchar_t* presetName, ProPath chosen) {
    return fileDialog("ProFileSave", title, filter, shortcutFolders, shortcutNames, presetFolder, presetName, chosen);
}
