// The file a scene is written to before it replaces the target has a short
// name of its own in the target's folder, which tells a user what it is.

#include "file_factory_fixture.h"

#include "platform/windows/win_utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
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
TEST_F(FileBeside, KilledWriterLeavesTheEarlierFileAndANamedFileBeside) {
    const std::string path = dir_.file("scene.vlb");
    testing_support::writeFile(path, kEarlier);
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
    EXPECT_EQ(namesIn(dir_.path()).size(), 2u);
}
#endif

}  // namespace
