/*
 * Declares a C-linkage vellora_ function for each C runtime and Win32 call that tests steer.
 * Unless VELLORA_WIN32_REAL_CALLS is defined, it then redefines each original name as a
 * function-like macro that forwards to its vellora_ counterpart. Any code compiled after this
 * header therefore calls the controls in place of the real functions, with no change to its own
 * source. The files that implement the controls define the macro before any include, so that
 * inside them the original names still reach Windows.
 */
#pragma once
// Windows itself, with the calls tests steer routed through the stand-in's
// controls (failure injection, fixed clocks, records of loads, launches and
// opened keys). Each control passes to the real call unless a test asked
// otherwise, so the code under test runs on Windows' own semantics.
// Files that implement the controls define VELLORA_WIN32_REAL_CALLS first,
// to reach the real calls by their names.

#include "platform/windows/win32/windows_api.h"

extern "C" {

// Each declaration takes the same parameters as the function it redirects, so that the macros
// below can pass their arguments through unchanged.
FILE* vellora_wfopen(const wchar_t* path, const wchar_t* mode);
errno_t vellora_wfopen_s(FILE** stream, const wchar_t* path, const wchar_t* mode);
int vellora_dup(int fd);
int vellora_dup2(int fd, int target);
int vellora_close(int fd);
FILE* vellora_fdopen(int fd, const char* mode);
int vellora_setmode(int fd, int mode);
int vellora_wstat64i32(const wchar_t* path, struct _stat64i32* status);
FILE* vellora_wfsopen(const wchar_t* path, const wchar_t* mode, int shareFlag);
int vellora_fseeki64(FILE* stream, int64_t offset, int origin);
int64_t vellora_ftelli64(FILE* stream);
BOOL vellora_MoveFileExW(LPCWSTR existing, LPCWSTR replacement, DWORD flags);
BOOL vellora_ReplaceFileW(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
                          LPVOID reserved);
BOOL vellora_DeleteFileW(LPCWSTR path);
HANDLE vellora_CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                           DWORD disposition, DWORD flags, HANDLE templateFile);
BOOL vellora_GetFileSecurityW(LPCWSTR name, SECURITY_INFORMATION requested, PSECURITY_DESCRIPTOR descriptor,
                              DWORD length, LPDWORD needed);
BOOL vellora_ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR text, DWORD revision,
                                                                  PSECURITY_DESCRIPTOR* descriptor, PULONG size);
int vellora_commit(int fd);
DWORD vellora_GetFileType(HANDLE file);

DWORD vellora_GetTickCount(void);
int vellora_GetTimeFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR format, LPSTR out,
                           int outSize);
void vellora_Sleep(DWORD milliseconds);

HMODULE vellora_LoadLibraryW(LPCWSTR fileName);
FARPROC vellora_GetProcAddress(HMODULE module, LPCSTR procName);
BOOL vellora_FreeLibrary(HMODULE module);

// The full parameter list is kept so that all ten arguments of a CreateProcessW call forward as
// they are.
BOOL vellora_CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine,
                            LPSECURITY_ATTRIBUTES processAttributes, LPSECURITY_ATTRIBUTES threadAttributes,
                            BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                            LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                            LPPROCESS_INFORMATION processInformation);
BOOL vellora_CloseHandle(HANDLE handle);

LSTATUS vellora_RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
LSTATUS vellora_RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                 LPDWORD dataSize);
LSTATUS vellora_RegCloseKey(HKEY key);

}  // extern "C"

#ifndef VELLORA_WIN32_REAL_CALLS
// Variadic macros pass any argument list through, commas inside casts or nested calls included.
// They expand only where the name is followed by a parenthesis, so a bare name such as a function
// pointer still refers to the real function.
#define _wfopen(...) vellora_wfopen(__VA_ARGS__)
#define _wfopen_s(...) vellora_wfopen_s(__VA_ARGS__)
#define _dup(...) vellora_dup(__VA_ARGS__)
#define _dup2(...) vellora_dup2(__VA_ARGS__)
#define _close(...) vellora_close(__VA_ARGS__)
#define _fdopen(...) vellora_fdopen(__VA_ARGS__)
#define _setmode(...) vellora_setmode(__VA_ARGS__)
#define _wstat64i32(...) vellora_wstat64i32(__VA_ARGS__)
#define _wfsopen(...) vellora_wfsopen(__VA_ARGS__)
#define _fseeki64(...) vellora_fseeki64(__VA_ARGS__)
#define _ftelli64(...) vellora_ftelli64(__VA_ARGS__)
#define MoveFileExW(...) vellora_MoveFileExW(__VA_ARGS__)
#define ReplaceFileW(...) vellora_ReplaceFileW(__VA_ARGS__)
#define DeleteFileW(...) vellora_DeleteFileW(__VA_ARGS__)
#define CreateFileW(...) vellora_CreateFileW(__VA_ARGS__)
#define GetFileSecurityW(...) vellora_GetFileSecurityW(__VA_ARGS__)
// The long name continues on the next line; the backslash must stay the last character of this
// line.
#define ConvertStringSecurityDescriptorToSecurityDescriptorW(...) \
    vellora_ConvertStringSecurityDescriptorToSecurityDescriptorW(__VA_ARGS__)
#define _commit(...) vellora_commit(__VA_ARGS__)
#define GetFileType(...) vellora_GetFileType(__VA_ARGS__)
#define GetTickCount(...) vellora_GetTickCount(__VA_ARGS__)
#define GetTimeFormatA(...) vellora_GetTimeFormatA(__VA_ARGS__)
#define Sleep(...) vellora_Sleep(__VA_ARGS__)
#define LoadLibraryW(...) vellora_LoadLibraryW(__VA_ARGS__)
#define GetProcAddress(...) vellora_GetProcAddress(__VA_ARGS__)
#define FreeLibrary(...) vellora_FreeLibrary(__VA_ARGS__)
#define CreateProcessW(...) vellora_CreateProcessW(__VA_ARGS__)
#define CloseHandle(...) vellora_CloseHandle(__VA_ARGS__)
#define RegOpenKeyExW(...) vellora_RegOpenKeyExW(__VA_ARGS__)
#define RegQueryValueExW(...) vellora_RegQueryValueExW(__VA_ARGS__)
#define RegCloseKey(...) vellora_RegCloseKey(__VA_ARGS__)
#endif
