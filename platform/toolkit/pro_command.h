#pragma once
// Commands of the host's user interface.

#include "platform/toolkit/pro_types.h"

// Sets the icon file shown for the command; the last call wins.
ProError ProCmdIconSet(uiCmdCmdId command, const char* iconFile);
