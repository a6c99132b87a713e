// Starting programs with CreateProcessW: really, or only recorded.

#include "platform/windows/win_services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "platform/windows/win_faults.h"
#include "tests/fixtures/scratch.h"

using testing_support::readFile;
using testing_support::ScratchDir;
using testing_support::widen;

namespace {

// The programs these tests start are shell scripts, which only this system
// runs; Windows starts .exe files.
#ifdef _WIN32
#define SKIP_WITHOUT_SHELL_SCRIPTS() GTEST_SKIP() << "the programs started here are shell scripts"
#else
// Expands to a statement that does nothing, so the macro with its trailing semicolon is still a
// valid statement.
#define SKIP_WITHOUT_SHELL_SCRIPTS() static_cast<void>(0)
#endif

// Starts each test with no recorded launches and no armed failures, and checks at the end that the
// test closed every process handle it opened.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        standin::resetProcesses();
        standin::clearFailures();
        // A baseline rather than zero, so only the handles opened during this test count.
        handlesBefore_ = standin::openProcessHandles();
    }
    void TearDown() override {
        EXPECT_EQ(standin::openProcessHandles(), handlesBefore_) << "a handle was left open";
        standin::resetProcesses();
        standin::clearFailures();
    }

    // A shell script that the test can start by its path.
    std::string script(const std::string& name, const std::string& body) {
        // Prepends the interpreter line; the chmod makes the file executable, and its result is
        // not checked.
        const std::string path = scratch_.file(name, "#!/bin/sh\n" + body + "\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }

    // Starts the program and closes both handles; the process id, or 0.
    DWORD start(const std::wstring& application, const wchar_t* commandLine = nullptr, void* environment = nullptr,
                DWORD flags = 0, const wchar_t* directory = nullptr) {
        STARTUPINFOW startup;
        std::memset(&startup, 0, sizeof startup);
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process;
        std::memset(&process, 0, sizeof process);
        // Copied into a writable string because CreateProcessW takes a non-const command line.
        std::wstring line = commandLine != nullptr ? commandLine : L"";
        // An empty application becomes nullptr, so the program is then taken from the first word
        // of the command line.
        if (!CreateProcessW(application.empty() ? nullptr : application.c_str(),
                            commandLine != nullptr ? &line[0] : nullptr, nullptr, nullptr, FALSE, flags, environment,
                            directory, &startup, &process)) {
            // Returns without touching the last error, so callers can read why CreateProcessW
            // failed.
            return 0;
        }
        EXPECT_NE(process.hProcess, nullptr);
        EXPECT_NE(process.hThread, nullptr);
        // Both handles are closed here, so the fixture's handle count returns to its baseline.
        EXPECT_TRUE(CloseHandle(process.hProcess));
        EXPECT_TRUE(CloseHandle(process.hThread));
        return process.dwProcessId;
    }

    ScratchDir scratch_;
    size_t handlesBefore_ = 0;
};

TEST_F(ProcessTest, StartsTheProgramByItsPath) {
    SKIP_WITHOUT_SHELL_SCRIPTS();
    const std::string marker = scratch_.at("marker");
    // With no command line the script sees its own path as $0 and no arguments, which gives "path
    // 0" in the marker; exit 3 is checked below.
    const std::string program = script("probe.sh", "echo \"$0 $#\" > '" + marker + "'; exit 3");
    const DWORD id = start(widen(program));
    ASSERT_NE(id, 0u);
    int exitCode = -1;
    ASSERT_TRUE(standin::waitForProcessExit(id, 20000, &exitCode));
    EXPECT_EQ(exitCode, 3);
    EXPECT_EQ(readFile(marker), program + " 0\n");
    // Launches are recorded even when they really run, with the real process id.
    const auto launches = standin::processLaunches();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_TRUE(launches[0].started);
    EXPECT_EQ(launches[0].processId, id);
}

TEST_F(ProcessTest, WindowsSeparatorsNameTheSameProgram) {
    SKIP_WITHOUT_SHELL_SCRIPTS();
    const std::string marker = scratch_.at("marker");
    std::wstring program = widen(script("probe.sh", "echo ran > '" + marker + "'"));
    // Turns every slash into a backslash, so the program is named only with Windows separators.
    for (wchar_t& c : program) {
        if (c == L'/') c = L'\\';
    }
    const DWORD id = start(program);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(standin::waitForProcessExit(id, 20000));
    EXPECT_EQ(readFile(marker), "ran\n");
}

TEST_F(ProcessTest, CommandLineBecomesTheArguments) {
    SKIP_WITHOUT_SHELL_SCRIPTS();
    const std::string marker = scratch_.at("marker");
    // The quoted part stays one word, so sh runs it with first as $0 and second as $1; "> marker"
    // is resolved against the given directory, the scratch folder.
    const DWORD id = start(L"/bin/sh", L"sh -c \"echo $0:$1 > marker\" first second", nullptr, 0,
                           widen(scratch_.path()).c_str());
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(standin::waitForProcessExit(id, 20000));
    EXPECT_EQ(readFile(marker), "first:second\n") << "run in the given directory, words split at blanks";
}

TEST_F(ProcessTest, ProgramMayComeFromTheCommandLineAlone) {
    SKIP_WITHOUT_SHELL_SCRIPTS();
    const std::string marker = scratch_.at("marker");
    const std::wstring line = L"/bin/sh -c \"echo alone > " + widen(marker) + L"\"";
    // No application is passed, so /bin/sh, the first word, is the program.
    const DWORD id = start(L"", line.c_str());
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(standin::waitForProcessExit(id, 20000));
    EXPECT_EQ(readFile(marker), "alone\n");
}

TEST_F(ProcessTest, InheritsOrReplacesTheEnvironment) {
    SKIP_WITHOUT_SHELL_SCRIPTS();
    const std::string marker = scratch_.at("marker");
    // Appends, so the three runs leave three lines in order.
    const std::string program = script("env.sh", "echo \"[$PROBE_A][$PROBE_B]\" >> '" + marker + "'");
    testing_support::setEnv("PROBE_A", "inherited");
    DWORD id = start(widen(program));
    ASSERT_TRUE(standin::waitForProcessExit(id, 20000));

    // The literal's explicit NUL plus its implicit one end the block. Without
    // CREATE_UNICODE_ENVIRONMENT the block is read as narrow characters and replaces the whole
    // environment, so PROBE_A comes out empty.
    char narrow[] = "PROBE_B=narrow\0";
    id = start(widen(program), nullptr, narrow);
    ASSERT_TRUE(standin::waitForProcessExit(id, 20000));

    // Read as wide characters because of CREATE_UNICODE_ENVIRONMENT; its two entries replace the
    // inherited PROBE_A.
    wchar_t wide[] = L"PROBE_A=wide\0PROBE_B=too\0";
    id = start(widen(program), nullptr, wide, CREATE_UNICODE_ENVIRONMENT);
    ASSERT_TRUE(standin::waitForProcessExit(id, 20000));
    // Unset only after all three runs have finished.
    testing_support::unsetEnv("PROBE_A");
    EXPECT_EQ(readFile(marker), "[inherited][]\n[][narrow]\n[wide][too]\n");
}

TEST_F(ProcessTest, OpenFilesPassOnlyWhenHandlesAreInherited) {
    SKIP_WITHOUT_SHELL_SCRIPTS();
    FILE* held = std::fopen(scratch_.file("held.txt").c_str(), "r");
    ASSERT_NE(held, nullptr);
    const std::string marker = scratch_.at("marker");
    const std::string program =
        script("fds.sh", "if [ -e /proc/$$/fd/" + std::to_string(fileno(held)) + " ]; then echo open; else echo closed; fi >> '" +
                             marker + "'");
    // FALSE runs first, so the expected marker lists "closed" before "open".
    for (BOOL inherit : {FALSE, TRUE}) {
        STARTUPINFOW startup;
        std::memset(&startup, 0, sizeof startup);
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        const std::wstring application = widen(program);
        ASSERT_TRUE(CreateProcessW(application.c_str(), nullptr, nullptr, nullptr, inherit, 0, nullptr, nullptr,
                                   &startup, &process));
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        ASSERT_TRUE(standin::waitForProcessExit(process.dwProcessId, 20000));
    }
    std::fclose(held);
    EXPECT_EQ(readFile(marker), "closed\nopen\n");
}

TEST_F(ProcessTest, ProgramsThatCannotStartFailCleanly) {
    const std::string text = scratch_.file("text.txt", "not a program");
    const std::string folder = scratch_.folder("folder");
    // Windows (Wine) tells a missing folder, a file that is no program and a
    // folder apart; here they are "not found" and "denied".
    const struct {
        std::string program;
        DWORD error;
        DWORD windowsError;
    } cases[] = {
        {scratch_.at("missing"), ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND},
        {scratch_.at("missing/deeper"), ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND},
        {text, ERROR_ACCESS_DENIED, ERROR_BAD_EXE_FORMAT},
        {folder, ERROR_ACCESS_DENIED, ERROR_INVALID_HANDLE},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        // start returns 0 on failure and leaves the last error as CreateProcessW set it.
        EXPECT_EQ(start(widen(c.program)), 0u) << c.program;
#ifdef _WIN32
        EXPECT_EQ(GetLastError(), c.windowsError) << c.program;
#else
        EXPECT_EQ(GetLastError(), c.error) << c.program;
#endif
    }
    const auto launches = standin::processLaunches();
    // Each of the four failed attempts is recorded, and none is marked started.
    ASSERT_EQ(launches.size(), 4u);
    for (const auto& launch : launches) EXPECT_FALSE(launch.started);
}

TEST_F(ProcessTest, MissingArgumentsAreRefused) {
    PROCESS_INFORMATION process;
    STARTUPINFOW startup;
    std::memset(&startup, 0, sizeof startup);
    SetLastError(0);
    // A null startup info is refused with ERROR_INVALID_PARAMETER; process is never read, so it
    // stays uninitialised.
    EXPECT_FALSE(CreateProcessW(L"/bin/true", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &process));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // No application and no command line: nothing names a program.
    EXPECT_FALSE(CreateProcessW(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    // No place to return the process information.
    EXPECT_FALSE(CreateProcessW(L"/bin/true", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, nullptr));
}

TEST_F(ProcessTest, RecordModeStartsNothingAndTellsWhatWasAsked) {
    // In Record mode CreateProcessW runs nothing but still succeeds, returning handles and a
    // process id.
    standin::setProcessMode(standin::ProcessMode::Record);
    const std::string marker = scratch_.at("marker");
    const std::string program = script("never.sh", "echo ran > '" + marker + "'");
    SECURITY_ATTRIBUTES attributes{};
    STARTUPINFOW startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    // Any nonzero field besides cb makes startupInfoOtherwiseZero false.
    startup.dwFlags = 1;
    PROCESS_INFORMATION process{};
    std::wstring line = L"never.sh /x";
    const std::wstring application = widen(program);
    // The creation flags and the directory are recorded exactly as given; the directory need not
    // exist, since nothing starts.
    ASSERT_TRUE(CreateProcessW(application.c_str(), &line[0], &attributes, nullptr, TRUE, 0x10, nullptr, L"C:\\dir",
                               &startup, &process));
    EXPECT_TRUE(CloseHandle(process.hProcess));
    EXPECT_TRUE(CloseHandle(process.hThread));
    EXPECT_FALSE(testing_support::pathExists(marker));
    const auto launches = standin::processLaunches();
    ASSERT_EQ(launches.size(), 1u);
    const standin::ProcessLaunch& call = launches[0];
    EXPECT_EQ(call.application, application);
    EXPECT_TRUE(call.commandLineGiven);
    EXPECT_EQ(call.commandLine, L"never.sh /x");
    EXPECT_TRUE(call.processAttributesGiven);
    EXPECT_FALSE(call.threadAttributesGiven);
    EXPECT_EQ(call.inheritHandles, TRUE);
    EXPECT_EQ(call.creationFlags, 0x10u);
    EXPECT_FALSE(call.environmentGiven);
    EXPECT_TRUE(call.currentDirectoryGiven);
    EXPECT_EQ(call.currentDirectory, L"C:\\dir");
    // The recorded size is the cb field set above.
    EXPECT_EQ(call.startupInfoSize, sizeof(STARTUPINFOW));
    EXPECT_FALSE(call.startupInfoOtherwiseZero);
    EXPECT_TRUE(call.started);
    EXPECT_EQ(call.processId, process.dwProcessId);
}

TEST_F(ProcessTest, HandlesCloseOnce) {
    standin::setProcessMode(standin::ProcessMode::Record);
    STARTUPINFOW startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(L"/bin/true", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    // One process handle and one thread handle, distinct from each other.
    EXPECT_EQ(standin::openProcessHandles(), handlesBefore_ + 2);
    EXPECT_NE(process.hProcess, process.hThread);
    standin::failCall("CloseHandle");
    SetLastError(0);
    // The injected failure leaves the handle open, so the next close succeeds and the one after it
    // fails.
    EXPECT_FALSE(CloseHandle(process.hProcess));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(CloseHandle(process.hProcess));
    EXPECT_FALSE(CloseHandle(process.hProcess));
    EXPECT_TRUE(CloseHandle(process.hThread));
    // A null handle is never closed successfully.
    EXPECT_FALSE(CloseHandle(nullptr));
}

TEST_F(ProcessTest, InjectedFailureStartsNothing) {
    const std::string marker = scratch_.at("marker");
    const std::string program = script("never.sh", "echo ran > '" + marker + "'");
    standin::failCall("CreateProcessW");
    // No shell-script skip is needed, since the injected failure stops the launch before anything
    // runs.
    EXPECT_EQ(start(widen(program)), 0u);
    EXPECT_FALSE(testing_support::pathExists(marker));
}

TEST_F(ProcessTest, WaitingForAProcessThatIsNotOursFails) {
    // Process id 1 was not started through these calls, so waiting for it fails at once.
    EXPECT_FALSE(standin::waitForProcessExit(1, 10));
}

}  // namespace
