// The renderer's view of a scene stream: which top-level groups it opens.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/renderer/scene_outline.h"

namespace {

using renderer::SceneOutline;

// Builds a fresh outline for each call, so no depth or partial-line state carries over from one
// stream to the next.
std::vector<std::string> groupsOf(const std::string& stream) {
    SceneOutline outline;
    std::vector<std::string> opened;
    outline.feed(stream.data(), stream.size(), opened);
    return opened;
}

// A binary run as the scene writer makes it: kind word, count word, data.
std::string binaryRun(char kind, const std::string& data) {
    // The count word holds elements, not bytes: kind 'r' takes 8 bytes per element and any other
    // kind 4. For example, the 12 bytes of kBracesInFloats as kind 'f' give 3, and those 12 plus 4
    // more as kind 'r' give 2.
    const uint32_t words = static_cast<uint32_t>(data.size() / (kind == 'r' ? 8 : 4));
    // A three-byte marker followed by the kind character opens every run.
    std::string run = std::string("\x01\x02\x03", 3) + kind;
    // Writes the count little-endian, low byte first, so 3 becomes the bytes 03 00 00 00.
    for (int i = 0; i < 4; ++i) run += static_cast<char>((words >> (8 * i)) & 0xFF);
    return run + data;
}

struct OutlineCase {
    const char* label;
    std::string stream;
    std::vector<std::string> groups;
};

class SceneOutlineTable : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(SceneOutlineTable, FindsTopLevelGroups) {
    const OutlineCase& c = GetParam();
    EXPECT_EQ(groupsOf(c.stream), c.groups);
}

// Feeding one byte at a time splits every token, quoted name and binary run across calls, so this
// passes only if the outline keeps its state between feed calls.
TEST_P(SceneOutlineTable, SameResultWhenFedByteByByte) {
    const OutlineCase& c = GetParam();
    SceneOutline outline;
    std::vector<std::string> opened;
    for (const char byte : c.stream) outline.feed(&byte, 1, opened);
    EXPECT_EQ(opened, c.groups);
}

// Twelve bytes of braces and quotes. Inside a binary run they must not count as block openings,
// closings or names.
const std::string kBracesInFloats = std::string("{{{{}}}}\"\"{{", 12);

INSTANTIATE_TEST_SUITE_P(
    Streams, SceneOutlineTable,
    ::testing::Values(
        OutlineCase{"quoted", "\ngroup \"Model\" {\nflags 32768\n}\n", {"Model"}},
        OutlineCase{"hex", "\ngroup xX4d6f64656c {\n}\n", {"Model"}},
        OutlineCase{"hex high bytes", "\ngroup xXe9e8 {\n}\n", {"\xe9\xe8"}},
        OutlineCase{"empty name", "\ngroup \"\" {\n}\n", {""}},
        OutlineCase{"two top-level", "\ngroup \"A\" {\n}\n\ngroup \"B\" {\n}\n", {"A", "B"}},
        OutlineCase{"nested not top-level",
                    "\ngroup \"Top\" {\n\ngroup \"Inner\" {\nobject \"o\" {\n}\n}\n}\n", {"Top"}},
        OutlineCase{"definition skipped", "\n#define group \"Def\" {\n}\n\ngroup \"Use\" {\n}\n", {"Use"}},
        OutlineCase{"brace in a quoted name", "\ngroup \"a{b\" {\n}\n\ngroup \"c\" {\n}\n", {"a{b", "c"}},
        OutlineCase{"brace in a message", "#print \"} {\"\n\ngroup \"G\" {\n}\n", {"G"}},
        OutlineCase{"quote closed by line end", "#print \"open\n\ngroup \"G\" {\n}\n", {"G"}},
        OutlineCase{"binary run with braces",
                    "\ngroup \"G\" {\n\"p\" [ " + binaryRun('f', kBracesInFloats) + "] ,\n}\n\ngroup \"H\" {\n}\n",
                    {"G", "H"}},
        OutlineCase{"double run", "\"d\" [ " + binaryRun('r', kBracesInFloats + "{{{{") + "] \ngroup \"H\" {\n}\n",
                    {"H"}},
        OutlineCase{"other blocks", "\noptions {\n}\n\ncamera \"c\" {\n}\nobject \"o\" {\n}\n", {}},
        OutlineCase{"group word inside a name", "\nobject \"group \\\"x\" {\n}\n", {}},
        OutlineCase{"odd hex", "\ngroup xX4 {\n}\n", {}},
        OutlineCase{"stray closing braces", "}}}}\ngroup \"G\" {\n}\n", {"G"}},
        OutlineCase{"garbage", std::string("\0\xff{\"\n}}{", 8), {}}),
    [](const ::testing::TestParamInfo<OutlineCase>& info) {
        std::string name;
        // Test parameter names may hold only letters, digits and underscores, so "hex high bytes"
        // becomes "hex_high_bytes".
        for (const char c : std::string(info.param.label)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(SceneOutline, OverlongHeadLineIsNoGroup) {
    // The quotes, the keyword and the brace make the head line longer than kMaxHeadLine, so the
    // group must not be reported.
    const std::string stream = "\ngroup \"" + std::string(SceneOutline::kMaxHeadLine, 'n') + "\" {\n}\n";
    EXPECT_TRUE(groupsOf(stream).empty());
}

TEST(SceneOutline, DepthFollowsBracesAndNeverGoesBelowZero) {
    SceneOutline outline;
    std::vector<std::string> opened;
    // The two stray closing braces leave depth at zero instead of below it, and the two opening
    // braces then raise it to 2.
    const std::string text = "}}\ngroup \"A\" {\nobject \"b\" {\n";
    outline.feed(text.data(), text.size(), opened);
    EXPECT_EQ(outline.depth(), 2u);
}

TEST(SceneOutline, RandomBytesNeverFault) {
    // A fixed seed keeps the noise the same on every run, so any failure can be reproduced.
    uint32_t state = 12345;
    std::string noise(1 << 16, '\0');
    for (char& c : noise) {
        state = state * 1664525u + 1013904223u;
        // Takes the top 8 bits of the 32-bit state as each byte.
        c = static_cast<char>(state >> 24);
    }
    SceneOutline outline;
    std::vector<std::string> opened;
    outline.feed(noise.data(), noise.size(), opened);
    // No name taken from noise may be longer than the head-line bound.
    for (const std::string& name : opened) EXPECT_LE(name.size(), SceneOutline::kMaxHeadLine);
}

TEST(GroupHead, Forms) {
    std::string name;
    EXPECT_TRUE(renderer::parseGroupHead("group \"A b\" ", name));
    EXPECT_EQ(name, "A b");
    // Leading spaces, a tab as the separator and the hex form with trailing space are all
    // accepted.
    EXPECT_TRUE(renderer::parseGroupHead("  group\txX41 ", name));
    EXPECT_EQ(name, "A");
    // "groups" is not the keyword. After the name only whitespace may follow. The quote must be
    // closed. A bare keyword has no name.
    EXPECT_FALSE(renderer::parseGroupHead("groups \"A\" ", name));
    EXPECT_FALSE(renderer::parseGroupHead("group \"A\" extra ", name));
    EXPECT_FALSE(renderer::parseGroupHead("group \"A ", name));
    EXPECT_FALSE(renderer::parseGroupHead("group", name));
}

}  // namespace
