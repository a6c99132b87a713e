#pragma once
// Run-time library loading. Paths are Windows paths (backslash separators);
// the modules are this machine's shared objects.

#include <string>
#include <vector>

#include "platform/windows/win_types.h"

#ifndef _WIN32
typedef struct HINSTANCE__* HMODULE;

// Null with ERROR_MOD_NOT_FOUND when the file does not load.
HMODULE LoadLibraryW(LPCWSTR fileName);
// Null with ERROR_PROC_NOT_FOUND when the module has no such export.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
BOOL FreeLibrary(HMODULE module);
#endif  // _WIN32

namespace standin {

// Every path handed to LoadLibraryW, in call order (also the failed ones).
std::vector<std::wstring> libraryLoadAttempts();
void clearLibraryLoadAttempts();
// Modules loaded and not yet freed.
int loadedLibraryCount();

}  // namespace standin
