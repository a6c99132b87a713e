#pragma once
// The one header through which the products reach Windows and its C runtime.
// On Windows it would pull in <windows.h>, <io.h> and friends; here it
// declares the stand-in, one sub-header per area.

#include "platform/windows/win_types.h"
#include "platform/windows/win_text.h"
#include "platform/windows/win_crt.h"
#include "platform/windows/win_registry.h"
#include "platform/windows/win_process.h"
#include "platform/windows/win_time.h"
#include "platform/windows/win_filesystem.h"
#include "platform/windows/win_library.h"
