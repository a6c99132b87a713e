// A scene written under a link's name goes to the file the link leads to,
// whether or not that file exists yet, and the link stays as it was.

#include "file_factory_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

namespace {

using scene_test::headerBannerVersion;
using scene_test::namesIn;
using scene_test::readFile;
using scene_test::writeEmptyScene;

using FileLinks = scene_test::FileFactoryTest;

// What a link holds, or "" when the name is no link.
std::string linkText(const std::string& path) {
    char text[4096];
    const ssize_t length = ::readlink(path.c_str(), text, sizeof text);
    return length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
}

struct Link {
    const char* name;  // in the scratch folder
    std::string text;  // what it holds; "@" stands for the scratch folder
};

TEST_F(FileLinks, LinkIsFollowedWhetherOrNotItsFileExists) {
    const struct {
        const char* what;
        std::vector<Link> links;  // the first is the name given
    } cases[] = {
        {"relative", {{"link.vlb", "real/scene.vlb"}}},
        {"absolute", {{"link.vlb", "@/real/scene.vlb"}}},
        {"a chain from another folder",
         {{"links/outer.vlb", "inner.vlb"}, {"links/inner.vlb", "../real/../real/scene.vlb"}}},
    };
    for (const bool existing : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (existing ? ", existing file" : ", no file yet"));
            scene_test::TempDir dir;
            ASSERT_TRUE(testing_support::makeFolder(dir.file("real")));
            ASSERT_TRUE(testing_support::makeFolder(dir.file("links")));
            const std::string real = dir.file("real/scene.vlb");
            if (existing) testing_support::writeFile(real, "an earlier scene\n");
            std::vector<std::string> texts;
            for (const Link& link : c.links) {
                std::string text = link.text;
                if (text[0] == '@') text = dir.path() + text.substr(1);
                ASSERT_EQ(::symlink(text.c_str(), dir.file(link.name).c_str()), 0);
                texts.push_back(text);
            }
            const std::vector<std::string> before = namesIn(dir.path());
            EXPECT_NO_THROW(writeEmptyScene(dir.file(c.links[0].name)));
            EXPECT_EQ(readFile(real), headerBannerVersion());
            for (size_t i = 0; i < c.links.size(); ++i) EXPECT_EQ(linkText(dir.file(c.links[i].name)), texts[i]);
            EXPECT_EQ(namesIn(dir.path()), before);
            EXPECT_EQ(namesIn(dir.file("real")), std::vector<std::string>{"scene.vlb"});
        }
    }
}

// A link that leads nowhere a file can be made, or round in a loop: the
// scene is refused as opening the name refuses it, and the links stay.
TEST_F(FileLinks, LinkToNoPossibleFileIsRefusedAndStays) {
    const struct {
        std::vector<Link> links;
        const char* reason;
    } cases[] = {
        {{{"link.vlb", "missing/scene.vlb"}}, "No such file or directory"},
        {{{"a.vlb", "b.vlb"}, {"b.vlb", "a.vlb"}}, "Too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        scene_test::TempDir dir;
        for (const Link& link : c.links) ASSERT_EQ(::symlink(link.text.c_str(), dir.file(link.name).c_str()), 0);
        const std::vector<std::string> before = namesIn(dir.path());
        ::testing::internal::CaptureStderr();
        EXPECT_THROW(writeEmptyScene(dir.file(c.links[0].name)), std::runtime_error);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string("opening file: ") + c.reason + "\n");
        for (const Link& link : c.links) EXPECT_EQ(linkText(dir.file(link.name)), link.text);
        EXPECT_EQ(namesIn(dir.path()), before);
    }
}

}  // namespace
#endif
