// The check in a child process of the renderer's own program (Windows has
// no fork), which reports through a pipe on its standard output. The loop
// looks at the pipe and the process between its polls of the sockets: a
// short poll timeout while a check runs, rather than a reader thread, keeps
// the renderer one thread with nothing shared.

#include "platform/renderer/scene_check.h"

#include "platform/renderer/program_path.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// Windows' own calls, not the stand-in's controls: the renderer's children
// are no launches of the system under test, and the controls would keep a
// record and a process handle of every check.
#include <windows.h>

namespace renderer {
namespace {

class OwnedHandle {
public:
    OwnedHandle() = default;
    ~OwnedHandle() { close(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    HANDLE* out() { return &handle_; }
    HANDLE get() const { return handle_; }
    void close() {
        if (handle_ != nullptr) CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

// The child's argv is narrow text in the ANSI code page, as the paths came.
std::wstring widened(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

// One argument, quoted so that the C runtime splits it out unchanged.
std::wstring quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

// Starts the check with the pipe's write end as its standard output, the
// only handle it inherits, and without a console: it writes only to its
// pipe, and a console of its own is one more process (Wine's conhost) that
// can outlive a check ended early, holding what the renderer inherited.
bool startCheck(const std::wstring& program, const std::wstring& commandLine, HANDLE output, OwnedHandle& process) {
    SIZE_T listSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    std::vector<char> listMemory(listSize);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listMemory.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &listSize)) return false;
    HANDLE inherited[] = {output};
    bool started = false;
    if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited, nullptr,
                                  nullptr)) {
        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof startup;
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdOutput = output;
        startup.lpAttributeList = list;
        std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
        line.push_back(L'\0');
        PROCESS_INFORMATION info{};
        started = !program.empty() &&
                  CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                 DETACHED_PROCESS | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                 &startup.StartupInfo, &info);
        if (started) {
            CloseHandle(info.hThread);
            *process.out() = info.hProcess;
        }
    }
    DeleteProcThreadAttributeList(list);
    return started;
}

}  // namespace

struct RunningCheck::Child {
    OwnedHandle process;  // until the child's end was seen
    OwnedHandle report;   // the pipe's read end
    std::string text;
    bool ended = false;
    SceneCheck outcome;

    // Takes what the pipe holds now; WSAPoll waits on sockets only, so the
    // pipe is peeked at rather than waited on.
    void readWhatIsThere() {
        char buffer[1024];
        DWORD available = 0;
        while (PeekNamedPipe(report.get(), nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            DWORD n = 0;
            if (!ReadFile(report.get(), buffer, available < sizeof buffer ? available : sizeof buffer, &n, nullptr) ||
                n == 0) {
                return;
            }
            if (text.size() < kMaxCheckReport) text.append(buffer, n);
        }
    }
};

RunningCheck::RunningCheck(std::unique_ptr<Child> child) : child_(std::move(child)) {}

RunningCheck::~RunningCheck() {
    if (child_->process.get() != nullptr) {
        TerminateProcess(child_->process.get(), 1);
        WaitForSingleObject(child_->process.get(), INFINITE);
    }
}

std::unique_ptr<RunningCheck> RunningCheck::start(const std::string& scenePath, const std::string& picturePath,
                                                  int delayMs, std::string& problem) {
    auto child = std::make_unique<Child>();
    OwnedHandle writeEnd;
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    if (!CreatePipe(child->report.out(), writeEnd.out(), &inheritable, 0) ||
        !SetHandleInformation(child->report.get(), HANDLE_FLAG_INHERIT, 0)) {
        problem = "cannot check the scene: no pipe";
        return nullptr;
    }
    static const NativePath program = ownExecutable();
    const std::wstring commandLine = quoted(program) + L" " + widened(kCheckSceneOption) + L" " +
                                     quoted(widened(scenePath)) + L" " + quoted(widened(picturePath)) + L" " +
                                     std::to_wstring(delayMs);
    const bool started = startCheck(program, commandLine, writeEnd.get(), child->process);
    // Only the child's copy may stay open, or the pipe never ends.
    writeEnd.close();
    if (!started) {
        problem = "cannot check the scene: no process";
        return nullptr;
    }
    return std::unique_ptr<RunningCheck>(new RunningCheck(std::move(child)));
}

bool RunningCheck::pollEntry(pollfd&) const { return false; }

bool RunningCheck::finished(SceneCheck& outcome) {
    Child& child = *child_;
    if (!child.ended) {
        // Read before looking at the child, and again after its end: what it
        // wrote before ending is all in the pipe by then.
        child.readWhatIsThere();
        if (WaitForSingleObject(child.process.get(), 0) != WAIT_OBJECT_0) return false;
        child.readWhatIsThere();
        child.process.close();
        child.report.close();
        child.ended = true;
        child.outcome = checkFromReport(child.text);
    }
    outcome = child.outcome;
    return true;
}

void RunningCheck::await(int timeoutMs) {
    if (child_->process.get() != nullptr) WaitForSingleObject(child_->process.get(), static_cast<DWORD>(timeoutMs));
}

bool isSceneCheckCommand(int argc, char** argv) {
    return argc == 5 && std::strcmp(argv[1], kCheckSceneOption) == 0;
}

int reportSceneCheck(char** argv) {
    // A crashing reader ends this process at once, with no error box or
    // debugger waiting for someone.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    const std::string report = sceneCheckReport(argv[2], argv[3], std::atoi(argv[4]));
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    for (size_t sent = 0; sent < report.size();) {
        DWORD n = 0;
        if (!WriteFile(output, report.data() + sent, static_cast<DWORD>(report.size() - sent), &n, nullptr) || n == 0) {
            return 1;
        }
        sent += n;
    }
    return 0;
}

}  // namespace renderer
