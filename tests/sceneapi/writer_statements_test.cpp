// Statements of the scene-file writer: exact bytes per statement family
// (golden files) and the edge cases of blocks, sections and name forms.

#include "writer_test_support.h"

#include <algorithm>
#include <vector>

namespace {

using writer_test::Operations;
using writer_test::WriterOptions;
using writer_test::written;

// plain never calls set_format_flags, so the writer's own default flags hold, and these tests show
// no indentation with them; indented sets the flags to 0.
const WriterOptions plain{};
const WriterOptions indented{false, true};

// The fields match what WRITER_BYTE_CASES reads: name, options, operations and expected.
struct StatementCase {
    const char* name;
    WriterOptions options;
    Operations operations;
    std::string expected;
};

// gtest prints the parameter on failure, and this shows only the case's name.
std::ostream& operator<<(std::ostream& out, const StatementCase& c) { return out << c.name; }

// The cases are built once, on first call, and the instantiation keeps a reference to them.
const std::vector<StatementCase>& statement_cases() {
    static const std::vector<StatementCase> cases = {
        {"group_at_depth_1_indented", indented,
         [](noxScene_api_file& w) {
             // begin_load at depth 0 writes no blank line before itself, while begin_group does;
             // the group inside the load gets one blank of indentation.
             w.begin_load("m");
             w.begin_group("b", true);
         },
         "load \"m\" {\n\n group \"b\" {\n"},
        {"group_definition_at_depth_1_indents_both_keywords", indented,
         [](noxScene_api_file& w) {
             w.begin_load("m");
             // A group that is not inline is written with "#define ", and the indentation comes
             // before each of the two keywords, giving two blanks between them.
             w.begin_group("b", false);
         },
         "load \"m\" {\n\n #define  group \"b\" {\n"},
        {"name_with_blank_is_quoted", plain, [](noxScene_api_file& w) { w.begin_group("a b", true); },
         "\ngroup \"a b\" {\n"},
        {"name_with_double_quote_is_hex", plain, [](noxScene_api_file& w) { w.begin_group("a\"b", true); },
         "\ngroup xX612262 {\n"},
        {"name_with_line_feed_is_hex", plain, [](noxScene_api_file& w) { w.begin_object("a\nb", true); },
         "object xX610a62 {\n"},
        {"name_with_carriage_return_is_hex", plain, [](noxScene_api_file& w) { w.begin_object("\r", true); },
         "object xX0d {\n"},
        {"name_with_high_byte_is_hex", plain, [](noxScene_api_file& w) { w.begin_object("\xe4\xff", true); },
         "object xXe4ff {\n"},
        {"hex_name_is_never_indented", indented,
         [](noxScene_api_file& w) {
             // Names holding a double quote, a line feed, a carriage return or a byte of 0x80 or
             // above are written as xX and the lowercase hex of every byte, as in "a\"b" giving
             // xX612262; a name with a blank is only quoted, and an empty name gives two quotes.
             w.begin_geometry("triangles");
             // The parameter sits at depth 1, yet its hex name starts the line with no blank, and
             // it still ends with a comma.
             w.set_parameter("\xc3\xa9", noxScene_value_type::STRING, "x");
         },
         "geometry \"triangles\" {\nxXc3a9 \"x\",\n"},
        {"empty_name_gives_two_quotes", plain, [](noxScene_api_file& w) { w.begin_group("", true); },
         "\ngroup \"\" {\n"},
        {"second_options_is_refused", plain,
         [](noxScene_api_file& w) {
             // Only the first begin_options succeeds; while options are open, cameras and images
             // are also refused, and refused calls write nothing.
             EXPECT_TRUE(w.begin_options());
             EXPECT_FALSE(w.begin_options());
             EXPECT_FALSE(w.begin_camera("c"));
             EXPECT_FALSE(w.begin_image());
             w.end_options();
         },
         "\noptions {\n}\n"},
        {"camera_refused_inside_object", plain,
         [](noxScene_api_file& w) {
             w.begin_object("o", true);
             EXPECT_FALSE(w.begin_camera("c"));
             // The refusal does not depend on the camera having a name.
             EXPECT_FALSE(w.begin_camera(nullptr));
         },
         "object \"o\" {\n"},
        {"end_camera_inside_object_clears_the_section", plain,
         [](noxScene_api_file& w) {
             w.begin_object("o", true);
             // end_camera with no camera open writes nothing but clears the section, so
             // begin_camera succeeds; in the camera, the parameter's name is unquoted and has no
             // trailing comma.
             w.end_camera();
             EXPECT_TRUE(w.begin_camera(nullptr));
             int one = 1;
             w.set_parameter("n", noxScene_value_type::INT, &one);
         },
         "object \"o\" {\n\ncamera {\nn 1\n"},
        {"end_camera_sets_parameter_list_syntax", plain,
         [](noxScene_api_file& w) {
             w.begin_group("g", true);
             // Outside a camera, end_camera switches parameters to list syntax, with a quoted name
             // and a trailing comma.
             w.end_camera();
             int one = 1;
             w.set_parameter("n", noxScene_value_type::INT, &one);
         },
         "\ngroup \"g\" {\n\"n\" 1,\n"},
        {"object_inside_camera_ends_the_section", plain,
         [](noxScene_api_file& w) {
             EXPECT_TRUE(w.begin_camera(nullptr));
             // An object opened in a camera ends the camera section, so the later end_camera
             // writes no brace and begin_options succeeds.
             w.begin_object("o", true);
             w.end_object();
             w.end_camera();
             EXPECT_TRUE(w.begin_options());
         },
         "\ncamera {\nobject \"o\" {\n}\n\noptions {\n"},
        {"modify_camera_refused_keeps_its_keyword", plain,
         [](noxScene_api_file& w) {
             w.begin_image();
             // The "#modify " prefix is written before the refusal, and it stays in the output.
             EXPECT_FALSE(w.modify_camera("c"));
         },
         "\nimage {\n#modify "},
        {"modify_camera", plain, [](noxScene_api_file& w) { EXPECT_TRUE(w.modify_camera("c")); },
         "#modify \ncamera \"c\" {\n"},
        {"icon_of_no_bytes", indented,
         [](noxScene_api_file& w) {
             w.begin_load("m");
             // With no bytes, only the "icon bX " prefix and a line break are written.
             w.icon(nullptr, 0);
         },
         "load \"m\" {\n icon bX \n"},
        {"version_minus_one_is_8", plain, [](noxScene_api_file& w) { w.version(-1); }, "version 8\n\n"},
        {"write_text_keeps_percent_signs", plain, [](noxScene_api_file& w) { w.write_text("100%d %s%%"); },
         "100%d %s%%"},
        {"no_indent_flag_drops_leading_spaces", plain,
         [](noxScene_api_file& w) {
             // Without indentation flags, the nested definition starts at column 0, and each group
             // is still preceded by a blank line.
             w.begin_group("a", true);
             w.begin_group("b", false);
             w.set_id(3);
             w.end_group();
             w.end_group();
         },
         "\ngroup \"a\" {\n\n#define group \"b\" {\nid 3\n}\n}\n"},
        {"negative_depth_indents_like_zero", indented,
         [](noxScene_api_file& w) {
             // Closing below depth 0 still writes each brace, and what follows is indented like
             // depth 0.
             w.end_group();
             w.end_group();
             w.set_id(1);
         },
         "}\n}\nid 1\n"},
        {"print_message_is_not_escaped", plain, [](noxScene_api_file& w) { w.print_message("say \"hi\""); },
         "#print \"say \"hi\"\"\n"},
        {"text_with_line_breaks_indents_each_line", indented,
         [](noxScene_api_file& w) {
             w.begin_load("m");
             w.begin_load("n");
             // At depth 2, every line of the text gets two blanks, including the empty one; the
             // final line break is not followed by blanks.
             w.write_text("a\nb\n\nc\n");
         },
         "load \"m\" {\n load \"n\" {\n  a\n  b\n  \n  c\n"},
    };
    return cases;
}

// This defines WriterStatement.WritesExactBytes, one test for each entry of statement_cases().
WRITER_BYTE_CASES(WriterStatement, StatementCase, statement_cases);

// One golden file per statement family, written with indentation on so that
// every statement shows where its indentation goes.
struct FamilyCase {
    const char* family;
    Operations operations;
};

std::ostream& operator<<(std::ostream& out, const FamilyCase& c) { return out << c.family; }

// The non-identity, fractional, negative and tiny entries show in the golden file how each
// transform statement formats its numbers.
const double matrix[16] = {1, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 2, 0, 0.1, -2.25, 1e-7, 1};

const std::vector<FamilyCase>& family_cases() {
    static const std::vector<FamilyCase> cases = {
        {"groups",
         [](noxScene_api_file& w) {
             w.begin_group("top", true);
             w.begin_group("definition", false);
             // This is a flags value with a single high bit set, written inside a non-inline
             // group.
             w.set_flags(0x8000);
             w.end_group();
             w.end_group();
         }},
        {"objects",
         [](noxScene_api_file& w) {
             w.begin_group("g", true);
             w.begin_object("inline", true);
             w.end_object();
             w.begin_object("defined", false);
             w.end_object();
             w.end_group();
         }},
        {"geometry_and_animation",
         [](noxScene_api_file& w) {
             w.begin_object("o", true);
             w.begin_geometry("triangles");
             int n = 3;
             w.set_parameter("count", noxScene_value_type::INT, &n);
             w.end_geometry();
             // Animation takes two strings, and the second one holds a blank.
             w.begin_animation("fbx_animation", "part 1");
             w.end_animation();
             w.end_object();
         }},
        {"load_light_accel_output_matrix",
         [](noxScene_api_file& w) {
             w.begin_group("g", true);
             w.begin_load("import");
             w.begin_light("sun");
             w.end_light();
             w.end_load();
             w.begin_accel("bvh");
             w.end_accel();
             // Output takes three strings, so all three appear in the golden file.
             w.begin_output("a", "b", "c");
             w.end_output();
             w.begin_matrix("m");
             w.end_matrix();
             w.end_group();
         }},
        {"sections",
         [](noxScene_api_file& w) {
             w.begin_options();
             int samples = 16;
             w.set_parameter("samples", noxScene_value_type::INT, &samples);
             w.end_options();
             w.begin_camera("front");
             const float up[3] = {0, 0, 1};
             w.set_parameter("up", noxScene_value_type::FLOAT3, up);
             w.end_camera();
             // An unnamed camera follows a named one, and a modify_camera of the named camera
             // follows that.
             w.begin_camera(nullptr);
             w.end_camera();
             w.modify_camera("front");
             w.end_camera();
             w.begin_image();
             w.end_image();
         }},
        {"transforms",
         [](noxScene_api_file& w) {
             w.begin_group("g", true);
             w.transform(matrix);
             w.set_transform(matrix);
             w.scale(1, 2.5, -3);
             // 1e-10 shows how a value near zero is printed; the next call covers large ones.
             w.rotate(90, 0, 1e-10);
             w.translate(0.1, 1e6, 1e20);
             w.end_group();
         }},
        {"materials",
         [](noxScene_api_file& w) {
             w.begin_group("g", true);
             w.begin_material("inline", true);
             w.end_material();
             w.begin_material("defined", false);
             w.end_material();
             w.use_material("defined");
             w.attribute("key", "some value");
             w.end_group();
         }},
        {"shaders",
         [](noxScene_api_file& w) {
             w.begin_group("g", true);
             w.begin_shader("named", "nox_diffuse");
             float f = 0.5f;
             w.set_parameter("roughness", noxScene_value_type::FLOAT, &f);
             w.end_shader();
             // The shader created with id 12 is then referenced by that same id.
             w.begin_shader_with_id("nox_advanced", 12);
             w.set_shader_reference("diffuse", 12);
             w.end_shader();
             w.begin_material("m", true);
             w.attach_shader_id(noxScene_shader_kind::SURFACE, 1);
             w.attach_shader_id(noxScene_shader_kind::SHADOW, 2);
             w.attach_shader_id(noxScene_shader_kind::VOLUME, 3);
             w.attach_shader_id(noxScene_shader_kind::REFLECTION_MAP, 4);
             // A kind value outside the four named ones is also written to the golden file.
             w.attach_shader_id(static_cast<noxScene_shader_kind>(7), 5);
             w.end_material();
             w.end_group();
         }},
        {"ids_and_flags",
         [](noxScene_api_file& w) {
             w.begin_group("g", true);
             w.set_id(0);
             // This is the largest unsigned 32-bit id, after id 0.
             w.set_id(4294967295u);
             w.set_flags(0x8401);
             w.set_flags(0);
             w.end_group();
         }},
        {"text_version_progress",
         [](noxScene_api_file& w) {
             w.write_text("# header line\n# second line\n");
             w.version(9);
             w.begin_group("g", true);
             // The progress fraction has four digits, so the golden file shows how it is rounded.
             w.progress("tessellating", 0.4567f);
             w.progress("done", 1.0f);
             w.write_text("inner\ntext");
             w.end_group();
             w.render();
         }},
        {"icon_and_binary",
         [](noxScene_api_file& w) {
             // The bytes include zero, the edges around 0x80, 0xff and a line feed, so every
             // encoding boundary of the binary text shows.
             const unsigned char bytes[] = {0x00, 0x7f, 0x80, 0xff, 0x0a};
             w.icon(bytes, 5);
             w.begin_group("g", true);
             w.icon(bytes, 2);
             w.set_binary("raw data", bytes, 5);
             // A zero count is written from a non-null pointer.
             w.set_binary("none", bytes, 0);
             w.end_group();
         }},
        {"print_and_error",
         [](noxScene_api_file& w) {
             w.print_message("Vellora scene library");
             w.begin_group("g", true);
             w.print_message("two\nlines");
             // The percent sign must come out as it stands, with no format expansion.
             w.error_message("failed: 100%");
             w.end_group();
         }},
    };
    return cases;
}

class WriterStatementFamily : public testing::TestWithParam<FamilyCase> {};

// The golden file is statements_<family>.golden, written with indentation on; with
// VELLORA_UPDATE_GOLDEN=1 it is rewritten instead of compared.
TEST_P(WriterStatementFamily, MatchesGoldenFile) {
    const FamilyCase& c = GetParam();
    writer_test::expect_golden(std::string("statements_") + c.family + ".golden",
                               written(c.operations, indented));
}

// EXPECT_NE requires every family to have at least one indented statement, and the plain output
// must have no line starting with a blank.
TEST_P(WriterStatementFamily, NoIndentFlagOnlyRemovesIndentation) {
    const FamilyCase& c = GetParam();
    const std::string with_indent = written(c.operations, indented);
    const std::string without = written(c.operations, plain);
    EXPECT_NE(with_indent, without);
    EXPECT_EQ(std::string::npos, without.find("\n ")) << writer_test::visible(without);
    // Indentation only adds blanks: with every blank removed both agree.
    auto no_blanks = [](std::string text) {
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
        return text;
    };
    // Removing every blank also removes blanks inside names and text, which is harmless because
    // both outputs lose the same ones.
    EXPECT_BYTES(no_blanks(with_indent), no_blanks(without));
}

// Family names become test names, so each must be a valid identifier.
INSTANTIATE_TEST_SUITE_P(Families, WriterStatementFamily, testing::ValuesIn(family_cases()),
                         [](const testing::TestParamInfo<FamilyCase>& info) { return info.param.family; });

TEST(WriterFixedBodies, ReturnTheirFixedValuesAndWriteNothing) {
    const std::string out = written([](noxScene_api_file& w) {
        // The calls go through the base interface, so the writer's overrides of these entries are
        // what get checked.
        noxScene_api& api = w;
        api.hook_1();
        api.hook_58();
        // connect reports failure even with a host and port given, and like the other calls here
        // it writes nothing.
        EXPECT_FALSE(api.connect("127.0.0.1", 1, 4));
        EXPECT_FALSE(api.disconnect());
        EXPECT_FALSE(api.query_flag_4());
        EXPECT_FALSE(api.query_flag_64());
        EXPECT_EQ(10, api.query_int_51());
        EXPECT_EQ(10, api.query_int_52());
        EXPECT_EQ(0, api.query_value_53());
    });
    EXPECT_EQ("", out);
}

// Every begin call succeeds whatever the nesting is; the output is not checked.
TEST(WriterFixedBodies, BeginOperationsReturnTrue) {
    written([](noxScene_api_file& w) {
        EXPECT_TRUE(w.begin_group("g", true));
        EXPECT_TRUE(w.begin_object("o", false));
        EXPECT_TRUE(w.begin_geometry("k"));
        EXPECT_TRUE(w.begin_animation("t", "n"));
        EXPECT_TRUE(w.begin_load("m"));
        EXPECT_TRUE(w.begin_output("a", "b", "c"));
        EXPECT_TRUE(w.begin_light("l"));
        EXPECT_TRUE(w.begin_accel("a"));
        EXPECT_TRUE(w.begin_matrix("m"));
        EXPECT_TRUE(w.begin_material("m", false));
        EXPECT_TRUE(w.use_material("m"));
        EXPECT_TRUE(w.render());
    });
}

// Each call replaces all the flags, and the result says whether bit 2 is set in the new value:
// 0x400000 lacks it, while 0x400002 has it.
TEST(WriterFormatFlags, ReplaceTheWholeValueAndReportBinaryArrays) {
    written([](noxScene_api_file& w) {
        EXPECT_TRUE(w.set_format_flags(2));
        EXPECT_FALSE(w.set_format_flags(0x400000));
        EXPECT_TRUE(w.set_format_flags(0x400002));
        EXPECT_FALSE(w.set_format_flags(~2));
    });
}

// The flags are read at every statement: id 2 at depth 1 gets one blank after the flags are set to
// 0, and FORMAT_NO_INDENT removes it again for id 3.
TEST(WriterFormatFlags, IndentationFollowsTheLastFlags) {
    const std::string out = written([](noxScene_api_file& w) {
        w.begin_load("m");
        w.set_id(1);
        w.set_format_flags(0);
        w.set_id(2);
        w.set_format_flags(noxScene_api_file::FORMAT_NO_INDENT);
        w.set_id(3);
    });
    EXPECT_BYTES("load \"m\" {\nid 1\n id 2\nid 3\n", out);
}

}  // namespace
