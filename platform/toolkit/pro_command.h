#pragma once
// Commands of the host's user interface: registered by name with an action
// and an access function, given a label and help from a message file, and
// shown with an icon.

#include "platform/toolkit/pro_types.h"

PRO_BEGIN_C_DECLS

// What the user interface passes an action; the plug-in reads none of it.
typedef struct ui_cmd_value* uiCmdValue;
typedef int (*uiCmdCmdActFn)(uiCmdCmdId command, uiCmdValue* value, void* data);

typedef int uiCmdAccessMode;
typedef int uiCmdAccessState;
#define ACCESS_REMOVE 0
#define ACCESS_INVISIBLE 1
#define ACCESS_UNAVAILABLE 2
#define ACCESS_AVAILABLE 3
typedef uiCmdAccessState (*uiCmdAccessFn)(uiCmdAccessMode mode);

typedef int uiCmdPriority;

// Registers a command under a name not yet known; writes its id.
ProError ProCmdActionAdd(const char* name, uiCmdCmdActFn action, uiCmdPriority priority, uiCmdAccessFn access,
                         ProBoolean allowInNonActiveWindow, ProBoolean allowInAccessoryWindow, uiCmdCmdId* command);
// The command's label and help: keys of `messageFile`, and a description.
ProError ProCmdDesignate(uiCmdCmdId command, const char* labelKey, const char* helpKey, const char* description,
                         const wchar_t* messageFile);
// Sets the icon file shown for the command; the last call wins.
ProError ProCmdIconSet(uiCmdCmdId command, const char* iconFile);

PRO_END_C_DECLS
