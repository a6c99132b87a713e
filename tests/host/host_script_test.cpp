// The host's steps: words split at blanks, quoted parts kept whole,
// comments and blank lines left out, where each step came from kept for
// messages.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host_script.h"
#include "tests/fixtures/scratch.h"
#include "tests/host/unreadable_file.h"

namespace {

using namespace std::string_literals;

using Words = std::vector<std::string>;

// Runs host::splitWords on one line and returns whatever words it left, even on failure. A failed
// split still counts against the test, with the line and the splitter's message, so the calling
// EXPECT_EQ can also show what came back.
Words split(const std::string& text) {
    Words words;
    std::string error;
    EXPECT_TRUE(host::splitWords(text, words, error)) << text << ": " << error;
    return words;
}

// Runs of blanks and tabs separate words. A line of only blanks gives an empty list rather than an
// error, and so does a line whose first word begins with #.
TEST(HostScript, SplitsAStepIntoWords) {
    EXPECT_EQ(split("settings  quality=0.5\tok"), (Words{"settings", "quality=0.5", "ok"}));
    EXPECT_EQ(split("   "), Words{});
    EXPECT_EQ(split("# export a.vlb"), Words{});
    EXPECT_EQ(split("press A #B"), (Words{"press", "A", "#B"})) << "only a leading # is a comment";
}

TEST(HostScript, AQuotedPartKeepsItsBlanks) {
    struct Case {
        const char* text;
        Words words;
    };
    // Each case shows one splitting rule. A quoted part can sit inside a word and joins the text
    // around it, so /tmp/"a  b"/c.vlb stays one word with both blanks kept. Backslashes are kept
    // as written rather than escaping. An empty pair of quotes gives an empty word, not no word. A
    // quoted # does not start a comment. A trailing carriage return is dropped from the last word.
    const Case cases[] = {
        {"export \"my car.vlb\"", {"export", "my car.vlb"}},
        {"export \"C:\\my scenes\\car.vlb\"", {"export", "C:\\my scenes\\car.vlb"}},
        {"export /tmp/\"a  b\"/c.vlb", {"export", "/tmp/a  b/c.vlb"}},
        {"type D P \"\" x", {"type", "D", "P", "", "x"}},
        {"\"#not a comment\" a", {"#not a comment", "a"}},
        {"export caf\xC3\xA9.vlb\r", {"export", "caf\xC3\xA9.vlb"}},
    };
    for (const Case& c : cases) EXPECT_EQ(split(c.text), c.words) << c.text;
}

TEST(HostScript, AQuoteThatIsNotClosedIsAnError) {
    // words starts with an entry so that the check below shows a failed split empties the list
    // rather than leaving it as it was.
    Words words{"left"};
    std::string error;
    EXPECT_FALSE(host::splitWords("export \"my car.vlb", words, error));
    EXPECT_TRUE(words.empty());
    // Positions count from 1: "export" fills 1 to 6, the blank is 7 and the opening quote is 8.
    EXPECT_EQ(error, "the double quote at character 8 is not closed");
    host::Step step;
    // stepFromArgument reports the same splitter message, with "argument N: " put in front.
    EXPECT_FALSE(host::stepFromArgument("export \"a", 3, step, error));
    EXPECT_EQ(error, "argument 3: the double quote at character 8 is not closed");
}

TEST(HostScript, ReadsOneStepPerLineAndNamesItsLine) {
    testing_support::ScratchDir scratch;
    // A UTF-8 file as an editor may save it: byte-order mark, CRLF.
    const std::string path = scratch.file(
        "steps.txt", "\xEF\xBB\xBF# a session\r\n\r\nsettings quality=0.4 ok\r\n  export \"my caf\xC3\xA9.vlb\"\r\n");
    std::vector<host::Step> steps;
    std::string error;
    ASSERT_TRUE(host::readScript(path, steps, error)) << error;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].verb, "settings");
    EXPECT_EQ(steps[0].words, (Words{"quality=0.4", "ok"}));
    // origin is the path and a 1-based line number that counts skipped comment and blank lines
    // too, so the first real step is ":3" and not ":1".
    EXPECT_EQ(steps[0].origin, path + ":3");
    EXPECT_EQ(steps[1].verb, "export");
    EXPECT_EQ(steps[1].words, Words{"my caf\xC3\xA9.vlb"});
    EXPECT_EQ(steps[1].origin, path + ":4");
}

TEST(HostScript, ALineThatDoesNotSplitIsAnErrorNamingIt) {
    testing_support::ScratchDir scratch;
    const std::string path = scratch.file("steps.txt", "render\nexport \"a.vlb\n");
    std::vector<host::Step> steps;
    std::string error;
    EXPECT_FALSE(host::readScript(path, steps, error));
    EXPECT_EQ(error, path + ":2: the double quote at character 8 is not closed");
}

TEST(HostScript, AMissingScriptIsAnError) {
    std::vector<host::Step> steps;
    std::string error;
    // Only the path's presence in the message is checked, and that a failed read leaves no steps
    // behind.
    EXPECT_FALSE(host::readScript("/nonexistent/steps.txt", steps, error));
    EXPECT_NE(error.find("/nonexistent/steps.txt"), std::string::npos);
    EXPECT_TRUE(steps.empty());
}

TEST(HostScript, AScriptThatCannotBeReadIsAnErrorSayingWhy) {
    testing_support::ScratchDir scratch;
    const testing_support::UnreadableFile refused(scratch.at("refused.txt"));
    // Asserted so the table is not run against a name that could not be created.
    ASSERT_TRUE(refused.made());
    struct Case {
        const char* what;
        std::string path;
        std::string error;
    };
    // Every message is "cannot read the script <path>: <reason>". The reason is the platform's
    // strerror text: ENOENT for a missing name, EACCES for a file held open without sharing, ENXIO
    // for opening a socket's name, and EIO for /proc/self/mem, which opens but fails when read. A
    // folder gets its own wording instead.
    const std::vector<Case> cases = {
        {"a folder", scratch.folder("steps"), "cannot read the script " + scratch.at("steps") + ": it is a folder"},
        {"a missing file", scratch.at("missing.txt"),
         "cannot read the script " + scratch.at("missing.txt") + ": " + std::strerror(ENOENT)},
#ifdef _WIN32
        {"a file another program holds", scratch.at("refused.txt"),
         "cannot read the script " + scratch.at("refused.txt") + ": " + std::strerror(EACCES)},
#else
        {"a name that opens as no file", scratch.at("refused.txt"),
         "cannot read the script " + scratch.at("refused.txt") + ": " + std::strerror(ENXIO)},
        {"a file whose reading fails", "/proc/self/mem", "cannot read the script /proc/self/mem: " + std::string(std::strerror(EIO))},
#endif
    };
    // Each case starts with a fresh list and message, so an empty list after failure is checked
    // for every case.
    for (const Case& c : cases) {
        std::vector<host::Step> steps;
        std::string error;
        EXPECT_FALSE(host::readScript(c.path, steps, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_TRUE(steps.empty()) << c.what;
    }
}

// The step would otherwise run with every name cut at the NUL.
TEST(HostScript, ALineHoldingANulByteIsAnErrorNamingIt) {
    testing_support::ScratchDir scratch;
    // The s suffix makes a std::string that keeps the embedded NUL. A plain literal would end at
    // it and the file would never hold the byte. "export a.vlb" is 12 characters, so the NUL is
    // character 13.
    const std::string path = scratch.file("steps.txt", "render\nexport a.vlb\0.txt\n"s);
    std::vector<host::Step> steps;
    std::string error;
    EXPECT_FALSE(host::readScript(path, steps, error));
    EXPECT_EQ(error, path + ":2: the line holds a NUL byte at character 13");
}

TEST(HostScript, AnArgumentIsOneStep) {
    host::Step step;
    std::string error;
    // The first word becomes verb, the rest become words, and origin is "argument " followed by
    // the number passed in.
    ASSERT_TRUE(host::stepFromArgument("edit CUBE", 4, step, error));
    EXPECT_EQ(step.verb, "edit");
    EXPECT_EQ(step.words, Words{"CUBE"});
    EXPECT_EQ(step.origin, "argument 4");
    // An empty argument is accepted and gives an empty verb rather than an error.
    ASSERT_TRUE(host::stepFromArgument("", 1, step, error));
    EXPECT_EQ(step.verb, "");
}

}  // namespace
