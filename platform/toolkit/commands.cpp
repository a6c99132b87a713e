#include <string>

#include "platform/toolkit/pro_command.h"
#include "platform/toolkit/session.h"

using standin::toolkit::describe;
using standin::toolkit::session;

ProError ProCmdIconSet(uiCmdCmdId command, const char* iconFile) {
    auto& s = session();
    ui_cmd_command* known = s.findCommand(command);
    const std::string args =
        (known != nullptr ? known->name : std::string("(unknown command)")) + ", " + describe(iconFile);
    if (ProError failure = s.takeFailure("ProCmdIconSet")) return s.record("ProCmdIconSet", args, failure);
    if (known == nullptr || iconFile == nullptr) return s.record("ProCmdIconSet", args, PRO_TK_BAD_INPUTS);
    known->icons.push_back(iconFile);
    return s.record("ProCmdIconSet", args, PRO_TK_NO_ERROR);
}
