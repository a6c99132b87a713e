#pragma once
// The one header through which the products reach Windows and its C runtime.
// On Windows it pulls in <windows.h>, <io.h> and friends, with the stand-in's
// controls in front of the calls tests steer (win32/controls.h), or without
// them in the plug-in as it ships (VELLORA_SHIPPING, win32/windows_api.h);
// here it declares the stand-in. Either way each sub-header adds the
// stand-in's controls for its area.

#include "platform/windows/win_types.h"
#include "platform/windows/win_text.h"
#include "platform/windows/win_crt.h"
#include "platform/windows/win_registry.h"
#include "platform/windows/win_process.h"
#include "platform/windows/win_time.h"
#include "platform/windows/win_security.h"
#include "platform/windows/win_filesystem.h"
#include "platform/windows/win_library.h"
