// Shaders and captured blocks of the scene-file writer: anonymous shaders
// written into blocks, their reuse, nesting with push and pop, the binary
// flag and the growth of a block's storage.

#include "writer_test_support.h"

#include <cstring>
#include <string>

namespace {

namespace vt = noxScene_value_type;
using writer_test::MemoryStream;
using writer_test::written;

// Reads exactly size bytes, so any bytes past a NUL are included; a null block or null data gives
// an empty string.
std::string text_of(const noxScene_block* block) {
    return block && block->data ? std::string(block->data, static_cast<size_t>(block->size)) : std::string();
}

// A writer on a memory stream, kept open so that blocks can be inspected.
struct Fixture {
    MemoryStream stream;
    // The writer starts at once on the memory stream, so the Fixture constructor can set flags
    // before any test call.
    noxScene_api_file w{stream.file(), false};
    // indent true leaves FORMAT_NO_INDENT clear; binary true sets FORMAT_BINARY_ARRAYS.
    explicit Fixture(bool indent = true, bool binary = false) {
        w.set_format_flags((indent ? 0 : noxScene_api_file::FORMAT_NO_INDENT) |
                           (binary ? noxScene_api_file::FORMAT_BINARY_ARRAYS : 0));
    }
    // A shader with a null name is anonymous, so its text goes into a new block rather than to the
    // stream; that block stays current after end_shader.
    noxScene_block* envmap(float strength = 1.5f) {
        w.begin_shader(nullptr, "nox_envmap");
        w.set_parameter("strength", vt::FLOAT, &strength);
        w.end_shader();
        return w.current_block();
    }
};

// The text envmap() produces with a strength of 1.5 and indentation on.
const char envmap_text[] = "\"nox_envmap\" {\n \"strength\" 1.5,\n}";

// The group header goes to the stream while the shader goes only into the block.
TEST(WriterBlocks, AnonymousShaderIsCapturedIntoANewBlock) {
    Fixture f;
    f.w.begin_group("g", true);
    noxScene_block* block = f.envmap();
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(envmap_text, text_of(block));
    // size counts the text without its terminator, yet a NUL is stored just past it.
    EXPECT_EQ(static_cast<int32_t>(std::strlen(envmap_text)), block->size);
    EXPECT_EQ('\0', block->data[block->size]);
    EXPECT_EQ(0, block->binary);
    EXPECT_STREQ("ERROR", block->tag);
    EXPECT_BYTES("\ngroup \"g\" {\n", f.stream.bytes());
}

// There is no current block before the first shader; begin_shader creates one and end_shader keeps
// it current.
TEST(WriterBlocks, CurrentBlockIsTheSameBeforeAndAfterTheEnd) {
    Fixture f;
    EXPECT_EQ(nullptr, f.w.current_block());
    f.w.begin_shader(nullptr, "nox_diffuse");
    noxScene_block* before = f.w.current_block();
    f.w.end_shader();
    EXPECT_EQ(before, f.w.current_block());
    EXPECT_EQ("\"nox_diffuse\" {\n}", text_of(before));
}

// Each anonymous shader gets its own block, so writing a second one leaves the first unchanged.
TEST(WriterBlocks, SecondAnonymousShaderLeavesTheFirstUnchanged) {
    Fixture f;
    noxScene_block* first = f.envmap(1.5f);
    noxScene_block* second = f.envmap(2.5f);
    EXPECT_NE(first, second);
    EXPECT_EQ(envmap_text, text_of(first));
    EXPECT_EQ("\"nox_envmap\" {\n \"strength\" 2.5,\n}", text_of(second));
}

// Referencing, attaching and passing the block as a BLOCK value only copy its text; the block is
// unchanged afterwards.
TEST(WriterBlocks, BlockIsReusableAfterEndShader) {
    Fixture f;
    noxScene_block* block = f.envmap();
    f.w.begin_group("g", true);
    f.w.set_block_reference("a", block);
    f.w.set_block_reference("b", block);
    f.w.begin_material("m", true);
    f.w.attach_shader_block(noxScene_shader_kind::SURFACE, block);
    f.w.end_material();
    f.w.set_parameter("c", vt::BLOCK, &block);
    f.w.end_group();
    EXPECT_EQ(envmap_text, text_of(block));
    writer_test::expect_golden("blocks_reuse.golden", f.stream.bytes());
}

// In a parameter list, a reference writes "!" and then the block re-indented to the current depth,
// and the comma is indented too.
TEST(WriterBlocks, ReferenceInAParameterListIndentsTheBlockAndTheComma) {
    Fixture f;
    noxScene_block* block = f.envmap();
    f.w.begin_geometry("a");
    f.w.begin_geometry("b");
    EXPECT_TRUE(f.w.set_block_reference("diffuse", block));
    EXPECT_BYTES(
        "geometry \"a\" {\n geometry \"b\" {\n  \"diffuse\" !   \"nox_envmap\" {\n   \"strength\" 1.5,\n  }  ,\n",
        f.stream.bytes());
}

// In a camera section the name is unquoted and there is neither "!" nor a trailing comma.
TEST(WriterBlocks, BlockParameterInACameraSection) {
    Fixture f;
    noxScene_block* block = f.envmap();
    f.w.begin_camera(nullptr);
    EXPECT_TRUE(f.w.set_parameter("environment", vt::BLOCK, &block));
    EXPECT_BYTES("\ncamera {\n environment   \"nox_envmap\" {\n   \"strength\" 1.5,\n  }\n", f.stream.bytes());
}

// Null blocks write nothing, yet set_block_reference still returns true.
TEST(WriterBlocks, NullBlocksWriteNothing) {
    Fixture f;
    f.w.begin_material("m", true);
    f.w.attach_shader_block(noxScene_shader_kind::SURFACE, nullptr);
    EXPECT_TRUE(f.w.set_block_reference("diffuse", nullptr));
    f.w.end_material();
    EXPECT_BYTES("material \"m\" {\n}\n", f.stream.bytes());
}

// Blocks the caller builds: a binary block's bytes leave only when there are
// some to read, a text block is read up to its NUL.
TEST(WriterBlocks, CallerBuiltBlocksWithoutReadableBytesWriteNoData) {
    // A block filled in by hand, with no shader ever captured into it.
    struct BlockCase {
        const char* name;
        char* data;
        int32_t size;
        int32_t binary;
        const char* expected;
    };
    // The array ends with a NUL, so a text block can be read up to it even when size is negative.
    char bytes[] = "abcd";
    const BlockCase cases[] = {
        {"binary_null_data", nullptr, 4, 1, "\"b\" ,\n\"b\" ! ,\n"},
        {"binary_negative_size", bytes, -4, 1, "\"b\" ,\n\"b\" ! ,\n"},
        {"binary_whole", bytes, 4, 1, "\"b\" abcd,\n\"b\" ! abcd,\n"},
        {"text_null_data", nullptr, 4, 0, "\"b\" ,\n\"b\" ! ,\n"},
        {"text_negative_size", bytes, -4, 0, "\"b\" abcd,\n\"b\" ! abcd,\n"},
    };
    for (const BlockCase& c : cases) {
        // Value-initialised, so every field not set below is zero.
        noxScene_block block{};
        block.data = c.data;
        block.size = c.size;
        block.capacity = c.size;
        block.binary = c.binary;
        // A BLOCK value is passed as a pointer to the block pointer, while set_block_reference
        // takes the block pointer itself.
        noxScene_block* value = &block;
        bool results = false;
        const std::string out = written([&](noxScene_api_file& w) {
            // && stops early: if set_parameter fails, set_block_reference is never called.
            results = w.set_parameter("b", vt::BLOCK, &value) && w.set_block_reference("b", &block);
        });
        EXPECT_TRUE(results) << c.name;
        EXPECT_BYTES(c.expected, out);
    }
}

// Kinds 0 to 3 each write their own keyword; kind 4 writes a comment line and is then treated as
// surface.
TEST(WriterBlocks, AttachWritesTheKindWordBeforeTheBlock) {
    Fixture f(false);
    f.w.begin_shader(nullptr, "s");
    f.w.end_shader();
    noxScene_block* block = f.w.current_block();
    for (int kind = 0; kind < 5; ++kind) f.w.attach_shader_block(static_cast<noxScene_shader_kind>(kind), block);
    EXPECT_BYTES(
        "surface \"s\" {\n}\nshadow \"s\" {\n}\nvolume \"s\" {\n}\nreflection map \"s\" {\n}\n"
        "// assuming surface shader\nsurface \"s\" {\n}\n",
        f.stream.bytes());
}

// A named shader, or one with a number, goes to the stream as a #define even while an anonymous
// capture is open; the outer block keeps only its own text.
TEST(WriterBlocks, NamedShaderInsideACaptureGoesToTheStream) {
    Fixture f(false);
    f.w.begin_shader(nullptr, "outer");
    f.w.begin_shader("named", "inner");
    EXPECT_TRUE(f.w.set_shader_reference("r", 3));
    f.w.end_shader();
    // begin_shader_with_id writes the number first and then the name, without quotes.
    f.w.begin_shader_with_id("numbered", 4);
    f.w.end_shader();
    f.w.end_shader();
    EXPECT_BYTES("#define shader \"named\" \"inner\" {\n\"r\" ! 3,\n}\n#define shader 4 numbered {\n}\n",
                 f.stream.bytes());
    EXPECT_EQ("\"outer\" {\n}", text_of(f.w.current_block()));
}

// After a nested anonymous shader ends its block stays current, so the rest
// of the enclosing shader lands in it.
TEST(WriterBlocks, NestedShaderWithoutPushKeepsTheInnerBlockCurrent) {
    // Without push_block, the inner block replaces the outer one as current, so "after" and the
    // outer shader's closing brace land in the inner block and the stream stays empty.
    Fixture f(false);
    const int32_t one = 1;
    f.w.begin_shader(nullptr, "outer");
    noxScene_block* outer = f.w.current_block();
    f.w.begin_shader(nullptr, "inner");
    noxScene_block* inner = f.w.current_block();
    f.w.end_shader();
    f.w.set_parameter("after", vt::INT, &one);
    f.w.end_shader();
    EXPECT_EQ("\"outer\" {\n", text_of(outer));
    EXPECT_EQ("\"inner\" {\n}\"after\" 1,\n}", text_of(inner));
    EXPECT_EQ(inner, f.w.current_block());
    EXPECT_EQ("", f.stream.bytes());
}

// push_block saves the outer block, so pop_block makes it current again once the inner shader is
// done.
TEST(WriterBlocks, PushAndPopKeepTheEnclosingBlock) {
    Fixture f(true);
    const int32_t one = 1;
    f.w.begin_shader(nullptr, "outer");
    noxScene_block* outer = f.w.current_block();
    f.w.push_block();
    f.w.begin_shader(nullptr, "inner");
    noxScene_block* inner = f.w.current_block();
    f.w.set_parameter("x", vt::INT, &one);
    f.w.end_shader();
    f.w.pop_block();
    EXPECT_TRUE(f.w.set_block_reference("inner", inner));
    f.w.set_parameter("after", vt::INT, &one);
    f.w.end_shader();
    EXPECT_EQ(outer, f.w.current_block());
    EXPECT_EQ("\"inner\" {\n \"x\" 1,\n}", text_of(inner));
    // The inner block is copied in with one more level of indentation, after "!".
    EXPECT_EQ("\"outer\" {\n \"inner\" !  \"inner\" {\n  \"x\" 1,\n } ,\n \"after\" 1,\n}", text_of(outer));
    EXPECT_EQ("", f.stream.bytes());
}

// Popping an empty stack yields its bottom slot: null at first, and later whatever push_block last
// stored there.
TEST(WriterBlocks, PopOfAnEmptyStackYieldsTheBottomSlot) {
    Fixture f;
    f.w.pop_block();
    EXPECT_EQ(nullptr, f.w.current_block());  // nothing was ever saved
    noxScene_block* block = f.envmap();
    f.w.push_block();
    f.w.pop_block();
    f.w.begin_shader(nullptr, "other");
    f.w.end_shader();
    EXPECT_NE(block, f.w.current_block());
    // The second pop finds the stack empty, and the bottom slot still holds block from the earlier
    // push.
    f.w.pop_block();  // the stack is empty again: its bottom slot still holds `block`
    EXPECT_EQ(block, f.w.current_block());
}

// Each end_shader without a begin writes "}\n" to the stream, and later parameters go back to the
// parameter-list form.
TEST(WriterBlocks, EndShaderWithoutBeginRestoresDefaults) {
    Fixture f(false);
    f.w.end_shader();
    f.w.end_shader();
    const int32_t one = 1;
    f.w.set_parameter("x", vt::INT, &one);  // parameter list, to the stream
    EXPECT_BYTES("}\n}\n\"x\" 1,\n", f.stream.bytes());
}

// The pop takes the entry begin_shader saved, which was no block, so there is nothing to capture
// into: "x" and the closing brace are dropped.
TEST(WriterBlocks, LostCaptureBlockDropsTheOutput) {
    Fixture f(false);
    const int32_t one = 1;
    f.w.begin_shader(nullptr, "s");
    f.w.pop_block();  // the entry saved by begin_shader: no block
    EXPECT_EQ(nullptr, f.w.current_block());
    f.w.set_parameter("x", vt::INT, &one);
    f.w.end_shader();
    f.w.set_parameter("y", vt::INT, &one);
    EXPECT_BYTES("\"y\" 1,\n", f.stream.bytes());
}

// Opening a section stops the capture, so the section and the shader's closing brace go to the
// stream, and the block keeps only its header.
TEST(WriterBlocks, SectionsSwitchTheCaptureOff) {
    Fixture f(false);
    f.w.begin_shader(nullptr, "s");
    f.w.begin_options();
    f.w.end_options();
    f.w.end_shader();
    EXPECT_BYTES("\noptions {\n}\n}\n", f.stream.bytes());
    EXPECT_EQ("\"s\" {\n", text_of(f.w.current_block()));
}

// attach_shader_id writes the kind and the number straight to the stream; kind 7 falls back to
// surface, with two spaces before the number.
TEST(WriterBlocks, AttachShaderIdDoesNotCapture) {
    const std::string out = written([](noxScene_api_file& w) {
        w.attach_shader_id(noxScene_shader_kind::REFLECTION_MAP, 2);
        w.attach_shader_id(static_cast<noxScene_shader_kind>(7), 9);
    });
    EXPECT_BYTES("reflection map 2\n// assuming surface shader\nsurface  9\n", out);
}

// ---------------------------------------------------------------------------
// The binary flag

TEST(WriterBlocks, HexNameMarksTheBlockBinary) {
    // A string holding a byte above 127 is written as xX followed by the hex of its bytes, and
    // that marks the block binary.
    Fixture f;
    f.w.begin_shader(nullptr, "texture2_rgb");
    f.w.set_parameter("texture", vt::STRING, "C:\\caf\xe9.png");
    f.w.end_shader();
    noxScene_block* block = f.w.current_block();
    EXPECT_EQ(1, block->binary);
    EXPECT_EQ("\"texture2_rgb\" {\n \"texture\" xX433a5c636166e92e706e67,\n}", text_of(block));

    // A binary block leaves as it is: no indentation is added.
    f.w.begin_geometry("g");
    // A binary block is copied unchanged, with no indentation added to its lines.
    f.w.set_block_reference("t", block);
    EXPECT_BYTES("geometry \"g\" {\n \"t\" ! " + text_of(block) + " ,\n", f.stream.bytes());
}

TEST(WriterBlocks, BinaryRunInsideACaptureKeepsItsBytes) {
    // A binary run inside a capture marks the block binary and keeps its raw bytes; for one triple
    // the count word is 3.
    Fixture f(false, true);
    const float triple[3] = {1, 2, 3};
    const noxScene_array array{triple, 1};
    f.w.begin_shader(nullptr, "s");
    f.w.set_parameter("v", vt::ARRAY | vt::FLOAT3, &array);
    f.w.end_shader();
    noxScene_block* block = f.w.current_block();
    EXPECT_EQ(1, block->binary);
    const std::string expected = "\"s\" {\n\"v\" [ " + writer_test::bytes({1, 2, 3, 'c', 3, 0, 0, 0}) +
                                 writer_test::raw(triple, 3) + "] ,\n}";
    EXPECT_BYTES(expected, text_of(block));

    // Copying a binary block into another capture marks that one too.
    f.w.begin_shader(nullptr, "copy");
    f.w.set_block_reference("inner", block);
    f.w.end_shader();
    EXPECT_EQ(1, f.w.current_block()->binary);
    EXPECT_BYTES("\"copy\" {\n\"inner\" ! " + expected + ",\n}", text_of(f.w.current_block()));
}

TEST(WriterBlocks, StreamedBinaryArrayInsideACapture) {
    Fixture f(false, true);
    f.w.begin_shader(nullptr, "s");
    f.w.begin_array("t");
    const int32_t v = 5;
    f.w.add_array_element(vt::INT, &v);
    f.w.end_array();
    f.w.end_shader();
    EXPECT_BYTES("\"s\" {\n\"t\" [\n" + writer_test::bytes({1, 2, 3, 'i', 1, 0, 0, 0, 5, 0, 0, 0}) + " ],\n}",
                 text_of(f.w.current_block()));
}

// Each reference appends the block's whole current text to itself, so twelve references double it
// twelve times, well past 24576 bytes; end_shader still adds the closing brace.
TEST(WriterBlocks, BlockWrittenIntoItself) {
    Fixture f(false);
    f.w.begin_shader(nullptr, "s");
    f.w.set_parameter("x", vt::STRING, "\xff");  // binary block
    noxScene_block* block = f.w.current_block();
    for (int i = 0; i < 12; ++i) f.w.set_block_reference("self", block);
    f.w.end_shader();
    // Every reference doubles the text before it.
    EXPECT_EQ(1, block->binary);
    EXPECT_GT(block->size, 4096 * 6);
    EXPECT_EQ('}', block->data[block->size - 1]);
}

// ---------------------------------------------------------------------------
// Growth of the storage

TEST(WriterBlocks, TextAppendsGrowByTwiceTheCapacityPlus512AndTheLength) {
    Fixture f(false);
    f.w.begin_shader(nullptr, "t");
    noxScene_block* block = f.w.current_block();
    // The first append ("\"t\"") grew the new block from -1: 3 + 2 * -1 + 512.
    EXPECT_EQ(513, block->capacity);
    EXPECT_EQ(6, block->size);
    const std::string fits(505, 'a');  // 6 + 505 + 1 = 512 < 513
    f.w.write_text(fits.c_str());
    EXPECT_EQ(513, block->capacity);
    // The new capacity 1539 comes from 1 + 2 * 513 + 512.
    f.w.write_text("b");  // 511 + 1 + 1 = 513: grows
    EXPECT_EQ(1 + 2 * 513 + 512, block->capacity);
    EXPECT_EQ(512, block->size);
    EXPECT_EQ("\"t\" {\n" + fits + "b", text_of(block));
}

// 6 header bytes plus 497 make 503 before the parameter.
TEST(WriterBlocks, WordAppendsGrowByTwiceTheCapacityPlus516) {
    Fixture f(false, true);
    f.w.begin_shader(nullptr, "t");
    noxScene_block* block = f.w.current_block();
    f.w.write_text(std::string(497, 'p').c_str());
    const int32_t n = 9;
    const noxScene_array array{&n, 1};
    // "\"a\"", " " and "[ " bring the size to 509; the kind word then grows.
    f.w.set_parameter("a", vt::ARRAY | vt::INT, &array);
    // 1542 is 2 * 513 + 516.
    EXPECT_EQ(2 * 513 + 516, block->capacity);
    // The size adds the kind word, the count word and the value word, then "] " and ",\n".
    EXPECT_EQ(509 + 4 + 4 + 4 + 2 + 2, block->size);
}

// With a null stream, calls still return true and a block is still made, but it stays empty: no
// data, size 0, capacity -1.
TEST(WriterBlocks, NullStreamKeepsBlocksEmpty) {
    noxScene_api_file w(nullptr, true);
    EXPECT_TRUE(w.begin_shader(nullptr, "s"));
    const float one = 1;
    EXPECT_TRUE(w.set_parameter("x", vt::FLOAT, &one));
    w.end_shader();
    noxScene_block* block = w.current_block();
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0, block->size);
    EXPECT_EQ(nullptr, block->data);
    EXPECT_EQ(-1, block->capacity);
}

// The order in which materials use blocks: texture shader, material shader
// referencing it, material attaching the material shader.
TEST(WriterBlocks, MaterialFlowMatchesGoldenFile) {
    // Options {false, true}: text arrays with indentation.
    const std::string out = written(
        [](noxScene_api_file& w) {
            w.begin_group("model", true);
            w.begin_shader(nullptr, "texture2_rgb");
            w.set_parameter("texture", vt::STRING, "wood.png");
            w.end_shader();
            noxScene_block* texture = w.current_block();
            w.begin_shader(nullptr, "nox_advanced");
            w.set_block_reference("diffuse", texture);
            const float specular[3] = {0.5f, 0.5f, 0.5f};
            w.set_parameter("specular", vt::FLOAT3, specular);
            // Taken before end_shader; the current block is the same before and after the end, as
            // tested above.
            noxScene_block* material = w.current_block();
            w.end_shader();
            w.begin_object("body", true);
            w.begin_material("wood", true);
            w.attach_shader_block(noxScene_shader_kind::SURFACE, material);
            w.end_material();
            w.end_object();
            w.end_group();
        },
        {false, true});
    writer_test::expect_golden("blocks_material_flow.golden", out);
}

}  // namespace
