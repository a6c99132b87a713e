// The host's steps: words split at blanks, comments and blank lines left
// out, where each step came from kept for messages.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/host/host_script.h"
#include "tests/fixtures/scratch.h"

namespace {

using Words = std::vector<std::string>;

TEST(HostScript, SplitsAStepIntoWords) {
    EXPECT_EQ(host::splitWords("settings  quality=0.5\tok"), (Words{"settings", "quality=0.5", "ok"}));
    EXPECT_EQ(host::splitWords("   "), Words{});
    EXPECT_EQ(host::splitWords("# export a.vlb"), Words{});
    EXPECT_EQ(host::splitWords("press A #B"), (Words{"press", "A", "#B"})) << "only a leading # is a comment";
}

TEST(HostScript, ReadsOneStepPerLineAndNamesItsLine) {
    testing_support::ScratchDir scratch;
    const std::string path = scratch.file("steps.txt", "# a session\n\nsettings quality=0.4 ok\n  export a.vlb\n");
    std::vector<host::Step> steps;
    std::string error;
    ASSERT_TRUE(host::readScript(path, steps, error)) << error;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].verb, "settings");
    EXPECT_EQ(steps[0].words, (Words{"quality=0.4", "ok"}));
    EXPECT_EQ(steps[0].origin, path + ":3");
    EXPECT_EQ(steps[1].verb, "export");
    EXPECT_EQ(steps[1].origin, path + ":4");
}

TEST(HostScript, AMissingScriptIsAnError) {
    std::vector<host::Step> steps;
    std::string error;
    EXPECT_FALSE(host::readScript("/nonexistent/steps.txt", steps, error));
    EXPECT_NE(error.find("/nonexistent/steps.txt"), std::string::npos);
    EXPECT_TRUE(steps.empty());
}

TEST(HostScript, AnArgumentIsOneStep) {
    const host::Step step = host::stepFromArgument("edit CUBE", 4);
    EXPECT_EQ(step.verb, "edit");
    EXPECT_EQ(step.words, Words{"CUBE"});
    EXPECT_EQ(step.origin, "argument 4");
    EXPECT_EQ(host::stepFromArgument("", 1).verb, "");
}

}  // namespace
