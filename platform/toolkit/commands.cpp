/*
 * Registers plug-in commands in the session and attaches a designation and icons to them.
 * ProCmdActionAdd creates the command record and hands back the id that the other two calls look
 * it up by. Each call opens its Call frame first, so an injected failure returns before any
 * argument is checked. ProCmdDesignate resolves its label and help keys against the message file
 * at the time of the call, and it keeps the keys even when no message is found.
 */
#include <string>

#include "platform/toolkit/call.h"
#include "platform/toolkit/pro_command.h"
#include "platform/toolkit/session.h"

using standin::toolkit::Call;
using standin::toolkit::describe;
using standin::toolkit::session;

namespace {

// Gives the command's name for the call log, or a placeholder when the session does not know the
// id, so logging a bad id still yields text.
std::string commandName(uiCmdCmdId command) {
    ui_cmd_command* known = session().findCommand(command);
    return known != nullptr ? known->name : std::string("(unknown command)");
}

}  // namespace

ProError ProCmdActionAdd(const char* name, uiCmdCmdActFn action, uiCmdPriority priority, uiCmdAccessFn access,
                         ProBoolean allowInNonActiveWindow, ProBoolean allowInAccessoryWindow, uiCmdCmdId* command) {
    Call call("ProCmdActionAdd", [&] { return describe(name) + ", priority " + std::to_string(priority) + ", " +
                                     std::to_string(allowInNonActiveWindow) + ", " +
                                     std::to_string(allowInAccessoryWindow); });
    if (call.failed()) return call.failure();
    // Bad inputs are refused before the session is touched, so a refused call adds no command
    // record.
    if (name == nullptr || name[0] == '\0' || action == nullptr || command == nullptr) {
        return call.done(PRO_TK_BAD_INPUTS);
    }
    auto& s = call.session();
    // A name the session already knows but has not marked registered falls through and is added;
    // only a registered name counts as a duplicate, and it is reported as misuse.
    if (ui_cmd_command* known = s.findCommand(std::string(name)); known != nullptr && known->registered) {
        s.reportMisuse(std::string("ProCmdActionAdd: the command ") + name + " is registered already");
        return call.done(PRO_TK_BAD_INPUTS);
    }
    ui_cmd_command* added = s.addCommand(name);
    added->registered = true;
    added->action = action;
    added->access = access;
    added->priority = priority;
    added->allowInNonActiveWindow = allowInNonActiveWindow;
    added->allowInAccessoryWindow = allowInAccessoryWindow;
    *command = added;
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProCmdDesignate(uiCmdCmdId command, const char* labelKey, const char* helpKey, const char* description,
                         const wchar_t* messageFile) {
    Call call("ProCmdDesignate", [&] { return commandName(command) + ", " + describe(labelKey) + ", " + describe(helpKey) + ", " +
                                     describe(description) + ", " + describe(messageFile); });
    if (call.failed()) return call.failure();
    auto& s = call.session();
    ui_cmd_command* known = s.findCommand(command);
    if (known == nullptr || labelKey == nullptr || helpKey == nullptr || description == nullptr ||
        messageFile == nullptr) {
        return call.done(PRO_TK_BAD_INPUTS);
    }
    // Both looked-up texts start empty, so a key missing from the message file leaves its text
    // empty instead of failing the call.
    CommandDesignation designation{labelKey, helpKey, description, messageFile, std::nullopt, std::nullopt};
    if (const std::wstring* label = s.findMessage(messageFile, labelKey)) designation.label = *label;
    if (const std::wstring* help = s.findMessage(messageFile, helpKey)) designation.help = *help;
    // A later designation replaces the earlier one whole.
    known->designation = std::move(designation);
    return call.done(PRO_TK_NO_ERROR);
}

ProError ProCmdIconSet(uiCmdCmdId command, const char* iconFile) {
    Call call("ProCmdIconSet", [&] { return commandName(command) + ", " + describe(iconFile); });
    if (call.failed()) return call.failure();
    ui_cmd_command* known = call.session().findCommand(command);
    if (known == nullptr || iconFile == nullptr) return call.done(PRO_TK_BAD_INPUTS);
    // Icons pile up: each call appends, so setting an icon twice keeps both entries in call order.
    known->icons.push_back(iconFile);
    return call.done(PRO_TK_NO_ERROR);
}
