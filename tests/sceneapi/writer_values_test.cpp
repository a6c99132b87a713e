// Typed parameters of the scene-file writer: every value code in both block
// syntaxes, the -1 replacement of unreadable floats, and text arrays with
// their line breaks.

#include "writer_test_support.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

namespace vt = noxScene_value_type;
using writer_test::Operations;
using writer_test::written;

// Default options, used by every value case that sets none; it writes the plain form, with no
// indent in the expected text.
const writer_test::WriterOptions plain{};
// Only the second flag is on, which gives one space of indent per open block in the expected text;
// the binary-flag case turns on only the first flag.
const writer_test::WriterOptions indented{false, true};

const float float3[3] = {1, 0.5f, -2};
const float float4[4] = {1, 2, 3, 4.5f};
const float float1 = 0.25f;
const double double1 = 0.1;
const double double3[3] = {1e-3, 2, 3};
const int32_t int1 = -5;
// A true value other than 1, so the output shows how a non-zero flag is written; the bool array
// case writes 5 and -1 as 1.
const int32_t bool_on = 2;
const int32_t bool_off = 0;
const double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.1, 0.2, 0.3, 1};
const char* const ref_text = "ref text";
const float float2[2] = {1, 2};
const int32_t int2[2] = {1, 2};
const int32_t int3[3] = {1, 2, 3};
const int32_t int4[4] = {1, 2, 3, 4};
const int32_t int_b = 23;

// The value pointer takes the form set_parameter expects for the code: the address of a scalar,
// the first element of a tuple or matrix, the text itself for STRING, or the address of a char
// pointer for STRING_REF.
struct NamedValue {
    const char* name;
    int type;
    const void* value;
};

// One parameter per value code, in code order; the codes without meaning
// keep only their name and terminator.
const std::vector<NamedValue>& every_code() {
    // Built once and kept in code order, so the golden files list the parameters in the same order
    // on every run.
    static const std::vector<NamedValue> values = {
        {"float3", vt::FLOAT3, float3},   {"float4", vt::FLOAT4, float4},
        {"float", vt::FLOAT, &float1},    {"double", vt::DOUBLE, &double1},
        {"double3", vt::DOUBLE3, double3}, {"int", vt::INT, &int1},
        {"bool on", vt::BOOL, &bool_on},  {"bool off", vt::BOOL, &bool_off},
        {"code 8", 8, &int1},             {"matrix", vt::MATRIX, matrix},
        {"string", vt::STRING, "text value"}, {"code 11", 11, &int1},
        {"code 12", 12, &int1},           {"string ref", vt::STRING_REF, &ref_text},
        {"float2", vt::FLOAT2, float2},   {"float4 b", vt::FLOAT4_B, float4},
        {"int2", vt::INT2, int2},         {"int3", vt::INT3, int3},
        {"int4", vt::INT4, int4},         {"code 19", 19, &int1},
        {"code 22", 22, &int1},           {"int b", vt::INT_B, &int_b},
    };
    return values;
}

// An anonymous shader's block, to be written as a BLOCK value.
noxScene_block* envmap_block(noxScene_api_file& w) {
    // A null name opens an anonymous shader; the block pointer is read after end_shader and later
    // passed by address as a BLOCK value.
    w.begin_shader(nullptr, "nox_envmap");
    const float strength = 1.5f;
    w.set_parameter("strength", vt::FLOAT, &strength);
    w.end_shader();
    return w.current_block();
}

void set_every_code(noxScene_api_file& w) {
    // Every call must report success, including the codes 8, 11, 12, 19 and 22.
    for (const NamedValue& v : every_code()) EXPECT_TRUE(w.set_parameter(v.name, v.type, v.value));
    noxScene_block* block = envmap_block(w);
    // BLOCK takes the address of the block pointer, as STRING_REF takes the address of the text
    // pointer.
    EXPECT_TRUE(w.set_parameter("block", vt::BLOCK, &block));
}

TEST(WriterValues, EveryCodeInAParameterList) {
    // Wrapping the values in a geometry gives the parameter-list syntax; the golden file holds the
    // exact bytes expected.
    writer_test::expect_golden("values_parameter_list.golden", written(
                                                                   [](noxScene_api_file& w) {
                                                                       w.begin_object("o", true);
                                                                       w.begin_geometry("g");
                                                                       set_every_code(w);
                                                                       w.end_geometry();
                                                                       w.end_object();
                                                                   },
                                                                   indented));
}

TEST(WriterValues, EveryCodeInAStatementBlock) {
    // Wrapping the values in a group and an object gives the statement-block syntax, where the
    // expected text shows bare names and no trailing commas.
    writer_test::expect_golden("values_statement_block.golden", written(
                                                                    [](noxScene_api_file& w) {
                                                                        w.begin_group("g", true);
                                                                        w.begin_object("o", true);
                                                                        set_every_code(w);
                                                                        w.end_object();
                                                                        w.end_group();
                                                                    },
                                                                    indented));
}

// One byte-level case: the calls to make, the exact text they must produce, and the writer options
// to use.
struct ValueCase {
    const char* name;
    Operations operations;
    std::string expected;
    writer_test::WriterOptions options = plain;
};

// Prints only the case name, so each parameterised test is reported by that name.
std::ostream& operator<<(std::ostream& out, const ValueCase& c) { return out << c.name; }

// The lambda captures the float by value, so the address passed to set_parameter stays valid
// whenever the lambda runs.
Operations float_value(float value) {
    return [value](noxScene_api_file& w) { w.set_parameter("f", vt::FLOAT, &value); };
}

Operations double_array(std::vector<double> values) {
    return [values](noxScene_api_file& w) {
        // The element count comes from the vector size, so the array always matches the data.
        const noxScene_array array{values.data(), static_cast<int32_t>(values.size())};
        w.set_parameter("d", vt::ARRAY | vt::DOUBLE, &array);
    };
}

// The count is passed apart from the data so that the two can disagree, for example a count of -3
// with one stored value.
template <typename T>
Operations array_of(int element_type, std::vector<T> values, int32_t count) {
    // Capturing by copy keeps the vector alive inside the lambda, so data() still points at live
    // elements when the lambda is called.
    return [=](noxScene_api_file& w) {
        const noxScene_array array{values.data(), count};
        w.set_parameter("a", vt::ARRAY | element_type, &array);
    };
}

const float float_max = std::numeric_limits<float>::max();
const float nan_f = std::numeric_limits<float>::quiet_NaN();
const float inf_f = std::numeric_limits<float>::infinity();
const double inf_d = std::numeric_limits<double>::infinity();
const double nan_d = std::numeric_limits<double>::quiet_NaN();

const std::vector<ValueCase>& value_cases() {
    static const std::vector<ValueCase> cases = {
        {"float_nan_is_minus_one", float_value(nan_f), "\"f\" -1,\n"},
        {"float_infinity_is_minus_one", float_value(inf_f), "\"f\" -1,\n"},
        {"float_minus_infinity_is_minus_one", float_value(-inf_f), "\"f\" -1,\n"},
        {"largest_float_is_minus_one", float_value(float_max), "\"f\" -1,\n"},
        {"minus_largest_float_is_minus_one", float_value(-float_max), "\"f\" -1,\n"},
        {"float_below_the_largest_is_kept", float_value(3.4028232e38f), "\"f\" 3.40282e+38,\n"},
        {"double_is_not_replaced",
         [](noxScene_api_file& w) {
             // A DOUBLE value is not replaced: 1e20 is written in fixed notation with sixteen
             // decimals, and infinity is written as a padded inf.
             const double values[2] = {1e20, std::numeric_limits<double>::infinity()};
             w.set_parameter("d", vt::DOUBLE, &values[0]);
             w.set_parameter("d", vt::DOUBLE, &values[1]);
         },
         "\"d\" 100000000000000000000.0000000000000000,\n\"d\"              inf,\n"},
        {"int_parameter_at_indent_2", [](noxScene_api_file& w) {
             w.begin_geometry("a");
             w.begin_geometry("b");
             const int32_t id = 7;
             w.set_parameter("id", vt::INT, &id);
         },
         "geometry \"a\" {\n geometry \"b\" {\n  \"id\" 7,\n", indented},
        {"int_statement_at_indent_2_is_bare", [](noxScene_api_file& w) {
             w.begin_group("a", true);
             w.begin_group("b", true);
             const int32_t id = 7;
             w.set_parameter("id", vt::INT, &id);
         },
         "\ngroup \"a\" {\n\n group \"b\" {\n  id 7\n", indented},
        {"statement_name_is_bare_even_with_blanks_and_quotes", [](noxScene_api_file& w) {
             w.begin_group("g", true);
             w.set_parameter("a \"b\" c", vt::INT, &int1);
         },
         "\ngroup \"g\" {\na \"b\" c -5\n"},
        {"string_with_high_byte_is_hex", [](noxScene_api_file& w) {
             w.set_parameter("s", vt::STRING, "caf\xe9");
         },
         "\"s\" xX636166e9,\n"},
        {"string_value_is_not_indented", [](noxScene_api_file& w) {
             w.begin_geometry("a");
             w.set_parameter("s", vt::STRING, "t");
         },
         "geometry \"a\" {\n \"s\" \"t\",\n", indented},
        {"string_ref_is_copied_at_the_call", [](noxScene_api_file& w) {
             char text[] = "first";
             const char* pointer = text;
             // STRING_REF reads the text when set_parameter is called, so the change to text[0]
             // shows up in the second line.
             w.set_parameter("s", vt::STRING_REF, &pointer);
             text[0] = 'F';
             w.set_parameter("s", vt::STRING_REF, &pointer);
         },
         "\"s\" \"first\",\n\"s\" \"First\",\n"},
        {"array_without_array_form_writes_no_value", [](noxScene_api_file& w) {
             const noxScene_array array{float2, 1};
             // None of these element codes has an array form, so each call writes only the name
             // and a comma.
             for (int element : std::initializer_list<int>{vt::FLOAT2, vt::FLOAT4_B, vt::INT2, vt::INT3, vt::INT4, vt::BLOCK, 8, 11})
                 w.set_parameter("a", vt::ARRAY | element, &array);
         },
         "\"a\" ,\n\"a\" ,\n\"a\" ,\n\"a\" ,\n\"a\" ,\n\"a\" ,\n\"a\" ,\n\"a\" ,\n"},
        {"empty_text_array", array_of<float>(vt::FLOAT, {}, 0), "\"a\" [ ] ,\n"},
        {"negative_count_is_an_empty_array", array_of<float>(vt::FLOAT, {1}, -3), "\"a\" [ ] ,\n"},
        {"text_float_array_of_ten", [](noxScene_api_file& w) {
             w.begin_geometry("g");
             // Ten values break after the ninth, and the next line starts at the block indent: 0…8
             // on the first line, then 9 and the closing bracket.
             const float values[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
             const noxScene_array array{values, 10};
             w.set_parameter("a", vt::ARRAY | vt::FLOAT, &array);
         },
         "geometry \"g\" {\n \"a\" [ 0,1,2,3,4,5,6,7,8,\n 9 ] ,\n", indented},
        {"text_int_array_of_seventeen_breaks_after_the_last", array_of<int32_t>(vt::INT,
             {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 17),
         "\"a\" [ 0,1,2,3,4,5,6,7,8,\n9,10,11,12,13,14,15,16 \n] ,\n"},
        {"text_float_array_replaces_unreadable_values",
         array_of<float>(vt::FLOAT, {nan_f, inf_f, -float_max, 3.4028232e38f, 1.5f}, 5),
         "\"a\" [ -1,-1,-1,3.40282e+38,1.5 ] ,\n"},
        {"text_double_array_replaces_from_the_largest_float",
         double_array({nan_d, -inf_d, 3.4028234663852886e38, 3.4e38, 0.5}),
         "\"d\" [ -1.0000000000000000,-1.0000000000000000,-1.0000000000000000,"
         "339999999999999996123846586046231871488.0000000000000000,0.5000000000000000 ] ,\n"},
        {"text_float3_array", array_of<float>(vt::FLOAT3, {1, 2, 3, 4, 5, 6}, 2), "\"a\" [ 1 2 3,4 5 6 ] ,\n"},
        {"text_float4_array", array_of<float>(vt::FLOAT4, {1, 2, 3, 4, 5, 6, 7, 8}, 2),
         "\"a\" [ 1 2 3 4,5 6 7 8 ] ,\n"},
        {"text_double3_array", array_of<double>(vt::DOUBLE3, {1, 2, 3, 4, 5, 6}, 2),
         "\"a\" [ 1 2 3,4 5 6 ] ,\n"},
        {"text_int_b_array", array_of<int32_t>(vt::INT_B, {-1, 2}, 2), "\"a\" [ -1,2 ] ,\n"},
        {"text_bool_array", array_of<int32_t>(vt::BOOL, {5, 0, -1}, 3), "\"a\" [ 1,0,1 ] ,\n"},
        {"matrix_array_is_not_narrowed", [](noxScene_api_file& w) {
             w.begin_geometry("g");
             double two[32] = {};
             two[0] = 0.1;
             two[15] = 1;
             two[16] = 2;
             two[31] = 1e-300;
             const noxScene_array array{two, 2};
             w.set_parameter("m", vt::ARRAY | vt::MATRIX, &array);
         },
         "geometry \"g\" {\n \"m\" [  0.1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 ,\n"
         " 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1e-300 \n] ,\n",
         indented},
        {"matrix_value_is_narrowed", [](noxScene_api_file& w) {
             double m[16] = {};
             m[0] = 0.1;
             m[15] = 1e-300;
             w.set_parameter("m", vt::MATRIX, m);
         },
         "\"m\" 0.1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0,\n"},
        {"string_array_one_per_line", [](noxScene_api_file& w) {
             w.begin_geometry("g");
             // The quote inside the last text forces that element into the xX form, and every
             // element sits on its own line.
             const char* texts[10] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j\"k"};
             const noxScene_array array{texts, 10};
             w.set_parameter("s", vt::ARRAY | vt::STRING, &array);
         },
         "geometry \"g\" {\n \"s\" [ \"a\",\n\"b\",\n\"c\",\n\"d\",\n\"e\",\n\"f\",\n\"g\",\n\"h\",\n\"i\", \n"
         "xX6a226b \n] ,\n",
         indented},
        {"string_ref_array_takes_text_pointers", [](noxScene_api_file& w) {
             // The elements are char pointers, and a null element is written as an empty quoted
             // string.
             const char* texts[2] = {"a", nullptr};
             const noxScene_array array{texts, 2};
             w.set_parameter("s", vt::ARRAY | vt::STRING_REF, &array);
         },
         "\"s\" [ \"a\",\n\"\" \n] ,\n"},
        {"binary_flag_leaves_text_only_arrays_as_text", [](noxScene_api_file& w) {
             const int32_t flags[2] = {1, 0};
             const noxScene_array array{flags, 2};
             w.set_parameter("b", vt::ARRAY | vt::BOOL, &array);
             const float f4[4] = {1, 2, 3, 4};
             const noxScene_array quads{f4, 1};
             w.set_parameter("q", vt::ARRAY | vt::FLOAT4, &quads);
         },
         "\"b\" [ 1,0 ] ,\n\"q\" [ 1 2 3 4 ] ,\n", {true, false}},
        {"null_value_writes_no_value", [](noxScene_api_file& w) {
             // A null value pointer, a null block pointer or a null text pointer all leave only
             // the name and a comma.
             w.set_parameter("f", vt::FLOAT, nullptr);
             w.set_parameter("a", vt::ARRAY | vt::FLOAT, nullptr);
             w.set_parameter("b", vt::BLOCK, nullptr);
             noxScene_block* none = nullptr;
             w.set_parameter("b", vt::BLOCK, &none);
             const char* no_text = nullptr;
             w.set_parameter("r", vt::STRING_REF, &no_text);
         },
         "\"f\" ,\n\"a\" ,\n\"b\" ,\n\"b\" ,\n\"r\" ,\n"},
        {"missing_array_data_is_an_empty_array", [](noxScene_api_file& w) {
             // Null data with a positive count is written as an empty array.
             const noxScene_array array{nullptr, 5};
             w.set_parameter("a", vt::ARRAY | vt::FLOAT3, &array);
         },
         "\"a\" [ ] ,\n"},
    };
    return cases;
}

// Registers every entry of value_cases as a WriterValue case, each run with its own ValueCase.
WRITER_BYTE_CASES(WriterValue, ValueCase, value_cases);

}  // namespace
