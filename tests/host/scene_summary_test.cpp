// The host's summary of a scene file: read one statement at a time, it
// says what the renderer's whole reader says of the same bytes, and holds
// no more than one object of a scene of any size.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/scene_summary.h"
#include "platform/renderer/scene_model.h"
#include "tests/fixtures/scratch.h"

namespace {

namespace fs = std::filesystem;

// The summary of the same bytes read whole by the renderer's reader.
host::SceneSummary wholeSummary(const std::string& bytes) {
    renderer::Scene scene;
    renderer::ReadError error;
    const bool read = renderer::readScene(bytes.data(), bytes.size(), scene, error);
    host::SceneSummary summary = host::summarizeScene(scene);
    summary.read = read;
    if (!read) summary.error = error.message();
    summary.bytes = bytes.size();
    return summary;
}

// A binary run of the writer's form: 1 2 3, the kind, the 32-bit count.
std::string run(char kind, const std::vector<uint32_t>& words) {
    std::string bytes = {1, 2, 3, kind};
    auto put = [&](uint32_t word) {
        for (int k = 0; k < 4; ++k) bytes += static_cast<char>((word >> (8 * k)) & 0xff);
    };
    put(static_cast<uint32_t>(words.size()));
    for (uint32_t word : words) put(word);
    return bytes;
}

// An object of `triangles` triangles fanned over triangles + 2 vertices.
std::string object(const std::string& name, int triangles) {
    std::vector<uint32_t> vertices(static_cast<std::size_t>(triangles + 2) * 3, 0x3f800000u);
    std::vector<uint32_t> indices;
    for (int t = 0; t < triangles; ++t) indices.insert(indices.end(), {0u, uint32_t(t + 1), uint32_t(t + 2)});
    return "object \"" + name + "\" {\n geometry \"triangles\" {\n  \"vertices\" [ " + run('f', vertices) +
           "] ,\n  \"triangles\" [ " + run('i', indices) +
           "] ,\n }\n material \"m\" {\n  surface \"nox_diffuse\" {\n   \"diffuse\" 1 0 0,\n  }\n }\n}\n";
}

const std::string kHeader = "//---corvan:dal:7---\n#print \"a \"quoted\" message\"\nversion 9\n";

std::string fileOf(testing_support::ScratchDir& scratch, const std::string& bytes) {
    return scratch.file("scene.vlb", bytes);
}

void expectSameAsWhole(const std::string& bytes, const std::string& what) {
    testing_support::ScratchDir scratch;
    const host::SceneSummary streamed = host::summarizeSceneFile(testing_support::fsPath(fileOf(scratch, bytes)));
    const host::SceneSummary whole = wholeSummary(bytes);
    EXPECT_EQ(streamed.read, whole.read) << what;
    EXPECT_EQ(streamed.error, whole.error) << what;
    if (whole.read) {
        EXPECT_EQ(host::describe(streamed), host::describe(whole)) << what;
    }
}

TEST(SceneSummary, SaysWhatTheWholeReaderSaysOfExportedScenes) {
    const fs::path data = fs::path(VELLORA_TEST_DATA_DIR);
    std::vector<fs::path> scenes = {data / "creo_plugin" / "two_level_car.vlb"};
    for (const auto& entry : fs::directory_iterator(data / "sceneapi" / "scenes")) scenes.push_back(entry.path());
    for (const fs::path& scene : scenes) {
        const std::string bytes = testing_support::readFile(scene.string());
        ASSERT_FALSE(bytes.empty()) << scene;
        expectSameAsWhole(bytes, scene.string());
        EXPECT_TRUE(wholeSummary(bytes).read) << scene;
    }
}

TEST(SceneSummary, CountsEveryKindOfStatementInNestedGroups) {
    const std::string bytes =
        kHeader +
        "#define material \"shared\" {\n surface \"nox_diffuse\" {\n  \"diffuse\" 1 1 1,\n }\n}\n"
        "camera \"c\" {\n position 0 0 1\n}\n"
        "group \"A\" {\n flags 32768\n " + object("one", 2) +
        " // a comment with a { brace\n"
        " #define group \"B\" {\n  group xX43 {\n   " + object("two", 3) + "   material \"shared\"\n  }\n"
        "  camera \"d\" {\n   position 0 0 2\n  }\n }\n"
        " material \"inline\" {\n  surface \"nox_diffuse\" {\n   \"diffuse\" 0 1 0,\n  }\n }\n"
        " transform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n}, group \"empty\" {\n}\n";
    testing_support::ScratchDir scratch;
    const host::SceneSummary summary = host::summarizeSceneFile(testing_support::fsPath(fileOf(scratch, bytes)));
    ASSERT_TRUE(summary.read) << summary.error;
    EXPECT_EQ(host::describe(summary),
              "2 objects (0 NURBS), 5 triangles, 4 materials, 2 cameras, 0 animations, " +
                  std::to_string(bytes.size()) + " bytes");
    expectSameAsWhole(bytes, "nested");
}

TEST(SceneSummary, AFileThatDoesNotReadBackGivesTheReadersOwnError) {
    const std::string good = object("ok", 1);
    const std::string cases[] = {
        "group \"A\" {\n" + good,                          // a group never closed
        "group \"A\" {\n" + good + "}\n}\n",               // a brace too many
        "group \"A\" {\n} flags 1\n",                      // no line end after a group
        "group \"A\" {\n object \"x\" {\n  name \"open\n }\n}\n",  // a text not closed
        "group \"A\" {\n \"v\" [ " + std::string("\x01\x02\x03z", 4) + "] ,\n}\n",  // a run of no kind
        "group \"A\" {\n \"v\" [ " + run('f', {1, 2}).substr(0, 14) ,  // a run cut short
        "group \"A\" {\n \"v\" [ 1 2 3 \n}\n",                 // an array never closed
        "group \"A\" {\n , x\n}\n",                         // a comma first
        "group \"A\" {\n #print \"no end\n}\n",               // a message never closed
        "group \"A\" {\n object \"bad\" {\n  geometry \"triangles\" {\n   \"vertices\" [ 1 2 ] ,\n  }\n }\n}\n",
        std::string(210, '[') + std::string(210, ']') + "\n",  // nested too deeply
        std::string(120, '{').insert(0, "group \"deep\" ") ,   // blocks nested too deeply
        "group \"A\" {\n \x05 x\n}\n",                      // a control byte
    };
    for (const std::string& tail : cases) expectSameAsWhole(kHeader + good + tail, tail);
    std::string deep;
    for (int i = 0; i < 201; ++i) deep += "group \"g\" {\n";
    expectSameAsWhole(deep, "groups nested too deeply");
}

// Texts, messages, words and runs longer than what is read from the file at
// once, and errors past it, read as the whole reader reads them.
TEST(SceneSummary, StatementsLongerThanOneReadOfTheFileReadTheSame) {
    const std::string longText(200000, 't');
    const std::string good = kHeader + "group \"A\" {\n" + object(longText, 30000) + " #print \"" + longText +
                             "\"\n \"w\" " + longText + "\n}\n";
    expectSameAsWhole(good, "long statements");
    EXPECT_TRUE(wholeSummary(good).read);
    const std::string cases[] = {
        good + "\"" + longText + "\n",                  // a long text not closed
        good + "#print \"" + longText + "\" \n",         // a long message not closed
        good + "\"v\" [ " + run('f', std::vector<uint32_t>(70000, 0)).substr(0, 200000),  // a long run cut short
        good + "}\n",                                   // a brace too many, far into the file
    };
    for (const std::string& bytes : cases) expectSameAsWhole(bytes, bytes.substr(good.size(), 20));
}

TEST(SceneSummary, AMissingFileDoesNotReadBack) {
    testing_support::ScratchDir scratch;
    const host::SceneSummary summary = host::summarizeSceneFile(testing_support::fsPath(scratch.at("none.vlb")));
    EXPECT_FALSE(summary.read);
    EXPECT_EQ(summary.error, "byte 0: expected a readable file " + scratch.at("none.vlb"));
}

// A scene of many components, each a group with one object: the stream
// never holds more than one object, whatever the file's size.
TEST(SceneSummary, HoldsNoMoreThanOneObjectOfALargeScene) {
    const int components = 2000;
    const std::string one = object("part", 200);
    testing_support::ScratchDir scratch;
    const std::string path = scratch.at("large.vlb");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(kHeader.c_str(), file);
    std::fputs("group \"LARGE\" {\n", file);
    for (int c = 0; c < components; ++c) {
        const std::string group = " group \"C" + std::to_string(c) + "\" {\n  flags 33793\n  ";
        std::fwrite(group.data(), 1, group.size(), file);
        std::fwrite(one.data(), 1, one.size(), file);
        std::fputs("  transform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n }\n", file);
    }
    std::fputs("}\n", file);
    std::fclose(file);
    ASSERT_GT(fs::file_size(path), static_cast<std::uintmax_t>(components) * one.size());

    file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    renderer::StatementReader statements(file, renderer::opensGroup);
    renderer::Statement parsed;
    int objects = 0;
    renderer::StatementReader::Result result;
    while ((result = statements.next(parsed)) == renderer::StatementReader::Result::Statement) {
        const std::string statement(statements.bytes());
        if (statement.compare(0, 6, "object") == 0) {
            EXPECT_EQ(statement, one);
            ++objects;
        }
    }
    std::fclose(file);
    EXPECT_EQ(result, renderer::StatementReader::Result::End) << statements.error().message();
    EXPECT_EQ(objects, components);
    EXPECT_EQ(statements.largestHeld(), one.size()) << "one object at a time";

    const host::SceneSummary summary = host::summarizeSceneFile(testing_support::fsPath(path));
    ASSERT_TRUE(summary.read) << summary.error;
    EXPECT_EQ(summary.objects, components);
    EXPECT_EQ(summary.triangles, 200L * components);
}

}  // namespace
