#pragma once
// Starting programs. CreateProcessW really starts the program named by its
// Windows path (no search along PATH, as on Windows); tests can switch it
// to record the call instead.

#include <string>
#include <vector>

#include "platform/windows/win_types.h"

#ifndef _WIN32
#define CREATE_UNICODE_ENVIRONMENT 0x00000400

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

typedef struct _STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
} STARTUPINFOW, *LPSTARTUPINFOW;

typedef struct _PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

// Starts `applicationName` (a full path). The command line, when given,
// becomes the program's arguments (split at blanks, "quoted" runs kept
// together, its first word the program's own name). A null environment
// passes the caller's; a null directory keeps the caller's. Unless handles
// are inherited, the program gets no open file of the caller's beyond
// standard input, output and error. On success the process and thread
// handles must be closed with CloseHandle. Fails with
// FALSE and ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED or
// ERROR_BAD_EXE_FORMAT.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine,
                    LPSECURITY_ATTRIBUTES processAttributes, LPSECURITY_ATTRIBUTES threadAttributes,
                    BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                    LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation);

// Closes a process or thread handle; FALSE with ERROR_INVALID_HANDLE for a
// handle that is not open.
BOOL CloseHandle(HANDLE handle);

// The id of the calling process.
DWORD GetCurrentProcessId();
#endif  // _WIN32

namespace standin {

enum class ProcessMode {
    Start,   // really start the program (the default)
    Record,  // only record the call and answer as if it had started
};
void setProcessMode(ProcessMode mode);

// One CreateProcessW call as the caller made it (recorded in both modes).
struct ProcessLaunch {
    std::wstring application;       // empty when null
    bool commandLineGiven = false;
    std::wstring commandLine;
    bool processAttributesGiven = false;
    bool threadAttributesGiven = false;
    BOOL inheritHandles = FALSE;
    DWORD creationFlags = 0;
    bool environmentGiven = false;
    bool currentDirectoryGiven = false;
    std::wstring currentDirectory;
    DWORD startupInfoSize = 0;            // the `cb` member
    bool startupInfoOtherwiseZero = false; // every member but `cb` is zero
    bool started = false;                 // the call answered TRUE
    DWORD processId = 0;                  // the started program's process id
};
std::vector<ProcessLaunch> processLaunches();
void clearProcessLaunches();

// Process and thread handles handed out and not yet closed.
size_t openProcessHandles();

// Waits up to `timeoutMs` for a program started by CreateProcessW to end;
// true when it ended, with its exit code (128 + signal when killed).
bool waitForProcessExit(DWORD processId, int timeoutMs, int* exitCode = nullptr);

// Start mode, no records. Handles still open stay valid.
void resetProcesses();

}  // namespace standin
