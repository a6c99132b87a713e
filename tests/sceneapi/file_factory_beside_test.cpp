// The file a scene is written to before it replaces the target has a short
// name of its own in the target's folder, which tells a user what it is.

#include "file_factory_fixture.h"

#include "platform/windows/win_utf8.h"
#include "tests/fixtures/names_beside.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using scene_test::headerBannerVersion;
using scene_test::namesIn;
using scene_test::readFile;

const std::string kEarlier = "an earlier scene\n";

using FileBeside = scene_test::FileFactoryTest;

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// The one name in `folder` besides `name`, or "".
std::string nameBeside(const std::string& folder, const std::string& name) {
    std::string beside;
    for (const std::string& entry : namesIn(folder)) {
        if (entry != name) beside = entry;
    }
    return beside;
}

// "~", the head of the target's name, the process id, a count, ".tmp".
const std::regex kBesidePattern("~(.+)\\.([0-9]+)-[0-9]+\\.tmp");

TEST_F(FileBeside, NameBesideIsShortAndStartsWithTheTargetsName) {
#ifdef _WIN32
    // A plain path stops short of MAX_PATH characters.
    const std::size_t longest = std::min<std::size_t>(254, 259 - 1 - dir_.path().size());
#else
    const std::size_t longest = 254;
#endif
    const std::string names[] = {
        "scene.vlb",
        std::string(longest - 4, 'n') + ".vlb",
        repeated("\xC3\xA9", 120) + ".vlb",             // two bytes a character
        "a" + repeated("\xF0\x9F\x9A\x97", 60) + ".vlb",  // four bytes; two units on Windows
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = dir_.file(name);
        testing_support::writeFile(path, kEarlier);
        std::string beside;
        {
            nox::LightFileFactory factory(path);
            nox::noxSceneapi_oo wrapper(&factory);
            beside = nameBeside(dir_.path(), name);
        }
        EXPECT_EQ(readFile(path), headerBannerVersion());
        EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{name});
        std::filesystem::remove(testing_support::fsPath(path));

        std::smatch parts;
        ASSERT_TRUE(std::regex_match(beside, parts, kBesidePattern)) << beside;
        EXPECT_LE(beside.size(), 200u) << "well within the 255 bytes of a folder entry";
        EXPECT_LE(testing_support::fsPath(dir_.file(beside)).filename().native().size(), 200u);
        const std::string head = parts[1];
        EXPECT_EQ(name.compare(0, head.size(), head), 0) << "the head of the name: " << head;
        std::wstring wide;
        EXPECT_TRUE(standin::fromUtf8Strict(head, wide)) << "never cut inside a character";
        EXPECT_TRUE(head == name || wide.size() >= 20) << "enough of the name to tell it";
        EXPECT_EQ(std::stoul(parts[2]), static_cast<unsigned long>(GetCurrentProcessId()));
    }
}

#ifndef _WIN32
// A process killed while it writes leaves the earlier file as it was, and
// its own file beside it, whose name says whose it is.
TEST_F(FileBeside, KilledWriterLeavesTheEarlierFileAndANamedPrivateFileBeside) {
    const std::string path = dir_.file("scene.vlb");
    testing_support::writeFile(path, kEarlier);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Nothing thrown here may go on through the tests in this copy.
        try {
            nox::LightFileFactory factory(path);
            nox::noxSceneapi_oo wrapper(&factory);
            factory.create()->write_text("half a scene\n");
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1) _exit(90);
            for (;;) ::pause();
        } catch (...) {
            _exit(91);
        }
    }
    ::close(ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(started);
    EXPECT_EQ(readFile(path), kEarlier);
    const std::string beside = nameBeside(dir_.path(), "scene.vlb");
    EXPECT_TRUE(std::regex_match(beside, std::regex("~scene\\.vlb\\." + std::to_string(pid) + "-[0-9]+\\.tmp")))
        << beside;
    EXPECT_EQ(testing_support::modeOf(dir_.file(beside)), 0600u) << "no more open than the scene it was to replace";
    EXPECT_EQ(namesIn(dir_.path()).size(), 2u);
}

// While it is written, the file beside gives no one more access than its
// target does (set-id bits are no access), and its owner alone when the
// target's access cannot be read; beside a new target it is as any new file.
TEST_F(FileBeside, FileBesideIsNoMoreOpenThanItsTarget) {
    const mode_t mask = ::umask(022);
    const struct {
        mode_t target;  // 0: no target yet
        bool unreadable;
        mode_t beside;
    } cases[] = {{0600, false, 0600}, {0640, false, 0640}, {0444, false, 0444}, {04755, false, 0755},
                 {0666, false, 0644}, {0, false, 0644},     {0644, true, 0600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.target) + (c.unreadable ? " unreadable" : ""));
        const std::string path = dir_.file("scene.vlb");
        std::filesystem::remove(path);
        if (c.target != 0) {
            testing_support::writeFile(path, kEarlier);
            ASSERT_EQ(::chmod(path.c_str(), c.target), 0);
        }
        if (c.unreadable) standin::failCall("GetFileSecurityW", -1);
        {
            nox::LightFileFactory factory(path);
            standin::clearFailures();
            EXPECT_EQ(standin::liveLocalAllocations(), 0u);
            EXPECT_EQ(standin::openTokens(), 0u);
            EXPECT_EQ(testing_support::modeOf(dir_.file(nameBeside(dir_.path(), "scene.vlb"))), c.beside);
            if (c.target == 0444) continue;  // refused at the close, as Windows refuses it
            factory.release();
        }
        if (c.target != 0) {
            EXPECT_EQ(testing_support::modeOf(path), c.target) << "the target's own, set-id bits too";
        } else {
            EXPECT_EQ(testing_support::modeOf(path), 0644u) << "a new file's ordinary permissions";
        }
    }
    ::umask(mask);
}
#endif

// The name beside belongs to whatever holds it already: a file, a folder, a
// link, even one to nothing, is left exactly as it was, and the scene goes
// to a new file under the next name.
TEST_F(FileBeside, WhateverHoldsTheNameBesideIsLeftAsItWas) {
    enum Kind { File, Folder, Link, DanglingLink };
    const struct {
        Kind kind;
        const char* what;
    } cases[] = {
        {File, "a file"},
        {Folder, "a folder"},
#ifndef _WIN32
        {Link, "a link to another user's file"},
        {DanglingLink, "a link to nothing"},
#endif
    };
    const std::string other = dir_.file("other");
    ASSERT_TRUE(testing_support::makeFolder(other));
    const std::string victim = other + "/private.txt";
    const std::string folder = dir_.file("scenes");
    ASSERT_TRUE(testing_support::makeFolder(folder));
    const std::string path = folder + "/scene.vlb";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::writeFile(path, kEarlier);
        testing_support::writeFile(victim, "another user's own\n");
#ifndef _WIN32
        ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
        const bool root = ::geteuid() == 0;
        if (root) {
            ASSERT_EQ(::chown(victim.c_str(), 12345, 23456), 0);
        }
#endif
        // The next two names the export will try.
        std::vector<std::string> planted;
        for (const std::string& name : testing_support::nextNamesBeside(path, 2)) {
            const std::string at = folder + "/" + name;
            planted.push_back(name);
            switch (c.kind) {
            case File:
                testing_support::writeFile(at, "planted\n");
                break;
            case Folder:
                ASSERT_TRUE(testing_support::makeFolder(at));
                break;
#ifndef _WIN32
            case Link:
                ASSERT_EQ(::symlink(victim.c_str(), at.c_str()), 0);
                break;
            case DanglingLink:
                ASSERT_EQ(::symlink((other + "/none").c_str(), at.c_str()), 0);
                break;
#endif
            default:
                break;
            }
        }
        ::testing::internal::CaptureStderr();
        EXPECT_NO_THROW({
            nox::LightFileFactory factory(path);
            { nox::noxSceneapi_oo wrapper(&factory); }
            factory.release();
            EXPECT_EQ(factory.ending().kind, nox::FileEnding::Written);
        });
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(readFile(path), headerBannerVersion());
        std::vector<std::string> expected = planted;
        expected.push_back("scene.vlb");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(namesIn(folder), expected);
        EXPECT_EQ(readFile(victim), "another user's own\n");
        for (const std::string& name : planted) {
            const std::string at = folder + "/" + name;
            switch (c.kind) {
            case File:
                EXPECT_EQ(readFile(at), "planted\n");
                break;
            case Folder:
                EXPECT_TRUE(std::filesystem::is_directory(testing_support::fsPath(at)));
                EXPECT_TRUE(std::filesystem::is_empty(testing_support::fsPath(at)));
                break;
#ifndef _WIN32
            case Link:
            case DanglingLink:
                EXPECT_TRUE(std::filesystem::is_symlink(at));
                EXPECT_FALSE(testing_support::pathExists(other + "/none"));
                break;
#endif
            default:
                break;
            }
            std::filesystem::remove(testing_support::fsPath(at));
        }
#ifndef _WIN32
        EXPECT_EQ(testing_support::modeOf(victim), 0600u);
        struct stat status {};
        if (root) {
            ASSERT_EQ(::stat(victim.c_str(), &status), 0);
            EXPECT_EQ(status.st_uid, 12345u);
        }
        ASSERT_EQ(::lstat(path.c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode)) << "the scene file is no link";
#endif
    }
}

}  // namespace
