// Announcements as the renderer writes them and the live library reads
// them: the file of the calling process, written into a folder made on
// demand, replacing one of an earlier process with the same id; a process
// that has ended is not running, even while someone still holds on to it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/livelink/announcement.h"
#include "tests/fixtures/scratch.h"

namespace {

using testing_support::readFile;
using testing_support::ScratchDir;
using testing_support::writeFile;

#ifdef _WIN32

// The process id widened to int64_t, the type the announcement functions take.
int64_t ownProcessId() { return static_cast<int64_t>(GetCurrentProcessId()); }

// A child that has ended while this process still holds its handle.
class EndedChild {
public:
    // Starts this test program again with --gtest_list_tests, and waits up to 60 seconds for it to
    // exit. ended_ is true only if it exits in time. If the start fails, pid_ stays 0 and ended_
    // stays false.
    EndedChild() {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --gtest_list_tests";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        if (!CreateProcessW(self, &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                            &startup, &started)) {
            return;
        }
        // Only the process handle is needed; keeping it open keeps the ended process's id from
        // being given to a new process.
        CloseHandle(started.hThread);
        process_ = started.hProcess;
        pid_ = started.dwProcessId;
        ended_ = WaitForSingleObject(process_, 60000) == WAIT_OBJECT_0;
    }
    ~EndedChild() {
        if (process_ != nullptr) CloseHandle(process_);
    }
    int64_t pid() const { return pid_; }
    bool ended() const { return ended_; }

private:
    HANDLE process_ = nullptr;
    int64_t pid_ = 0;
    bool ended_ = false;
};

#else

int64_t ownProcessId() { return static_cast<int64_t>(getpid()); }

// A child that has ended and is not reaped yet: a zombie.
class EndedChild {
public:
    // The child exits at once. waitid with WNOWAIT waits for the exit but leaves the child
    // unreaped, so its pid cannot be reused while the test runs. A failed fork leaves pid_ at -1
    // and ended_ false.
    EndedChild() {
        pid_ = fork();
        if (pid_ == 0) _exit(0);
        siginfo_t info{};
        ended_ = pid_ > 0 && waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) == 0;
    }
    ~EndedChild() {
        // Reaps the child only now, after the test has used its pid.
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    int64_t pid() const { return pid_; }
    bool ended() const { return ended_; }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
};

#endif

TEST(Announcement, AProcessAnnouncesItselfInAFolderMadeOnDemand) {
    ScratchDir scratch;
    // Paths are UTF-8; malformed bytes still name one folder, the same each time.
    const std::vector<std::string> folders = {"announce", "one/two/three", "d\xc3\xa9j\xc3\xa0 vu", "cut \xc3"};
    for (const std::string& name : folders) {
        const std::string folder = scratch.at(name);
        // Each folder is new, so exactly one announcement is expected in it.
        const std::string path = livelink::writeAnnouncement(folder, 9, 47001);
        EXPECT_EQ(path, livelink::announcementPath(folder, ownProcessId())) << name;
        const std::vector<livelink::Announcement> found = livelink::readAnnouncements(folder);
        ASSERT_EQ(found.size(), 1u) << name;
        EXPECT_EQ(found[0].version_major, 9);
        EXPECT_EQ(found[0].process_id, ownProcessId());
        EXPECT_EQ(found[0].livelink_port, 47001);
        EXPECT_EQ(found[0].process_start, livelink::processStartTime(ownProcessId()));
        EXPECT_GT(found[0].announced_ns, 0u);
        // No ".tmp" file may remain beside the announcement once writing returns.
        EXPECT_FALSE(testing_support::pathExists(path + ".tmp"));
    }
}

TEST(Announcement, TheFileOfAnEarlierProcessWithTheSameIdIsReplaced) {
    ScratchDir scratch;
    const std::string folder = scratch.path();
    const std::string path = livelink::announcementPath(folder, ownProcessId());
    // A file in the announcement's key-value form with this process's id but a start time of 1,
    // which cannot match this process.
    const std::string stale = "version_major 5\nprocess_id " + std::to_string(ownProcessId()) +
                              "\nlivelink_port 1\nprocess_start 1\nannounced_ns 1\n";
    writeFile(path, stale);
    // readAnnouncements skips a file whose start time does not match the live process with that
    // id.
    EXPECT_TRUE(livelink::readAnnouncements(folder).empty()) << "a start time that is not ours";
    ASSERT_EQ(livelink::writeAnnouncement(folder, 9, 47002), path);
    EXPECT_NE(readFile(path), stale);
    const std::vector<livelink::Announcement> found = livelink::readAnnouncements(folder);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].livelink_port, 47002);
}

TEST(Announcement, ARunningProcessHasOneStartTimeAnEndedOneNone) {
    // The start time must be nonzero and the same on repeated calls. It must be 0 for ids 0 and -1
    // and for a child that has ended, even while the child is still held.
    const uint64_t own = livelink::processStartTime(ownProcessId());
    EXPECT_NE(own, 0u);
    EXPECT_EQ(livelink::processStartTime(ownProcessId()), own);
    EXPECT_EQ(livelink::processStartTime(0), 0u);
    EXPECT_EQ(livelink::processStartTime(-1), 0u);
    EndedChild child;
    ASSERT_TRUE(child.ended());
    EXPECT_EQ(livelink::processStartTime(child.pid()), 0u);
}

TEST(Announcement, TheDefaultFolderIsTheUsersOwnInTheTemporaryFolder) {
    const char* configured = std::getenv("VELLORA_LIVELINK_DIR");
    // A copy is taken because setEnv and unsetEnv may invalidate the pointer getenv returned.
    const std::string saved = configured != nullptr ? configured : "";
    testing_support::unsetEnv("VELLORA_LIVELINK_DIR");
#ifdef _WIN32
    wchar_t temp[MAX_PATH + 1] = {};
    // GetTempPathW returns the length without the terminating null, so the wstring holds just the
    // path.
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    const std::string expected = standin::toUtf8(std::wstring(temp, length)) + "vellora-livelink";
#else
    // An unset or empty TMPDIR falls back to /tmp, and the folder name ends with the user id so
    // each user has a folder of their own.
    const std::string expected = std::string(std::getenv("TMPDIR") != nullptr && *std::getenv("TMPDIR") != '\0'
                                                 ? std::getenv("TMPDIR")
                                                 : "/tmp") +
                                 "/vellora-livelink-" + std::to_string(getuid());
#endif
    EXPECT_EQ(livelink::announceDirectory(), expected);
    testing_support::setEnv("VELLORA_LIVELINK_DIR", "elsewhere");
    // A set variable is used exactly as given, even as a relative name.
    EXPECT_EQ(livelink::announceDirectory(), "elsewhere");
    // Restores the variable as found, so one that was unset stays unset rather than being set to
    // an empty value.
    if (configured != nullptr) {
        testing_support::setEnv("VELLORA_LIVELINK_DIR", saved);
    } else {
        testing_support::unsetEnv("VELLORA_LIVELINK_DIR");
    }
}

}  // namespace
