// The check in a child process of the renderer's own program (Windows has
// no fork), which reports through a pipe on its standard output.

#include "platform/renderer/scene_check.h"

#include "platform/renderer/program_path.h"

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
// only handle it inherits.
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
                                 CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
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

SceneCheck checkStoredScene(const std::string& scenePath, const std::string& picturePath) {
    SceneCheck check;
    OwnedHandle readEnd;
    OwnedHandle writeEnd;
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    if (!CreatePipe(readEnd.out(), writeEnd.out(), &inheritable, 0) ||
        !SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0)) {
        check.problem = "cannot check the scene: no pipe";
        return check;
    }
    static const NativePath program = ownExecutable();
    const std::wstring commandLine = quoted(program) + L" " + widened(kCheckSceneOption) + L" " +
                                     quoted(widened(scenePath)) + L" " + quoted(widened(picturePath));
    OwnedHandle process;
    const bool started = startCheck(program, commandLine, writeEnd.get(), process);
    // Only the child's copy may stay open, or the pipe never ends.
    writeEnd.close();
    if (!started) {
        check.problem = "cannot check the scene: no process";
        return check;
    }
    std::string report;
    char buffer[1024];
    DWORD n = 0;
    while (ReadFile(readEnd.get(), buffer, sizeof buffer, &n, nullptr) && n > 0) {
        if (report.size() < kMaxCheckReport) report.append(buffer, n);
    }
    WaitForSingleObject(process.get(), INFINITE);
    return checkFromReport(report);
}

int reportSceneCheck(const char* scenePath, const char* picturePath) {
    // A crashing reader ends this process at once, with no error box or
    // debugger waiting for someone.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    const std::string report = sceneCheckReport(scenePath, picturePath);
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
