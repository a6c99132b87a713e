// Starting programs with the stand-in's records, record-only mode and
// injected failures: on Windows in front of the real CreateProcessW, here
// over posix_spawn.
#define VELLORA_WIN32_REAL_CALLS
#include "platform/windows/win_process.h"

#include "platform/windows/win_faults.h"
#include "platform/windows/win_filesystem.h"
#include "platform/windows/win_path.h"
#include "platform/windows/win_text.h"
#include "platform/windows/win_utf8.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The process's own environment, handed to posix_spawn when CreateProcessW gets no environment
// block.
extern char** environ;
#endif

namespace {

enum class HandleKind { Process, Thread };

// What a handed-out handle value stands for: the process or the thread of the launch with this
// process id.
struct HandleRecord {
    HandleKind kind;
    DWORD processId;
};

// The one shared state of all calls below, guarded by mutex. mode chooses between really starting
// programs and only recording them. launches keeps every CreateProcessW call, failed ones too.
// handles maps each handed-out handle value to its record until CloseHandle removes it. Record
// mode takes its process ids from nextRecordedId, counting up from 0x40000000.
struct ProcessTable {
    std::mutex mutex;
    standin::ProcessMode mode = standin::ProcessMode::Start;
    std::vector<standin::ProcessLaunch> launches;
    std::map<uintptr_t, HandleRecord> handles;
    // Handle values count up by 4 from 0x1000: the first launch gets 0x1000 for its process and
    // 0x1004 for its thread.
    uintptr_t nextHandle = 0x1000;
    DWORD nextRecordedId = 0x40000000;
#ifdef _WIN32
    std::set<HANDLE> started;               // real handles handed out, not yet closed
    std::map<DWORD, HANDLE> waitable;       // a process handle of our own per started program
#else
    std::set<pid_t> running;           // started children not yet reaped
    std::map<pid_t, int> exitCodes;    // reaped children
#endif
};

ProcessTable& table() {
    static ProcessTable state;
    return state;
}

// True when every member except cb is zero. memcmp also compares padding bytes, so the memset
// keeps blank's padding zero, and nonzero padding in the caller's structure counts as a nonzero
// member.
bool otherMembersZero(const STARTUPINFOW& info) {
    STARTUPINFOW blank;
    std::memset(&blank, 0, sizeof blank);
    blank.cb = info.cb;
    return std::memcmp(&blank, &info, sizeof blank) == 0;
}

// Takes the next value and records it; the caller holds the table's mutex.
HANDLE newHandle(ProcessTable& state, HandleKind kind, DWORD processId) {
    const uintptr_t value = state.nextHandle;
    state.nextHandle += 4;
    state.handles[value] = HandleRecord{kind, processId};
    return reinterpret_cast<HANDLE>(value);
}

// A process and a thread handle of the stand-in's own for the program.
void handOutHandles(ProcessTable& state, LPPROCESS_INFORMATION processInformation, DWORD processId) {
    // The process handle is made first, so it always gets the lower of the two values.
    processInformation->hProcess = newHandle(state, HandleKind::Process, processId);
    processInformation->hThread = newHandle(state, HandleKind::Thread, processId);
}

#ifdef _WIN32
// Nothing to collect on Windows: the system keeps the exit status with the process handle.
void reapEnded(ProcessTable&) {}

// Starts the program through Windows itself; keeps a handle of its own so
// that waitForProcessExit still finds the program after the caller closed
// the handles it got.
DWORD startProgram(ProcessTable& state, standin::ProcessLaunch& launch, LPCWSTR applicationName,
                   LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                   LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                   LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                   LPPROCESS_INFORMATION processInformation) {
    // On failure the system's error is returned, so CreateProcessW records the launch and sets
    // that same error.
    if (!CreateProcessW(applicationName, commandLine, processAttributes, threadAttributes, inheritHandles,
                        creationFlags, environment, currentDirectory, startupInfo, processInformation)) {
        return GetLastError();
    }
    launch.processId = processInformation->dwProcessId;
    // The real handles are tracked so that openProcessHandles counts them until CloseHandle erases
    // them.
    state.started.insert(processInformation->hProcess);
    state.started.insert(processInformation->hThread);
    HANDLE own = nullptr;
    // The duplicate is the handle waitForProcessExit uses. If duplication fails nothing is stored,
    // and waiting for this program then returns false.
    if (DuplicateHandle(GetCurrentProcess(), processInformation->hProcess, GetCurrentProcess(), &own, 0, FALSE,
                        DUPLICATE_SAME_ACCESS)) {
        state.waitable[launch.processId] = own;
    }
    return ERROR_SUCCESS;
}
#else
// Windows command-line splitting, simplified: blanks separate words, a
// double quote starts or ends a run in which blanks are kept.
std::vector<std::string> splitCommandLine(const std::wstring& commandLine) {
    // Quotes are dropped and backslashes are ordinary characters. Example: a "b c"d gives "a",
    // then "b cd": the space inside quotes is kept and d joins the same word. A lone pair of
    // quotes gives one empty word, since a quote sets inWord.
    std::vector<std::string> words;
    std::wstring word;
    bool inWord = false;
    bool quoted = false;
    for (wchar_t c : commandLine) {
        if (c == L'"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == L' ' || c == L'\t') && !quoted) {
            if (inWord) words.push_back(standin::toUtf8(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(standin::toUtf8(word));
    return words;
}

// "NAME=value\0...\0\0", narrow or (CREATE_UNICODE_ENVIRONMENT) wide.
std::vector<std::string> environmentBlock(const void* block, bool wide) {
    std::vector<std::string> entries;
    if (wide) {
        for (const wchar_t* p = static_cast<const wchar_t*>(block); *p != L'\0'; p += std::wcslen(p) + 1) {
            entries.push_back(standin::toUtf8(p));
        }
    } else {
        for (const char* p = static_cast<const char*>(block); *p != '\0'; p += std::strlen(p) + 1) {
            entries.emplace_back(p);
        }
    }
    return entries;
}

// Maps posix_spawn's error number to a Windows error; any value not listed becomes
// ERROR_INVALID_PARAMETER.
DWORD windowsError(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    default: return ERROR_INVALID_PARAMETER;
    }
}

// A normal exit gives its status; a signal gives 128 plus its number, e.g. 137 for signal 9;
// anything else gives -1.
int exitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Collects the children that have ended, so none lingers as a zombie.
void reapEnded(ProcessTable& state) {
    // WNOHANG keeps this from blocking. A result equal to the pid means the child ended: its code
    // is saved and it leaves running. A negative result drops the child without a code, so waiting
    // for it returns false. Zero means it still runs.
    for (auto it = state.running.begin(); it != state.running.end();) {
        int status = 0;
        const pid_t done = waitpid(*it, &status, WNOHANG);
        if (done == *it) {
            state.exitCodes[*it] = exitCodeOf(status);
            it = state.running.erase(it);
        } else if (done < 0) {
            it = state.running.erase(it);
        } else {
            ++it;
        }
    }
}

// Starts the program; 0 and its pid, or an errno value.
int spawnProgram(const standin::ProcessLaunch& launch, LPVOID environment, DWORD creationFlags, pid_t& pid) {
    // launch.application is the name the caller gave, or the command line's first word, filled in
    // by startProgram.
    const std::string program = standin::nativePath(launch.application.c_str());
    if (program.empty()) return ENOENT;

    std::vector<std::string> arguments;
    // argv is the whole split command line, program word included. Without a command line, or when
    // it splits to nothing, argv holds only the program path. argv points into arguments, which
    // lives until posix_spawn returns.
    if (launch.commandLineGiven) arguments = splitCommandLine(launch.commandLine);
    if (arguments.empty()) arguments.push_back(program);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    argv.push_back(nullptr);

    std::vector<std::string> environmentEntries;
    std::vector<char*> envp;
    // A null environment inherits this process's environ; otherwise the block is parsed, as wide
    // text when CREATE_UNICODE_ENVIRONMENT is set.
    char** envPointer = environ;
    if (environment != nullptr) {
        environmentEntries = environmentBlock(environment, (creationFlags & CREATE_UNICODE_ENVIRONMENT) != 0);
        for (std::string& entry : environmentEntries) envp.push_back(&entry[0]);
        envp.push_back(nullptr);
        envPointer = envp.data();
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Without inheritance the program gets none of its parent's handles, as
    // on Windows: not even standard input, output and error, which would keep
    // a pipe that the caller reads open for as long as the program runs.
    if (!launch.inheritHandles) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    }
    // The directory string is kept in a local so that its text stays alive until posix_spawn runs.
    std::string directory;
    if (launch.currentDirectoryGiven) {
        directory = standin::nativePath(launch.currentDirectory.c_str());
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    }
    // posix_spawn returns an error number, not -1 with errno; 0 means the child started and pid is
    // set.
    const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envPointer);
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

// Starts the program; on success processInformation holds handles of the
// stand-in's own.
DWORD startProgram(ProcessTable& state, standin::ProcessLaunch& launch, LPCWSTR applicationName,
                   LPWSTR /*commandLine*/, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                   DWORD creationFlags, LPVOID environment, LPCWSTR, LPSTARTUPINFOW,
                   LPPROCESS_INFORMATION processInformation) {
    // Only when no application name is given: the first word, quotes removed, becomes the program,
    // and the full command line still becomes argv.
    if (applicationName == nullptr) {
        // The program is the command line's first word.
        const std::vector<std::string> words = splitCommandLine(launch.commandLine);
        if (!words.empty()) launch.application = standin::fromUtf8(words[0]);
    }
    pid_t pid = 0;
    const int spawnError = spawnProgram(launch, environment, creationFlags, pid);
    if (spawnError != 0) return windowsError(spawnError);
    launch.processId = static_cast<DWORD>(pid);
    // The pid joins running so that reapEnded collects it; the caller receives handle values from
    // the table, not system handles.
    state.running.insert(pid);
    handOutHandles(state, processInformation, launch.processId);
    return ERROR_SUCCESS;
}
#endif

}  // namespace

// All arguments are copied into the launch first, so even rejected calls appear in
// processLaunches. The checks run in order: an injected failure (ERROR_FILE_NOT_FOUND), missing
// startup or process information or a missing name and command line (ERROR_INVALID_PARAMETER),
// record mode, then a real start.
BOOL STANDIN_CALL(CreateProcessW)(LPCWSTR applicationName, LPWSTR commandLine,
                                  LPSECURITY_ATTRIBUTES processAttributes,
                                  LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles,
                                  DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory,
                                  LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInformation) {
    standin::ProcessLaunch launch;
    launch.application = applicationName != nullptr ? applicationName : L"";
    launch.commandLineGiven = commandLine != nullptr;
    if (commandLine != nullptr) launch.commandLine = commandLine;
    launch.processAttributesGiven = processAttributes != nullptr;
    launch.threadAttributesGiven = threadAttributes != nullptr;
    launch.inheritHandles = inheritHandles;
    launch.creationFlags = creationFlags;
    launch.environmentGiven = environment != nullptr;
    launch.currentDirectoryGiven = currentDirectory != nullptr;
    if (currentDirectory != nullptr) launch.currentDirectory = currentDirectory;
    // Without startup information the size stays at its default, and the call then fails with
    // ERROR_INVALID_PARAMETER.
    if (startupInfo != nullptr) {
        launch.startupInfoSize = startupInfo->cb;
        launch.startupInfoOtherwiseZero = otherMembersZero(*startupInfo);
    }

    ProcessTable& state = table();
    // The lock is held for the whole call, the start included, so concurrent calls cannot
    // interleave their launches or handle values; finished children are collected first.
    std::lock_guard<std::mutex> lock(state.mutex);
    reapEnded(state);
    DWORD error = ERROR_SUCCESS;
    if (standin::consumeFailure("CreateProcessW")) {
        error = ERROR_FILE_NOT_FOUND;
    } else if (startupInfo == nullptr || processInformation == nullptr ||
               (applicationName == nullptr && commandLine == nullptr)) {
        error = ERROR_INVALID_PARAMETER;
    } else if (state.mode == standin::ProcessMode::Record) {
        // Record mode runs nothing: the id comes from the counter and the handles are taken from
        // the table.
        launch.processId = state.nextRecordedId++;
        handOutHandles(state, processInformation, launch.processId);
    } else {
        error = startProgram(state, launch, applicationName, commandLine, processAttributes, threadAttributes,
                             inheritHandles, creationFlags, environment, currentDirectory, startupInfo,
                             processInformation);
    }

    // A failed call is still recorded, with started left false.
    if (error != ERROR_SUCCESS) {
        state.launches.push_back(launch);
        SetLastError(error);
        return FALSE;
    }
    launch.started = true;
    state.launches.push_back(launch);
    processInformation->dwProcessId = launch.processId;
    // The thread id reported is the process id.
    processInformation->dwThreadId = launch.processId;
    return TRUE;
}

// Checks run in order: collect ended children, an injected failure, then the table's own handles.
// Closing a table handle twice finds nothing the second time and falls through to the checks
// below.
BOOL STANDIN_CALL(CloseHandle)(HANDLE handle) {
    ProcessTable& state = table();
    std::lock_guard<std::mutex> lock(state.mutex);
    reapEnded(state);
    if (standin::consumeFailure("CloseHandle")) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (state.handles.erase(reinterpret_cast<uintptr_t>(handle)) != 0) return TRUE;
#ifdef _WIN32
    // Any other handle is Windows' own to close or refuse.
    state.started.erase(handle);
    return CloseHandle(handle);
#else
    // Other values are tried as file handles, then as token handles; neither gives
    // ERROR_INVALID_HANDLE.
    if (standin::closeFileHandle(handle) || standin::closeTokenHandle(handle)) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
#endif
}

#ifndef _WIN32
DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }
#endif

namespace standin {

// Affects only later CreateProcessW calls; programs already started keep running.
void setProcessMode(ProcessMode mode) {
    ProcessTable& state = table();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.mode = mode;
}

std::vector<ProcessLaunch> processLaunches() {
    ProcessTable& state = table();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.launches;
}

void clearProcessLaunches() {
    ProcessTable& state = table();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.launches.clear();
}

// Counts table handles not yet closed, plus on Windows the system handles from real starts not yet
// closed.
size_t openProcessHandles() {
    ProcessTable& state = table();
    std::lock_guard<std::mutex> lock(state.mutex);
#ifdef _WIN32
    return state.handles.size() + state.started.size();
#else
    return state.handles.size();
#endif
}

#ifdef _WIN32
// Only programs this process really started, with a duplicated handle, are found; record-mode ids
// return false. A negative timeout becomes 0, a single check. False on timeout or wait failure;
// exitCode is left unchanged if the exit code cannot be read.
bool waitForProcessExit(DWORD processId, int timeoutMs, int* exitCode) {
    HANDLE process = nullptr;
    {
        ProcessTable& state = table();
        std::lock_guard<std::mutex> lock(state.mutex);
        auto found = state.waitable.find(processId);
        if (found == state.waitable.end()) return false;  // not started by us
        process = found->second;
    }
    if (WaitForSingleObject(process, static_cast<DWORD>(timeoutMs < 0 ? 0 : timeoutMs)) != WAIT_OBJECT_0) {
        return false;
    }
    DWORD code = 0;
    if (exitCode != nullptr && GetExitCodeProcess(process, &code)) *exitCode = static_cast<int>(code);
    return true;
}
#else
// Polls every 2 ms, collecting ended children each time, until an exit code is found or the
// deadline passes. Codes stay in exitCodes, so a repeated wait still succeeds. A pid neither
// running nor collected returns false at once. A negative timeout puts the deadline in the past,
// so there is one check.
bool waitForProcessExit(DWORD processId, int timeoutMs, int* exitCode) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const pid_t pid = static_cast<pid_t>(processId);
    for (;;) {
        {
            ProcessTable& state = table();
            std::lock_guard<std::mutex> lock(state.mutex);
            reapEnded(state);
            auto ended = state.exitCodes.find(pid);
            if (ended != state.exitCodes.end()) {
                if (exitCode != nullptr) *exitCode = ended->second;
                return true;
            }
            if (state.running.count(pid) == 0) return false;  // not a child of ours
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
#endif

// Only the mode and the launch record are reset; open handles, running children and collected exit
// codes remain.
void resetProcesses() {
    ProcessTable& state = table();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.mode = ProcessMode::Start;
    state.launches.clear();
}

}  // namespace standin
