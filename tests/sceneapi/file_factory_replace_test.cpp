// A scene file takes the place of an earlier file of its name only once it is
// complete: whatever fails on the way leaves the earlier file as it was.

#include "file_factory_fixture.h"
#include "scene_test_support.h"

#include "LightFactory.h"
#include "noxSceneapi_oo.h"
#include "platform/windows/win_faults.h"
#include "platform/windows/replace_failure_states.h"
#include "tests/fixtures/deep_folder.h"
#include "tests/fixtures/immutable_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>
#endif

namespace {

using scene_test::readFile;

const std::string kEarlier = "an earlier scene, which must survive\n";

using scene_test::headerBannerVersion;

using scene_test::namesIn;

using FileReplace = scene_test::FileFactoryTest;

TEST_F(FileReplace, CompleteSceneReplacesTheEarlierFileAndLeavesNothingBeside) {
    const std::string path = dir_.file("scene.vlb");
    testing_support::writeFile(path, kEarlier);
    {
        nox::LightFileFactory factory(path);
        nox::noxSceneapi_oo wrapper(&factory);
        EXPECT_EQ(readFile(path), kEarlier) << "the target is not touched while the scene is written";
        EXPECT_EQ(namesIn(dir_.path()).size(), 2u) << "the scene is written beside it";
    }
    EXPECT_EQ(readFile(path), headerBannerVersion());
    EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"scene.vlb"});
}

// A write that cannot reach the disk, or a file that cannot take the
// target's place (an earlier file is replaced, a new one moved there): the
// close fails as a close does, the partial file goes.
TEST_F(FileReplace, FailedEndLeavesTheEarlierFileByteForByte) {
    const struct {
        const char* failing;
        std::string reason;
        bool earlier;
    } cases[] = {
        {"_commit", "Bad file descriptor", true},
        {"ReplaceFileW", "Permission denied", true},
        {"MoveFileExW", "Permission denied", false},  // every try, not only a moment's hold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        const std::string path = dir_.file("scene.vlb");
        std::filesystem::remove(testing_support::fsPath(path));
        if (c.earlier) testing_support::writeFile(path, kEarlier);
        ::testing::internal::CaptureStderr();
        nox::LightFileFactory factory(path);
        { nox::noxSceneapi_oo wrapper(&factory); }
        standin::failCall(c.failing, -1);
        std::string message;
        try {
            factory.release();
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        standin::clearFailures();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "closing file: " + c.reason + "\n");
        EXPECT_EQ(message, "could not close file");
        if (c.earlier) {
            EXPECT_EQ(readFile(path), kEarlier);
        }
        EXPECT_EQ(namesIn(dir_.path()), c.earlier ? std::vector<std::string>{"scene.vlb"} : std::vector<std::string>{});
        EXPECT_NO_THROW(factory.release()) << "nothing is left to close";
    }
}

TEST_F(FileReplace, FailedEndInTheDestructorIsOnlyReported) {
    const std::string path = dir_.file("scene.vlb");
    testing_support::writeFile(path, kEarlier);
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW({
        nox::LightFileFactory factory(path);
        nox::noxSceneapi_oo wrapper(&factory);
        standin::failCall("ReplaceFileW");
    });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "closing file: Permission denied\n");
    EXPECT_EQ(readFile(path), kEarlier);
    EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"scene.vlb"});
}

// A target that cannot be opened for writing is refused at once, as if it
// had been opened directly, and nothing is written beside it.
TEST_F(FileReplace, TargetThatCannotBeWrittenIsRefusedAndUntouched) {
    const std::string path = dir_.file("scene.vlb");
    testing_support::writeFile(path, kEarlier);
    standin::failCall("_wfopen");
    ::testing::internal::CaptureStderr();
    std::string message;
    try {
        nox::LightFileFactory factory(path);
        ADD_FAILURE() << "opened";
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "opening file: Permission denied\n");
    EXPECT_EQ(message, "could not open file: \"" + path + "\"");
    EXPECT_EQ(readFile(path), kEarlier);
    EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"scene.vlb"});
}

using scene_test::writeEmptyScene;

// A target, new or existing, is written beside and then takes its place,
// and nothing stays beside it in its folder.
void expectWrittenBesideThenInPlace(const std::string& folder, const std::string& path) {
    const std::string name = testing_support::fsPath(path).filename().u8string();
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "existing" : "new");
        if (existing) testing_support::writeFile(path, kEarlier);
        EXPECT_NO_THROW({
            nox::LightFileFactory factory(path);
            nox::noxSceneapi_oo wrapper(&factory);
            EXPECT_EQ(namesIn(folder).size(), existing ? 2u : 1u);
            if (existing) EXPECT_EQ(readFile(path), kEarlier) << "the target is not touched while the scene is written";
            else EXPECT_FALSE(testing_support::pathExists(path)) << "the scene is written beside the target";
        });
        EXPECT_EQ(readFile(path), headerBannerVersion());
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{name});
    }
}

#ifndef _WIN32
using testing_support::ImmutablePath;

TEST_F(FileReplace, ReadOnlyTargetIsRefusedAndUntouched) {
    const std::string path = dir_.file("scene.vlb");
    testing_support::writeFile(path, kEarlier);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // Root writes read-only files; an immutable file refuses root too.
    std::optional<ImmutablePath> lock;
    if (::access(path.c_str(), W_OK) == 0) lock.emplace(path);
    const bool locked = lock && lock->immutable();
    if (::access(path.c_str(), W_OK) == 0 && !locked) GTEST_SKIP() << "this user writes read-only files";
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(nox::LightFileFactory factory(path), std::runtime_error);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              locked ? "opening file: Operation not permitted\n" : "opening file: Permission denied\n");
    EXPECT_EQ(readFile(path), kEarlier);
    EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"scene.vlb"});
}

// Where only the file itself can be written, not its folder (an immutable
// one, or one where no new file may be made), the scene is written in
// place, as it was before it went beside the file, and the close succeeds.
TEST_F(FileReplace, FolderThatTakesNoNewFilesHasItsFileWrittenInPlace) {
    for (const bool immutable : {true, false}) {
        SCOPED_TRACE(immutable ? "immutable folder" : "no new file allowed");
        const std::string path = dir_.file("scene.vlb");
        testing_support::writeFile(path, kEarlier);
        std::optional<ImmutablePath> folder;
        if (immutable) {
            folder.emplace(dir_.path());
            if (!folder->immutable()) continue;  // chattr cannot make this folder immutable here
        } else {
            standin::failCall("CreateFileW", -1);
        }
        ::testing::internal::CaptureStderr();
        {
            nox::LightFileFactory factory(path);
            { nox::noxSceneapi_oo wrapper(&factory); }
            EXPECT_NO_THROW(factory.release());
            EXPECT_EQ(factory.ending().kind, nox::FileEnding::Written);
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        standin::clearFailures();
        EXPECT_EQ(readFile(path), headerBannerVersion());
        EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"scene.vlb"});
        if (!immutable) continue;

        // A new file there is refused as the folder refuses it.
        ::testing::internal::CaptureStderr();
        EXPECT_THROW(writeEmptyScene(dir_.file("new.vlb")), std::runtime_error);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "opening file: Operation not permitted\n");
        EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"scene.vlb"});
    }
}

// A file name of nearly the longest a folder entry may have is written
// beside all the same: the name beside is short whatever the target's.
TEST_F(FileReplace, NameOfNearlyTheLongestKindIsWrittenBeside) {
    expectWrittenBesideThenInPlace(dir_.path(), dir_.file(std::string(250, 'n') + ".vlb"));
}

// The link stays a link to the same file, which now holds the scene.
TEST_F(FileReplace, LinkIsFollowedAndTheFileItNamesReplaced) {
    ASSERT_TRUE(testing_support::makeFolder(dir_.file("real")));
    const std::string real = dir_.file("real/scene.vlb");
    testing_support::writeFile(real, kEarlier);
    const std::string link = dir_.file("link.vlb");
    ASSERT_EQ(::symlink("real/scene.vlb", link.c_str()), 0);
    writeEmptyScene(link);
    struct stat status {};
    ASSERT_EQ(::lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(readFile(real), headerBannerVersion());
    EXPECT_EQ(namesIn(dir_.path()), (std::vector<std::string>{"link.vlb", "real"}));
    EXPECT_EQ(namesIn(dir_.file("real")), std::vector<std::string>{"scene.vlb"});
}

// A disk that runs full while the scene is written: the file size limit
// fails the writes as a full disk would, in a child process of its own,
// which tells how the factory ended (or 90 and up when it could not).
int diskRunningFullEnding(const std::string& path, bool newFilesRefused) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(90);
        if (newFilesRefused) standin::failCall("CreateFileW", -1);
        // Nothing thrown here may go on through the tests in this copy.
        try {
            bool refused = false;
            nox::LightFileFactory factory(path);
            {
                nox::noxSceneapi_oo wrapper(&factory);
                const std::string line(100, 'x');
                for (int i = 0; i < 100; ++i) factory.create()->write_text((line + "\n").c_str());
            }
            try {
                factory.release();
            } catch (const std::runtime_error&) {
                refused = true;
            }
            _exit(refused ? factory.ending().kind : 91);
        } catch (...) {
            _exit(92);
        }
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 93;
    return WEXITSTATUS(status);
}

// Whatever the length of the name, the earlier file stays whole.
TEST_F(FileReplace, DiskRunningFullLeavesTheEarlierFile) {
    for (const std::string& name : {std::string("scene.vlb"), std::string(246, 'n') + ".vlb"}) {
        SCOPED_TRACE(name.size());
        const std::string path = dir_.file(name);
        testing_support::writeFile(path, kEarlier);
        EXPECT_EQ(diskRunningFullEnding(path, false), nox::FileEnding::NotWritten) << "the close reports the failure";
        EXPECT_EQ(readFile(path), kEarlier);
        EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{name});
        std::filesystem::remove(dir_.file(name));
    }
}

// Written in place, the earlier file is gone as soon as the scene starts:
// a failure then leaves an incomplete file, and is told as such.
TEST_F(FileReplace, DiskRunningFullInPlaceLeavesAnIncompleteFile) {
    const std::string path = dir_.file("scene.vlb");
    testing_support::writeFile(path, kEarlier);
    EXPECT_EQ(diskRunningFullEnding(path, true), nox::FileEnding::Incomplete);
    EXPECT_EQ(readFile(path).size(), 4096u) << "cut where the disk ran full";
    EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"scene.vlb"});
}

#endif

// A target that became a folder while the scene was written is not
// replaced (a replace would move the folder away): the close fails, the
// folder stays as it is and nothing is left beside it.
TEST_F(FileReplace, TargetThatBecameAFolderIsRefusedAtTheClose) {
    const std::string path = dir_.file("scene.vlb");
    testing_support::writeFile(path, kEarlier);
    nox::LightFileFactory factory(path);
    { nox::noxSceneapi_oo wrapper(&factory); }
    std::filesystem::remove(testing_support::fsPath(path));
    ASSERT_TRUE(testing_support::makeFolder(path));
    testing_support::writeFile(path + "/inside", "kept");
    // Any call of the replace would be seen: it takes this failure.
    standin::failCallWith("ReplaceFileW", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(factory.release(), std::runtime_error);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "closing file: Permission denied\n");
    EXPECT_TRUE(standin::consumeFailure("ReplaceFileW")) << "no replace was tried on the folder";
    EXPECT_EQ(factory.ending().kind, nox::FileEnding::NotWritten);
    EXPECT_EQ(namesIn(path), std::vector<std::string>{"inside"});
    EXPECT_EQ(readFile(path + "/inside"), "kept");
    EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"scene.vlb"});
}

#ifdef _WIN32
// Plain paths stop short of MAX_PATH characters, and the name beside a
// target is longer than the target: a target of the longest plain path,
// new or existing, is still written beside and then replaced, and nothing
// stays beside it.
TEST_F(FileReplace, TargetOfTheLongestPlainPathIsWritten) {
    const std::filesystem::path deep =
        testing_support::deepFolder(std::filesystem::absolute(testing_support::fsPath(dir_.path())), 150);
    ASSERT_FALSE(deep.empty());
    const std::string folder = deep.u8string();
    const std::string path = folder + "/" + std::string(259 - folder.size() - 1 - 4, 's') + ".vlb";
    ASSERT_EQ(path.size(), 259u);
    expectWrittenBesideThenInPlace(folder, path);
}
#endif

// What is not a regular file cannot be replaced: it is written in place and
// stays what it was.
#ifdef _WIN32
TEST_F(FileReplace, NullDeviceIsWrittenInPlace) {
    EXPECT_NO_THROW({
        nox::LightFileFactory factory("NUL");
        nox::noxSceneapi_oo wrapper(&factory);
        factory.release();
    });
}
#else
TEST_F(FileReplace, PipeIsWrittenInPlace) {
    const std::string pipe = dir_.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_NO_THROW({
        nox::LightFileFactory factory(pipe);
        nox::noxSceneapi_oo wrapper(&factory);
        factory.release();
    });
    struct stat status {};
    ASSERT_EQ(::lstat(pipe.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"pipe"});
}
#endif

// Two scenes of one name written at once in one process: each has its own
// file until it ends, and the one that ends last is the file.
TEST_F(FileReplace, TwoFactoriesOfOneNameDoNotShareTheirFile) {
    const std::string path = dir_.file("scene.vlb");
    auto first = std::make_unique<nox::LightFileFactory>(path);
    auto second = std::make_unique<nox::LightFileFactory>(path);
    first->create()->write_text("first\n");
    second->create()->write_text("second\n");
    EXPECT_EQ(namesIn(dir_.path()).size(), 2u);
    first->release();
    EXPECT_EQ(readFile(path), "first\n");
    second->release();
    EXPECT_EQ(readFile(path), "second\n");
    EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"scene.vlb"});
}

}  // namespace
