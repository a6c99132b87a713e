#pragma once
// Creo's file dialogs. The user's choice is written into `chosen` (a path
// buffer of PRO_PATH_SIZE characters) only when there is one; a cancel is
// PRO_TK_USER_ABORT with nothing written. Shortcut lists may be null; preset
// folder and file name may be null or empty.

#include "platform/toolkit/pro_types.h"

PRO_BEGIN_C_DECLS

ProError ProFileOpen(const wchar_t* title, const wchar_t* filter, ProPath* shortcutFolders, ProName* shortcutNames,
                     const wchar_t* presetFolder, const wchar_t* presetName, ProPath chosen);
ProError ProFileSave(const wchar_t* title, const wchar_t* filter, ProPath* shortcutFolders, ProName* shortcutNames,
                     const wchar_t* presetFolder, const wchar_t* presetName, ProPath chosen);

PRO_END_C_DECLS
