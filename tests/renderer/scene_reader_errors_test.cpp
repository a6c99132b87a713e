// Malformed scene files: every error names its byte offset and what was
// expected there, and nothing is read past the data.

#include <gtest/gtest.h>

#include <string>

#include "platform/renderer/scene_model.h"
#include "tests/fixtures/scratch.h"

namespace {

// One malformed input. what names the case in test output, bytes is the whole input, offset is the
// byte the error must name, and expected is the wording after "expected".
struct ErrorCase {
    const char* what;
    std::string bytes;
    size_t offset;
    std::string expected;
};

// Lets gtest print a case by its description instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const ErrorCase& c) { return out << c.what; }

// Builds an eight-byte binary run header: the three marker bytes, the kind letter, then count as
// four bytes with the lowest first. For example, run('i', 2) ends in 02 00 00 00.
std::string run(const char kind, uint32_t count) {
    std::string out("\x01\x02\x03", 3);
    out += kind;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((count >> (8 * i)) & 0xff);
    return out;
}

// Built once on the first call and returned by reference, so the instantiation below reads this
// same vector.
const std::vector<ErrorCase>& errorCases() {
    // In the run cases, the six bytes "\"v\" [ " precede the eight header bytes, so run data
    // starts at byte 14. Kind c with count 6 needs 24 bytes, but only 8 follow, so the error names
    // the end at 22. Kind r with count 0x7fffffff needs eight bytes each, 17179869176 in all.
    // Count 0xffffffff is rejected at byte 10, where the count begins. In the nesting case, 201
    // brackets fail at byte 200, the first one past the limit.
    static const std::vector<ErrorCase> cases = {
        {"unclosed block", "group \"a\" {\n flags 1\n", 21, "} closing the block opened at byte 10"},
        {"brace closing nothing", "version 9\n}\n", 10, "a statement (this } closes no block)"},
        {"bracket closing nothing", "x ]\n", 2, "a statement (this ] closes no array)"},
        {"unclosed quote", "group \"abc {\n}\n", 12, "a double quote closing the text opened at byte 6"},
        {"quote cut by the end", "\"abc", 4, "a double quote closing the text opened at byte 0"},
        {"unclosed array", "\"v\" [ 1, 2,", 11, "] closing the array opened at byte 4"},
        {"comma first", "\n , x\n", 2, "a statement before this comma"},
        {"text after a block", "group \"g\" {\n} x\n", 14,
         "a line end or a comma after the } of the block opened at byte 10"},
        {"message without quote", "#print hello\n", 7, "a double quote opening the message text"},
        {"message not closed", "#print \"hello\n", 14, "a double quote closing the message opened at byte 7"},
        {"run outside an array", "flags " + run('i', 0), 6, "a binary run only inside [ ]"},
        {"control byte", "flags \x05\n", 6, "text, not a control byte"},
        {"run of an unknown kind", "\"v\" [ " + run('z', 0) + "] ,\n", 9, "a binary run kind c, f, r or i"},
        {"run cut in its kind word", "\"v\" [ \x01\x02\x03", 9, "the kind letter of the binary run at byte 6"},
        {"run cut in its count", "\"v\" [ \x01\x02\x03i\x01\x00", 10, "the 4-byte count of the binary run at byte 6"},
        {"negative run count", "\"v\" [ " + run('i', 0xffffffffu) + "] ,\n", 10, "a binary run count of 0 or more"},
        {"run longer than the data", "\"v\" [ " + run('c', 6) + std::string(8, 'x'), 22,
         "24 bytes of binary run data from byte 14"},
        {"huge run count", "\"v\" [ " + run('r', 0x7fffffffu) + "] ,\n", 18,
         "17179869176 bytes of binary run data from byte 14"},
        {"nesting beyond the limit", std::string(201, '['), 200, "at most 200 nested blocks and arrays"},
        {"vertices not in triples",
         "object \"o\" {\n geometry \"triangles\" {\n  \"vertices\" [ 1,2,3,4 ] ,\n }\n}\n", 39,
         "x, y, z triples in \"vertices\""},
        {"triangles not in threes",
         "object \"o\" {\n geometry \"triangles\" {\n  \"triangles\" [ " + run('i', 2) + std::string(8, '\0') +
             "] ,\n }\n}\n",
         39, "three vertex indices per triangle in \"triangles\""},
        {"fractional index", "object \"o\" {\n geometry \"triangles\" {\n  \"triangles\" [ 0.5,1,2 ] ,\n }\n}\n", 39,
         "whole 32-bit numbers in \"triangles\""},
        {"matrix cut short", "group \"g\" {\nanimation \"fbx_animation\" \"a\" {\n\"matrices\" [\n 1 2 3 ],\n}\n}\n", 44,
         "16 numbers per matrix in \"matrices\""},
        {"trim loops without inside flags", "object \"o\" {\ngeometry \"nurbs\" {\n\"trim_nedges\" [ 0 ] ,\n}\n}\n", 13,
         "one \"trim_inside\" entry per \"trim_nedges\" entry"},
        {"trim curves missing",
         "object \"o\" {\ngeometry \"nurbs\" {\n\"trim_nedges\" [ 1 ] ,\n\"trim_inside\" [ 1 ] ,\n}\n}\n", 13,
         "1 entries (the sum of \"trim_nedges\") in every edge array"},
        {"control points not matching the knots",
         "object \"o\" {\ngeometry \"nurbs\" {\n\"uorder\" 2,\n\"vorder\" 2,\n\"uknot\" [ 0,0,1,1 ] ,\n"
         "\"vknot\" [ 0,0,1,1 ] ,\n\"Pw\" [ 1,2,3 ] ,\n}\n}\n",
         100, "4 values per control point in \"Pw\" (knots less order in u times in v)"},
    };
    return cases;
}

class SceneReaderError : public testing::TestWithParam<ErrorCase> {};

TEST_P(SceneReaderError, NamesOffsetAndExpectation) {
    // GetParam returns a reference to this case, valid for the whole test.
    const ErrorCase& c = GetParam();
    // A copy on the heap of exactly the data's size: the sanitizers see any
    // read past it.
    std::unique_ptr<char[]> data(new char[c.bytes.size()]);
    std::copy(c.bytes.begin(), c.bytes.end(), data.get());
    renderer::Scene scene;
    renderer::ReadError error;
    // The remaining checks run only when the read fails.
    ASSERT_FALSE(renderer::readScene(data.get(), c.bytes.size(), scene, error));
    EXPECT_EQ(error.offset, c.offset) << error.message();
    EXPECT_EQ(error.expected, c.expected);
    // The message is exactly "byte ", the offset, ": expected " and the expectation.
    EXPECT_EQ(error.message(), "byte " + std::to_string(c.offset) + ": expected " + c.expected);
}

// Read from a file one statement at a time, the same bytes fail alike.
TEST_P(SceneReaderError, ReadFromAFileTheSame) {
    const ErrorCase& c = GetParam();
    testing_support::ScratchDir scratch;
    renderer::Scene scene;
    renderer::ReadError error;
    // scratch.file writes the bytes and returns the path read here; the scratch directory lasts
    // until the test ends.
    ASSERT_FALSE(renderer::readSceneFile(scratch.file("scene.txt", c.bytes), scene, error));
    EXPECT_EQ(error.message(), "byte " + std::to_string(c.offset) + ": expected " + c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SceneReaderError, testing::ValuesIn(errorCases()));

// A scene file that fails leaves the scene holding what was read before the
// error, its groups whole.
TEST(SceneReader, AFileThatFailsKeepsWhatWasReadBeforeTheError) {
    testing_support::ScratchDir scratch;
    const std::string bytes = "version 9\ngroup \"A\" {\n group \"B\" {\n }\n flags 4\n}\ngroup \"C\" {\n \"x\" [ 1,\n";
    renderer::Scene scene;
    renderer::ReadError error;
    ASSERT_FALSE(renderer::readSceneFile(scratch.file("scene.txt", bytes), scene, error));
    // Byte 66 is the [ opened inside group C, and the data ends at byte 71 before it is closed.
    EXPECT_EQ(error.message(), "byte 71: expected ] closing the array opened at byte 66");
    EXPECT_EQ(scene.version, 9);
    // Group A, whole, and group C, as far as it was read. A keeps the flags 4 that it set after
    // nested group B closed.
    ASSERT_EQ(scene.root.groups.size(), 2u);
    EXPECT_EQ(scene.root.groups[0].name, "A");
    EXPECT_EQ(scene.root.groups[0].flags, 4u);
    ASSERT_EQ(scene.root.groups[0].groups.size(), 1u);
    EXPECT_EQ(scene.root.groups[0].groups[0].name, "B");
    EXPECT_EQ(scene.root.groups[1].name, "C") << "the group the error stands in, as far as it was read";
}

TEST(SceneReader, EmptyAndNullDataAreEmptyScenes) {
    renderer::Scene scene;
    renderer::ReadError error;
    // A null pointer with a nonzero size reads as an empty scene instead of failing.
    EXPECT_TRUE(renderer::readScene(nullptr, 10, scene, error));
    // The same scene object is reused, and after both reads it must still hold no groups.
    EXPECT_TRUE(renderer::readScene("", 0, scene, error));
    EXPECT_TRUE(scene.root.groups.empty());
}

TEST(SceneReader, MissingFileNamesIt) {
    renderer::Scene scene;
    renderer::ReadError error;
    EXPECT_FALSE(renderer::readSceneFile("/nonexistent/scene.vlb", scene, error));
    // A file that cannot be opened reports offset 0 and names its path.
    EXPECT_EQ(error.message(), "byte 0: expected a readable file /nonexistent/scene.vlb");
}

// Every prefix of a valid scene either reads or fails with an offset
// inside the prefix.
TEST(SceneReader, EveryPrefixOfASceneEndsSafely) {
    // The group name is written unquoted as xX41 and, below, is expected to read as A. The vertex
    // run is kind c and the triangle run kind i, each with three elements filled by 12 zero bytes.
    const std::string scene = "#print \"x\"\nversion 9\n\ngroup xX41 {\n object \"o\" {\n  geometry \"triangles\" {\n"
                              "   \"vertices\" [ " + run('c', 3) + std::string(12, '\0') + "] ,\n   \"triangles\" [ " +
                              run('i', 3) + std::string(12, '\0') + "] ,\n  }\n  material \"m\" {\n   surface \"nox_diffuse\" {\n"
                              "    \"diffuse\" 1 0 0,\n   }\n  }\n }\n transform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n}\n";
    // Every length from 0 up to and including the full size.
    for (size_t n = 0; n <= scene.size(); ++n) {
        // n + 1 keeps the allocation non-empty when n is 0; only n bytes are copied and passed to
        // the reader.
        std::unique_ptr<char[]> data(new char[n + 1]);
        std::copy(scene.begin(), scene.begin() + static_cast<std::ptrdiff_t>(n), data.get());
        renderer::Scene read;
        renderer::ReadError error;
        // A prefix may read successfully, so only failures are checked.
        if (!renderer::readScene(data.get(), n, read, error)) {
            EXPECT_LE(error.offset, n);
        }
    }
    renderer::Scene read;
    renderer::ReadError error;
    ASSERT_TRUE(renderer::readScene(scene.data(), scene.size(), read, error)) << error.message();
    ASSERT_EQ(read.root.groups.size(), 1u);
    EXPECT_EQ(read.root.groups[0].name, "A");
    ASSERT_EQ(read.root.groups[0].objects.size(), 1u);
    const renderer::Object& o = read.root.groups[0].objects[0];
    // The three elements of the c run give three floats, one vertex.
    EXPECT_EQ(o.mesh.vertices.size(), 3u);
    ASSERT_EQ(o.materials.size(), 1u);
    EXPECT_TRUE(o.materials[0].hasBaseColour);
    EXPECT_EQ(o.materials[0].baseColour, (std::array<float, 3>{{1, 0, 0}}));
}

}  // namespace
