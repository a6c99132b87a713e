// A scene file that replaces an earlier one takes its content only: the
// file keeps who may read it and whose it is, and other names of the
// earlier file keep the earlier content.

#include "file_factory_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using scene_test::headerBannerVersion;
using scene_test::namesIn;
using scene_test::readFile;
using scene_test::writeEmptyScene;

const std::string kEarlier = "an earlier scene\n";

using FileKeeps = scene_test::FileFactoryTest;

#ifndef _WIN32
using testing_support::modeOf;

TEST_F(FileKeeps, ReplacedFileKeepsItsMode) {
    for (const mode_t mode : {0600, 0640, 0755, 04755}) {
        SCOPED_TRACE(std::to_string(mode));
        const std::string path = dir_.file("scene.vlb");
        testing_support::writeFile(path, kEarlier);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        writeEmptyScene(path);
        EXPECT_EQ(readFile(path), headerBannerVersion());
        EXPECT_EQ(modeOf(path), mode);
    }
}

// A new file gets what any new file gets here.
TEST_F(FileKeeps, NewFileGetsTheOrdinaryMode) {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    writeEmptyScene(dir_.file("scene.vlb"));
    EXPECT_EQ(modeOf(dir_.file("scene.vlb")), 0666 & ~mask);
}

TEST_F(FileKeeps, ReplacedFileKeepsItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root gives a file to another user";
    const uid_t other = 12345;
    const gid_t group = 23456;
    const std::string path = dir_.file("scene.vlb");
    testing_support::writeFile(path, kEarlier);
    ASSERT_EQ(::chown(path.c_str(), other, group), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    writeEmptyScene(path);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, other);
    EXPECT_EQ(status.st_gid, group);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(readFile(path), headerBannerVersion());
}
#endif

bool makeHardLink(const std::string& existing, const std::string& name) {
#ifdef _WIN32
    return CreateHardLinkW(testing_support::widen(name).c_str(), testing_support::widen(existing).c_str(), nullptr);
#else
    return ::link(existing.c_str(), name.c_str()) == 0;
#endif
}

// The scene is a new file under the name: another name of the earlier file
// (a hard link) still leads to the earlier content, as on Windows.
TEST_F(FileKeeps, HardLinkKeepsTheEarlierContent) {
    const std::string path = dir_.file("scene.vlb");
    const std::string other = dir_.file("kept.vlb");
    testing_support::writeFile(path, kEarlier);
    ASSERT_TRUE(makeHardLink(path, other));
    writeEmptyScene(path);
    EXPECT_EQ(readFile(path), headerBannerVersion());
    EXPECT_EQ(readFile(other), kEarlier);
    EXPECT_EQ(namesIn(dir_.path()), (std::vector<std::string>{"kept.vlb", "scene.vlb"}));
}

}  // namespace
