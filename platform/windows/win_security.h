#pragma once
// Who may use a file: the process's user, read from its token, and
// security descriptors, made from their text form. Here a user is a uid and
// a descriptor carries permission bits, which a new file takes.

#include <cstddef>
#include <cstdint>

#include "platform/windows/win_types.h"

#ifndef _WIN32
typedef void* HLOCAL;
typedef void* PSID;
typedef void* PSECURITY_DESCRIPTOR;
typedef DWORD SECURITY_INFORMATION;
typedef unsigned long* PULONG;

// The process itself, as a handle that needs no closing.
HANDLE GetCurrentProcess();

// The token of the current process (only it), closed with CloseHandle.
#define TOKEN_QUERY 0x0008
BOOL OpenProcessToken(HANDLE process, DWORD access, HANDLE* token);

// The token's user (TokenUser only): a TOKEN_USER whose SID follows it in
// the same buffer. ERROR_INSUFFICIENT_BUFFER with the size needed when
// `length` is too small.
typedef struct _SID_AND_ATTRIBUTES {
    PSID Sid;
    DWORD Attributes;
} SID_AND_ATTRIBUTES;
typedef struct _TOKEN_USER {
    SID_AND_ATTRIBUTES User;
} TOKEN_USER;
typedef enum _TOKEN_INFORMATION_CLASS { TokenUser = 1 } TOKEN_INFORMATION_CLASS;
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID buffer, DWORD length,
                         LPDWORD returned);

// A SID as text, "S-1-5-21-0-0-0-<uid>" here; freed with LocalFree.
BOOL ConvertSidToStringSidW(PSID sid, LPWSTR* text);

// A security descriptor made from its text form; freed with LocalFree.
// Only a protected DACL giving one user full access is known here,
// "D:P(A;;FA;;;<that user's SID>)", and only for the process's own user,
// whom it gives the permissions 0600; any other text fails with
// ERROR_INVALID_PARAMETER.
#define SDDL_REVISION_1 1
BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR text, DWORD revision,
                                                          PSECURITY_DESCRIPTOR* descriptor, PULONG size);

// Frees what the two conversions made: null, or the memory itself
// (ERROR_INVALID_HANDLE) for anything else.
HLOCAL LocalFree(HLOCAL memory);

namespace standin {
// What GetFileSecurityW gives here and CreateFileW takes: a tag, then the
// permission bits.
struct SecurityDescriptor {
    char tag[8] = {'s', 't', 'a', 'n', 'd', '-', 's', 'd'};
    unsigned permissions = 0;
};
// Closes a token OpenProcessToken gave; false for any other handle.
bool closeTokenHandle(HANDLE handle);
// What the calls above handed out and is not given back yet: tokens, and
// memory for LocalFree.
std::size_t openTokens();
std::size_t liveLocalAllocations();
}  // namespace standin
#endif  // _WIN32
