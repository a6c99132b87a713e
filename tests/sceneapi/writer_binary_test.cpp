// Binary runs of the scene-file writer, byte by byte, and streamed arrays in
// text and binary.

#include "writer_test_support.h"

#include <limits>
#include <vector>

namespace {

namespace vt = noxScene_value_type;
using writer_test::bytes;
using writer_test::Operations;
using writer_test::raw;
using writer_test::written;

// The first flag turns on binary arrays and the second turns on indentation, going by how the four
// sets are named and used.
const writer_test::WriterOptions text_arrays{false, false};
const writer_test::WriterOptions binary_arrays{true, false};
const writer_test::WriterOptions binary_indented{true, true};
const writer_test::WriterOptions text_indented{false, true};

// Little-endian 32-bit word: the lowest byte comes first, so 3 becomes 03 00 00 00.
std::string word(uint32_t value) {
    return bytes({value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff, value >> 24});
}

// Kind word and count word of a run.
std::string run_head(char kind, uint32_t count) { return bytes({1, 2, 3, static_cast<unsigned char>(kind)}) + word(count); }

// One byte-exact case: the writer options, the calls to make, and the whole output expected.
struct BinaryCase {
    const char* name;
    writer_test::WriterOptions options;
    Operations operations;
    std::string expected;
};

// Lets gtest print a case by its name instead of by its raw bytes.
std::ostream& operator<<(std::ostream& out, const BinaryCase& c) { return out << c.name; }

// Captures values by copy, so the array data stays alive for as long as the lambda does; count is
// passed on as given and may differ from values.size().
template <typename T>
Operations array_parameter(int element_type, std::vector<T> values, int32_t count) {
    return [=](noxScene_api_file& w) {
        // The array holds only a data pointer and a count; the element type travels in the value
        // type.
        const noxScene_array array{values.data(), count};
        w.set_parameter("a", vt::ARRAY | element_type, &array);
    };
}

// The 5e-20 and 1e30 values are there so that short text could not stand in for the raw bytes.
const float triples[6] = {1, 2, 3, -4.5f, 5e-20f, 6};
const float floats[3] = {0.5f, -1, 1e30f};
const double doubles[2] = {0.1, -2e300};
const int32_t ints[3] = {-1, 0, 0x7fffffff};
const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The static local is built once, on first use, and its std::string expectations are shared by
// every run.
const std::vector<BinaryCase>& binary_cases() {
    static const std::vector<BinaryCase> cases = {
        {"float3_pairs_of_triples", binary_arrays,
         array_parameter<float>(vt::FLOAT3, {triples, triples + 6}, 2),
         "\"a\" [ " + bytes({0x01, 0x02, 0x03, 0x63, 0x06, 0x00, 0x00, 0x00}) + raw(triples, 6) + "] ,\n"},
        {"float_run", binary_arrays, array_parameter<float>(vt::FLOAT, {floats, floats + 3}, 3),
         "\"a\" [ " + run_head('f', 3) + raw(floats, 3) + "] ,\n"},
        {"float_run_keeps_unreadable_values", binary_arrays,
         array_parameter<float>(vt::FLOAT, {std::numeric_limits<float>::quiet_NaN()}, 1),
         "\"a\" [ " + bytes({1, 2, 3, 'f', 1, 0, 0, 0, 0x00, 0x00, 0xc0, 0x7f}) + "] ,\n"},
        {"double_run", binary_arrays, array_parameter<double>(vt::DOUBLE, {doubles, doubles + 2}, 2),
         "\"a\" [ " + run_head('r', 2) + raw(doubles, 2) + "] ,\n"},
        {"int_run", binary_arrays, array_parameter<int32_t>(vt::INT, {ints, ints + 3}, 3),
         "\"a\" [ " + run_head('i', 3) + raw(ints, 3) + "] ,\n"},
        {"int_b_run_is_an_int_run", binary_arrays, array_parameter<int32_t>(vt::INT_B, {ints, ints + 3}, 3),
         "\"a\" [ " + run_head('i', 3) + raw(ints, 3) + "] ,\n"},
        {"empty_float_run", binary_arrays, array_parameter<float>(vt::FLOAT, {}, 0),
         "\"a\" [ " + bytes({1, 2, 3, 'f', 0, 0, 0, 0}) + "] ,\n"},
        {"run_in_a_statement_block", binary_arrays,
         [](noxScene_api_file& w) {
             // Inside a statement block, a parameter ends with a space and a newline rather than
             // with ",\n".
             w.begin_object("o", true);
             const noxScene_array array{ints, 1};
             w.set_parameter("n", vt::ARRAY | vt::INT, &array);
         },
         "object \"o\" {\nn [ " + run_head('i', 1) + raw(ints, 1) + "] \n"},
        {"matrix_and_bool_arrays_stay_text", binary_arrays,
         [](noxScene_api_file& w) {
             // Matrix and bool arrays are written as text even though binary arrays are on; bools
             // come out comma-separated as "1,0".
             const noxScene_array matrices{identity, 1};
             w.set_parameter("m", vt::ARRAY | vt::MATRIX, &matrices);
             const noxScene_array flags{ints, 2};
             w.set_parameter("b", vt::ARRAY | vt::BOOL, &flags);
         },
         "\"m\" [ 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 \n] ,\n\"b\" [ 1,0 ] ,\n"},
        {"format_flags_switch_runs_on", text_arrays,
         [](noxScene_api_file& w) {
             // The flags change between calls: text first, then one binary run, then text again
             // once FORMAT_BINARY_ARRAYS is cleared.
             const noxScene_array array{ints, 1};
             w.set_parameter("a", vt::ARRAY | vt::INT, &array);
             w.set_format_flags(noxScene_api_file::FORMAT_NO_INDENT | noxScene_api_file::FORMAT_BINARY_ARRAYS);
             w.set_parameter("a", vt::ARRAY | vt::INT, &array);
             w.set_format_flags(noxScene_api_file::FORMAT_NO_INDENT);
             w.set_parameter("a", vt::ARRAY | vt::INT, &array);
         },
         "\"a\" [ -1 ] ,\n\"a\" [ " + run_head('i', 1) + raw(ints, 1) + "] ,\n\"a\" [ -1 ] ,\n"},

        // Streamed arrays.
        {"streamed_ints_in_text_six_to_a_line", text_indented,
         [](noxScene_api_file& w) {
             // With indentation, streamed ints go six to a line, one level deeper than the array's
             // name; set_id then returns to the geometry's level.
             w.begin_geometry("g");
             w.begin_array("t");
             for (int32_t i = 0; i < 8; ++i) w.add_array_element(vt::INT, &i);
             w.end_array();
             w.set_id(1);
         },
         "geometry \"g\" {\n \"t\" [\n  0, 1, 2, 3, 4, 5,\n  6, 7 ],\n id 1\n"},
        {"streamed_float3_in_text_two_to_a_line", text_arrays,
         [](noxScene_api_file& w) {
             // Streamed triples go two to a line, each separated by ", ".
             w.begin_array("p");
             for (int i = 0; i < 5; ++i) {
                 const float t[3] = {float(i), 0.5f, -1};
                 w.add_array_element(vt::FLOAT3, t);
             }
             w.end_array();
         },
         "\"p\" [\n0 0.5 -1, 1 0.5 -1,\n2 0.5 -1, 3 0.5 -1,\n4 0.5 -1 ],\n"},
        {"streamed_matrices_six_to_a_line_narrowed", text_arrays,
         [](noxScene_api_file& w) {
             // Matrices go six to a line, and values are narrowed to float, so 1e-300 prints as 0
             // and 0.1 as 0.1.
             w.begin_array("matrices");
             double m[16] = {0.1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1e-300, 0, 0, 1};
             for (int i = 0; i < 7; ++i) w.add_array_element(vt::MATRIX, m);
             w.end_array();
         },
         [] {
             const std::string m = "0.1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";
             return "\"matrices\" [\n" + m + ", " + m + ", " + m + ", " + m + ", " + m + ", " + m + ",\n" + m +
                    " ],\n";
         }()},
        {"streamed_matrices_stay_text_with_binary_arrays", binary_arrays,
         [](noxScene_api_file& w) {
             // Streamed matrices are written as text even when binary arrays are on.
             w.begin_array("m");
             w.add_array_element(vt::MATRIX, identity);
             w.end_array();
         },
         "\"m\" [\n1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 ],\n"},
        {"streamed_ints_binary_at_the_end", binary_indented,
         [](noxScene_api_file& w) {
             // Streamed binary ints are collected and leave as a single run when end_array is
             // called, after the indentation.
             w.begin_geometry("g");
             w.begin_array("t");
             for (int32_t v : ints) w.add_array_element(vt::INT, &v);
             w.end_array();
             w.set_id(1);
         },
         "geometry \"g\" {\n \"t\" [\n  " + run_head('i', 3) + raw(ints, 3) + " ],\n id 1\n"},
        {"streamed_float3_binary_counts_words", binary_arrays,
         [](noxScene_api_file& w) {
             // The count word counts floats rather than triples: two triples give a count of 6.
             w.begin_array("p");
             w.add_array_element(vt::FLOAT3, triples);
             w.add_array_element(vt::FLOAT3, triples + 3);
             w.end_array();
         },
         "\"p\" [\n" + run_head('c', 6) + raw(triples, 6) + " ],\n"},
        {"streamed_floats_binary", binary_arrays,
         [](noxScene_api_file& w) {
             w.begin_array("f");
             for (float v : floats) w.add_array_element(vt::FLOAT, &v);
             w.end_array();
         },
         "\"f\" [\n" + run_head('f', 3) + raw(floats, 3) + " ],\n"},
        {"streamed_empty_binary_array_has_no_run", binary_arrays,
         [](noxScene_api_file& w) {
             // An array with no elements writes no run head at all, only the closing bracket.
             w.begin_array("f");
             w.end_array();
         },
         "\"f\" [\n ],\n"},
        {"streamed_int_b_and_double_are_text_with_binary_arrays", binary_arrays,
         [](noxScene_api_file& w) {
             // INT_B and DOUBLE elements are written as text straight away; the double gets 16
             // decimals.
             w.begin_array("t");
             const int32_t one = 1;
             w.add_array_element(vt::INT_B, &one);
             w.add_array_element(vt::DOUBLE, &doubles[0]);
             w.end_array();
         },
         "\"t\" [\n1, 0.1000000000000000 ],\n"},
        {"streamed_mixed_kinds_take_the_last_label", binary_arrays,
         [](noxScene_api_file& w) {
             // Words of mixed kinds go into one run, which takes the kind of the last element
             // added ('f'); the int's raw bytes are kept unchanged.
             w.begin_array("t");
             w.add_array_element(vt::INT, &ints[0]);
             w.add_array_element(vt::FLOAT, &floats[0]);
             w.end_array();
         },
         "\"t\" [\n" + run_head('f', 2) + raw(ints, 1) + raw(floats, 1) + " ],\n"},
        {"streamed_words_survive_binary_switched_off", binary_arrays,
         [](noxScene_api_file& w) {
             // After the flags change, the second element is written as text at once ("0"), while
             // the word collected earlier still leaves as a run at end_array.
             w.begin_array("t");
             w.add_array_element(vt::INT, &ints[0]);
             w.set_format_flags(0x400000);
             w.add_array_element(vt::INT, &ints[1]);
             w.end_array();
         },
         "\"t\" [\n0" + run_head('i', 1) + raw(ints, 1) + " ],\n"},
        {"streamed_arrays_start_afresh", binary_arrays,
         [](noxScene_api_file& w) {
             // Each array starts with an empty word buffer, so "b" carries only its own element.
             w.begin_array("a");
             w.add_array_element(vt::INT, &ints[0]);
             w.end_array();
             w.begin_array("b");
             w.add_array_element(vt::INT, &ints[1]);
             w.end_array();
         },
         "\"a\" [\n" + run_head('i', 1) + raw(ints, 1) + " ],\n\"b\" [\n" + run_head('i', 1) + raw(ints + 1, 1) +
             " ],\n"},
        {"streamed_array_begun_again_drops_the_unended_words", binary_arrays,
         [](noxScene_api_file& w) {
             // Beginning "b" before "a" is ended throws away the word collected for "a", and "a"
             // never gets its closing bracket.
             w.begin_array("a");
             w.add_array_element(vt::INT, &ints[0]);
             w.begin_array("b");
             w.add_array_element(vt::INT, &ints[1]);
             w.end_array();
         },
         "\"a\" [\n\"b\" [\n" + run_head('i', 1) + raw(ints + 1, 1) + " ],\n"},
    };
    return cases;
}

WRITER_BYTE_CASES(WriterBinary, BinaryCase, binary_cases);

// The whole of a mesh as the file factory's writer sends it: binary from the
// start, indentation once the export sets the flags.
TEST(WriterBinaryMesh, MatchesGoldenFile) {
    // Options {true, false}: binary arrays on from the start, no indentation.
    const std::string out = written([](noxScene_api_file& w) {
        w.write_text("# scene\n");
        w.version(9);
        w.set_format_flags(2);
        w.begin_group("part", true);
        w.set_flags(0x8401);
        w.begin_object("body", true);
        w.begin_geometry("triangles");
        // Two triples; the normals reuse the same array.
        const noxScene_array vertices{triples, 2};
        w.set_parameter("vertices", vt::ARRAY | vt::FLOAT3, &vertices);
        w.set_parameter("normals", vt::ARRAY | vt::FLOAT3, &vertices);
        const noxScene_array triangles{ints, 3};
        w.set_parameter("triangles", vt::ARRAY | vt::INT, &triangles);
        w.end_geometry();
        w.end_object();
        w.end_group();
    }, {true, false});
    writer_test::expect_golden("binary_mesh.golden", out);
}

}  // namespace
