#pragma once
// The processes live-link tests start, wait for, kill, pause and look at,
// through each system's own calls: posix_spawn, waitpid, signals and /proc
// here; CreateProcessW, WaitForSingleObject, GetExitCodeProcess,
// TerminateProcess and Tool Help snapshots on Windows. The harness's own
// processes are not the code under test: on Windows it calls Windows itself,
// not the stand-in's recording controls (the parenthesised names).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/livelink/announcement.h"
#include "platform/windows/win_services.h"
#include "platform/windows/win_utf8.h"
#include "tests/fixtures/run_program.h"

#ifdef _WIN32
#include <process.h>
#include <tlhelp32.h>

#include <map>
#include <mutex>
#else
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <system_error>

extern char** environ;
#endif

namespace livelink_test {

#ifdef _WIN32

// Process handles of the programs started here, each closed once the
// program's end has been seen.
class StartedProcesses {
public:
    static StartedProcesses& instance() {
        static StartedProcesses started;
        return started;
    }
    void add(pid_t pid, HANDLE handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        handles_[pid] = handle;
    }
    // The handle of a program started here, or null.
    HANDLE find(pid_t pid) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = handles_.find(pid);
        return found == handles_.end() ? nullptr : found->second;
    }
    void close(pid_t pid) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = handles_.find(pid);
        if (found == handles_.end()) return;
        (CloseHandle)(found->second);
        handles_.erase(found);
    }

private:
    std::mutex mutex_;
    std::map<pid_t, HANDLE> handles_;
};

// A handle to wait for or end the process: the one kept since its start, or
// a new one (`opened`, to be closed by the caller); null when it is gone.
inline HANDLE processHandle(pid_t pid, DWORD access, bool& opened) {
    opened = false;
    if (HANDLE kept = StartedProcesses::instance().find(pid)) return kept;
    HANDLE handle = OpenProcess(access, FALSE, static_cast<DWORD>(pid));
    opened = handle != nullptr;
    return handle;
}

// Visits every thread of the process.
template <typename Visit>
void forEachThread(pid_t pid, Visit visit) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != static_cast<DWORD>(pid)) continue;
        if (HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID)) {
            visit(thread);
            (CloseHandle)(thread);
        }
    }
    (CloseHandle)(snapshot);
}

#endif  // _WIN32

// Starts a program (its path first) with this process's environment; its
// process id, or -1.
inline pid_t startProgram(const std::vector<std::string>& args) {
#ifdef _WIN32
    std::wstring commandLine = testing_support::commandLineOf(args);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!(CreateProcessW)(standin::fromUtf8(args.at(0)).c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                          nullptr, &startup, &started)) {
        return -1;
    }
    (CloseHandle)(started.hThread);
    const pid_t pid = static_cast<pid_t>(started.dwProcessId);
    StartedProcesses::instance().add(pid, started.hProcess);
    return pid;
#else
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
#endif
}

// Waits for a process to end (reaping it when it is our child); true when
// it ended within the time, with its status for exitedWith.
inline bool waitForProcessEnd(pid_t pid, int timeoutMs, int* status = nullptr) {
#ifdef _WIN32
    bool opened = false;
    HANDLE handle = processHandle(pid, SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, opened);
    if (handle == nullptr) return true;  // gone
    const bool ended = WaitForSingleObject(handle, static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
    DWORD code = 0;
    if (ended && status != nullptr && GetExitCodeProcess(handle, &code)) *status = static_cast<int>(code);
    if (opened) {
        (CloseHandle)(handle);
    } else if (ended) {
        StartedProcesses::instance().close(pid);
    }
    return ended;
#else
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        int code = 0;
        const pid_t reaped = waitpid(pid, &code, WNOHANG);
        if (reaped == pid) {
            if (status != nullptr) *status = code;
            return true;
        }
        if (reaped < 0 && livelink::processStartTime(pid) == 0) return true;  // not our child, gone
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
#endif
}

// True when a status of waitForProcessEnd tells of a normal end with `code`.
inline bool exitedWith(int status, int code) {
#ifdef _WIN32
    return status == code;
#else
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
#endif
}

// Ends a process at once, without letting it clean up.
inline void killProcess(pid_t pid) {
#ifdef _WIN32
    bool opened = false;
    HANDLE handle = processHandle(pid, PROCESS_TERMINATE, opened);
    if (handle == nullptr) return;
    TerminateProcess(handle, 1);
    if (opened) (CloseHandle)(handle);
#else
    kill(pid, SIGKILL);
#endif
}

// Stops every thread of a process until resumeProcess.
inline void pauseProcess(pid_t pid) {
#ifdef _WIN32
    forEachThread(pid, [](HANDLE thread) { SuspendThread(thread); });
#else
    kill(pid, SIGSTOP);
#endif
}

inline void resumeProcess(pid_t pid) {
#ifdef _WIN32
    forEachThread(pid, [](HANDLE thread) { ResumeThread(thread); });
#else
    kill(pid, SIGCONT);
#endif
}

inline pid_t currentProcessId() {
#ifdef _WIN32
    return static_cast<pid_t>(GetCurrentProcessId());
#else
    return getpid();
#endif
}

// The process that started `pid`, or -1.
inline pid_t parentOf(pid_t pid) {
#ifdef _WIN32
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    pid_t parent = -1;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == static_cast<DWORD>(pid)) parent = static_cast<pid_t>(entry.th32ParentProcessID);
    }
    (CloseHandle)(snapshot);
    return parent;
#else
    // Read with stdio: a process that ends while it is read fails the read
    // (ESRCH), which a stream would throw for.
    std::string text;
    if (std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
        char buffer[4096];
        text.assign(buffer, std::fread(buffer, 1, sizeof buffer, stat));
        std::fclose(stat);
    }
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    char state = 0;
    int parent = -1;
    return std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2 ? parent : -1;
#endif
}

// The processes `pid` started that have not been reaped (zombies too).
inline std::vector<pid_t> childrenOf(pid_t pid) {
    std::vector<pid_t> children;
#ifdef _WIN32
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return children;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID == static_cast<DWORD>(pid)) children.push_back(static_cast<pid_t>(entry.th32ProcessID));
    }
    (CloseHandle)(snapshot);
#else
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", failed)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t process = static_cast<pid_t>(std::stol(name));
        if (parentOf(process) == pid) children.push_back(process);
    }
#endif
    return children;
}

// A program that starts and ends at once, whatever its arguments.
inline std::string programThatEndsAtOnce() {
#ifdef _WIN32
    return VELLORA_LAUNCH_PROBE;  // without its marker variable it ends at once
#else
    return "/bin/true";
#endif
}

// The full path of the running program.
inline std::string thisProgramPath() {
#ifdef _WIN32
    wchar_t self[4096] = {};
    const DWORD length = GetModuleFileNameW(nullptr, self, static_cast<DWORD>(sizeof self / sizeof self[0]));
    return length == 0 || length >= sizeof self / sizeof self[0] ? std::string() : standin::toUtf8(self);
#else
    char self[4096] = {};
    return readlink("/proc/self/exe", self, sizeof self - 1) <= 0 ? std::string() : std::string(self);
#endif
}

}  // namespace livelink_test
