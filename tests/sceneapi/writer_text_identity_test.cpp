// Numbers in text leave the scene-file writer exactly as the C library's
// printf formats them: random scenes of text arrays, streamed arrays and
// single values, at random depths, to the stream and into captured blocks,
// are compared with the same statements laid out here with snprintf.

#include "writer_test_support.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

namespace vt = noxScene_value_type;
using writer_test::written;

using Random = std::mt19937_64;

// ------------------------------------------------------------ the printf path

// MinGW's printf drops the sign of a negative NaN, which glibc's printf and
// the writer keep ("-nan"): the reference puts it back, in the padding when
// there is some, so that one expectation holds on both.
std::string withNanSign(std::string text, double value) {
    // Text is returned unchanged unless the value is a NaN with its sign bit set and the text has
    // no '-'; the sign then takes the last padding blank, keeping the width, so "  nan" becomes "
    // -nan", or it is put in front when there is no padding.
    if (!std::isnan(value) || !std::signbit(value) || text.find('-') != std::string::npos) return text;
    const size_t digits = text.find_first_not_of(' ');
    if (digits != std::string::npos && digits > 0) {
        text[digits - 1] = '-';
    } else {
        text.insert(0, "-");
    }
    return text;
}

std::string printed(const char* format, double value) {
    // 512 bytes hold even %16.16f of DBL_MAX: 309 integer digits, a sign, a point and 16 decimals.
    char text[512];
    std::snprintf(text, sizeof text, format, value);
    return withNanSign(text, value);
}

std::string g(double value) { return printed("%g", value); }
std::string fixed16(double value) { return printed("%16.16f", value); }
std::string d(int32_t value) { return std::to_string(value); }

// NaN and any magnitude at or above 3.4028234663852886e38 become -1, so infinity and 1e40 print as
// "-1", while 3.4028234663852882e38 is printed with %g.
double readable(double value) { return std::isnan(value) || std::fabs(value) >= 3.4028234663852886e38 ? -1.0 : value; }

template <typename T>
std::string joined(const T* values, int count, std::string (*format)(T)) {
    std::string out;
    for (int k = 0; k < count; ++k) out += (k > 0 ? " " : "") + format(values[k]);
    return out;
}

std::string gf(float value) { return g(value); }
std::string gd(double value) { return g(value); }
// The value is narrowed to float before %g, so a matrix given as a single value or a streamed
// element prints at float precision, while matrices in text arrays use gd.
std::string gn(double value) { return g(static_cast<float>(value)); }
std::string di(int32_t value) { return d(value); }

// One value as a parameter or a streamed element writes it.
std::string value_text(int type, const void* value) {
    const float* f = static_cast<const float*>(value);
    const double* x = static_cast<const double*>(value);
    const int32_t* i = static_cast<const int32_t*>(value);
    switch (type) {
    case vt::FLOAT3: return joined(f, 3, gf);
    case vt::FLOAT4:
    case vt::FLOAT4_B: return joined(f, 4, gf);
    case vt::FLOAT: return g(readable(f[0]));
    case vt::DOUBLE: return fixed16(x[0]);
    case vt::DOUBLE3: return joined(x, 3, gd);
    case vt::INT:
    case vt::INT_B: return d(i[0]);
    case vt::BOOL: return i[0] ? "on" : "off";
    case vt::MATRIX: return joined(x, 16, gn);
    case vt::FLOAT2: return joined(f, 2, gf);
    case vt::INT2: return joined(i, 2, di);
    case vt::INT3: return joined(i, 3, di);
    case vt::INT4: return joined(i, 4, di);
    default: return "";
    }
}

// One element of a text array.
std::string element_text(int type, const void* data, size_t at) {
    const float* f = static_cast<const float*>(data);
    const double* x = static_cast<const double*>(data);
    const int32_t* i = static_cast<const int32_t*>(data);
    switch (type) {
    case vt::FLOAT3: return joined(f + 3 * at, 3, gf);
    case vt::FLOAT4: return joined(f + 4 * at, 4, gf);
    case vt::FLOAT: return g(readable(f[at]));
    case vt::DOUBLE: return fixed16(readable(x[at]));
    case vt::DOUBLE3: return joined(x + 3 * at, 3, gd);
    case vt::BOOL: return d(i[at] ? 1 : 0);
    default: return d(i[at]);
    }
}

// This gives the number of scalars in one element, for example 16 for MATRIX.
size_t scalars_of(int type) {
    switch (type) {
    case vt::FLOAT3:
    case vt::DOUBLE3:
    case vt::INT3: return 3;
    case vt::FLOAT4:
    case vt::FLOAT4_B:
    case vt::INT4: return 4;
    case vt::FLOAT2:
    case vt::INT2: return 2;
    case vt::MATRIX: return 16;
    default: return 1;
    }
}

// These types take 8-byte scalars; every other type takes 4 bytes.
bool is_double(int type) { return type == vt::DOUBLE || type == vt::DOUBLE3 || type == vt::MATRIX; }

// ------------------------------------------------------------ random scenes

// Random bit patterns, and now and then a value where formatting has edges.
struct Values {
    Random random;

    float one_float() {
        static const float edges[] = {0.0f, -0.0f, std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity(), std::nanf(""), -std::nanf(""),
                                      FLT_MAX, -FLT_MAX, FLT_MIN, FLT_TRUE_MIN, 0.5f, 999999.5f, 1e-5f, 1e-4f,
                                      123456.5f, 9.9999995e5f, 1.0f / 3.0f, 100000.0f, 1000000.0f};
        // One draw in four comes from the edge table, which holds signed zeros, infinities, signed
        // NaNs, the float limits and values near the boundaries of %g's six digits.
        if (random() % 4 == 0) return edges[random() % (sizeof edges / sizeof edges[0])];
        // Half of the remaining draws are exact multiples of 1/64 between -156.25 and 156.25.
        if (random() % 2 == 0) return static_cast<float>(static_cast<int>(random() % 20001) - 10000) / 64.0f;
        // The rest are raw bit patterns, which cover subnormals and NaN payloads.
        const uint32_t bits = static_cast<uint32_t>(random());
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    double one_double() {
        static const double edges[] = {0.0, -0.0, std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(), std::nan(""), -std::nan(""),
                                       DBL_MAX, -DBL_MAX, DBL_MIN, 5e-324, 3.4028234663852886e38,
                                       3.4028234663852882e38, -3.4028234663852886e38, 0.5, 0.05, 0.00000000000000005,
                                       1.00000000000000005, 2.5, 999999.5, 1e16, 0.1};
        if (random() % 4 == 0) return edges[random() % (sizeof edges / sizeof edges[0])];
        if (random() % 3 == 0) return static_cast<double>(one_float());
        // This is an integer in [-1e6, 1e6] scaled by 2 to the power -k, for k from 0 to 39.
        if (random() % 2 == 0) return std::ldexp(static_cast<double>(random() % 2000001) - 1e6, -(int)(random() % 40));
        const uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    int32_t one_int() {
        static const int32_t edges[] = {0, -1, 1, INT_MIN, INT_MAX, 10, -10, 1000000};
        if (random() % 4 == 0) return edges[random() % (sizeof edges / sizeof edges[0])];
        return static_cast<int32_t>(random());
    }

    // `count` scalars of the type's kind, as raw storage.
    std::vector<uint64_t> scalars(int type, size_t count) {
        // Each scalar is stored at its own width through a typed view, so floats and ints pack two
        // to a 64-bit word; the extra element keeps the vector non-empty even when the count is 0.
        std::vector<uint64_t> storage(count + 1);
        for (size_t k = 0; k < count; ++k) {
            if (is_double(type)) {
                const double v = one_double();
                std::memcpy(reinterpret_cast<double*>(storage.data()) + k, &v, sizeof v);
            } else if (type == vt::FLOAT3 || type == vt::FLOAT4 || type == vt::FLOAT || type == vt::FLOAT2 ||
                       type == vt::FLOAT4_B) {
                const float v = one_float();
                std::memcpy(reinterpret_cast<float*>(storage.data()) + k, &v, sizeof v);
            } else {
                const int32_t v = one_int();
                std::memcpy(reinterpret_cast<int32_t*>(storage.data()) + k, &v, sizeof v);
            }
        }
        return storage;
    }
};

// Text arrays take these nine types; single values and streamed elements also take FLOAT4_B,
// FLOAT2 and INT2 to INT4.
const int kArrayTypes[] = {vt::FLOAT3, vt::FLOAT4, vt::FLOAT, vt::DOUBLE, vt::DOUBLE3,
                           vt::INT,    vt::INT_B,  vt::BOOL,  vt::MATRIX};
const int kValueTypes[] = {vt::FLOAT3, vt::FLOAT4, vt::FLOAT4_B, vt::FLOAT, vt::DOUBLE, vt::DOUBLE3, vt::INT,
                           vt::INT_B,  vt::BOOL,   vt::MATRIX,   vt::FLOAT2, vt::INT2, vt::INT3, vt::INT4};

template <size_t N>
int one_of(Random& random, const int (&types)[N]) {
    return types[random() % N];
}

// Statements of one random scene, done on the writer and laid out with
// snprintf side by side; `depth` is the blanks of the writer's indentation.
struct Scene {
    // The calls hold raw pointers into kept; growing kept moves its inner vectors but keeps their
    // heap buffers, so those pointers stay valid.
    std::vector<std::function<void(noxScene_api_file&)>> calls;
    std::string expected;
    std::vector<std::vector<uint64_t>> kept;

    // Elements are joined by ",", and the last is followed by a blank; after each element at an
    // index that is a nonzero multiple of 8, a line break and the indentation follow; a count of 0
    // gives "\"a\" [ ] ,\n".
    void text_array(Values& v, int depth) {
        const int type = one_of(v.random, kArrayTypes);
        const int count = static_cast<int>(v.random() % 40);
        kept.push_back(v.scalars(type, scalars_of(type) * static_cast<size_t>(count)));
        const void* data = kept.back().data();
        calls.push_back([=](noxScene_api_file& w) {
            // The array type is the element type ORed with ARRAY, and the value is a pointer to
            // the data plus its element count.
            const noxScene_array array{data, count};
            w.set_parameter("a", vt::ARRAY | type, &array);
        });
        const std::string blanks(static_cast<size_t>(depth), ' ');
        expected += blanks + "\"a\" [ ";
        for (int i = 0; i < count; ++i) {
            const size_t at = static_cast<size_t>(i);
            // A matrix element takes its own line: indentation, then 16 doubles each followed by a
            // blank, then ",\n", or just "\n" after the last element.
            if (type == vt::MATRIX) {
                expected += blanks;
                for (int j = 0; j < 16; ++j) expected += gd(static_cast<const double*>(data)[16 * at + j]) + " ";
                expected += i + 1 < count ? ",\n" : "\n";
                continue;
            }
            expected += element_text(type, data, at) + (i + 1 < count ? "," : " ");
            if (i != 0 && i % 8 == 0) expected += "\n" + blanks;
        }
        expected += "] ,\n";
    }

    // Elements go on lines indented one blank deeper than the name, and the whole array ends with
    // " ],\n".
    void streamed_array(Values& v, int depth) {
        const int count = static_cast<int>(v.random() % 20);
        const std::string inner(static_cast<size_t>(depth + 1), ' ');
        expected += std::string(static_cast<size_t>(depth), ' ') + "\"s\" [\n" + inner;
        std::vector<std::pair<int, const void*>> elements;
        for (int i = 0; i < count; ++i) {
            const int type = one_of(v.random, kValueTypes);
            kept.push_back(v.scalars(type, scalars_of(type)));
            elements.emplace_back(type, kept.back().data());
            // Before element i, a break and the deeper indentation come when i is a multiple of 6,
            // or when the element is FLOAT3 and i is even; otherwise ", " separates, so i = 2
            // breaks only for FLOAT3.
            if (i > 0) expected += (type == vt::FLOAT3 && i % 2 == 0) || i % 6 == 0 ? ",\n" + inner : ", ";
            expected += value_text(type, kept.back().data());
        }
        calls.push_back([=](noxScene_api_file& w) {
            w.begin_array("s");
            for (const auto& e : elements) w.add_array_element(e.first, e.second);
            w.end_array();
        });
        expected += " ],\n";
    }

    void single_value(Values& v, int depth) {
        const int type = one_of(v.random, kValueTypes);
        kept.push_back(v.scalars(type, scalars_of(type)));
        const void* value = kept.back().data();
        calls.push_back([=](noxScene_api_file& w) { w.set_parameter("v", type, value); });
        expected += std::string(static_cast<size_t>(depth), ' ') + "\"v\" " + value_text(type, value) + ",\n";
    }

    Scene(Values& v, int depth) {
        // Each scene has between 1 and 6 statements, of three equally likely kinds.
        const int statements = 1 + static_cast<int>(v.random() % 6);
        for (int s = 0; s < statements; ++s) {
            switch (v.random() % 3) {
            case 0: text_array(v, depth); break;
            case 1: streamed_array(v, depth); break;
            default: single_value(v, depth); break;
            }
        }
    }

    void run(noxScene_api_file& w) const {
        for (const auto& call : calls) call(w);
    }
};

TEST(WriterTextIdentity, RandomScenesMatchThePrintfPath) {
    // The seed is fixed, so a failing round number reproduces the same scene.
    Values v{Random(20261214)};
    for (int round = 0; round < 400; ++round) {
        const int depth = static_cast<int>(v.random() % 5);
        const Scene scene(v, depth);
        auto nest = [depth](noxScene_api_file& w) {
            for (int k = 0; k < depth; ++k) w.begin_geometry("g");
        };
        const writer_test::WriterOptions indented{false, true};
        // The output of the nesting alone is the prefix of the full output, so only the scene's
        // own bytes are compared with the expected text.
        const std::string head = written(nest, indented);
        const std::string out = written(
            [&](noxScene_api_file& w) {
                nest(w);
                scene.run(w);
            },
            indented);
        ASSERT_TRUE(out == head + scene.expected) << "round " << round << ": "
                                                  << writer_test::difference(head + scene.expected, out);
    }
}

// In an anonymous shader the same text lands in its block, one level deep.
TEST(WriterTextIdentity, RandomCapturedScenesMatchThePrintfPath) {
    // The text of an anonymous shader goes into current_block() rather than to the stream, one
    // level deep, and it lacks a line break after its closing brace.
    Values v{Random(7)};
    for (int round = 0; round < 200; ++round) {
        const Scene scene(v, 1);
        writer_test::MemoryStream stream;
        noxScene_api_file w(stream.file(), false);
        // Flags 0 turn indentation on, matching the one blank of depth that the scene was built
        // with.
        w.set_format_flags(0);
        w.begin_shader(nullptr, "s");
        scene.run(w);
        w.end_shader();
        const noxScene_block* block = w.current_block();
        ASSERT_NE(nullptr, block);
        const std::string captured(block->data, static_cast<size_t>(block->size));
        const std::string expected = "\"s\" {\n" + scene.expected + "}";
        ASSERT_TRUE(captured == expected) << "round " << round << ": " << writer_test::difference(expected, captured);
        EXPECT_EQ(0, block->binary);
        // The captured text must not leak into the stream.
        EXPECT_EQ("", stream.bytes());
    }
}

// Many values in long arrays: every run boundary of the writer's buffer is
// crossed, and far more numbers are compared than the scenes hold.
TEST(WriterTextIdentity, LongArraysMatchThePrintfPath) {
    // The arrays are written at depth 0 with default flags, so no blanks follow the line breaks;
    // 60000 elements, or 3000 matrices holding 48000 doubles, make the output far longer than a
    // random scene.
    Values v{Random(99)};
    for (int type : {vt::FLOAT, vt::FLOAT3, vt::DOUBLE, vt::INT, vt::MATRIX}) {
        const int count = type == vt::MATRIX ? 3000 : 60000;
        const std::vector<uint64_t> data = v.scalars(type, scalars_of(type) * static_cast<size_t>(count));
        const std::string out = written([&](noxScene_api_file& w) {
            const noxScene_array array{data.data(), count};
            w.set_parameter("a", vt::ARRAY | type, &array);
        });
        std::string expected = "\"a\" [ ";
        for (int i = 0; i < count; ++i) {
            const size_t at = static_cast<size_t>(i);
            if (type == vt::MATRIX) {
                for (int j = 0; j < 16; ++j)
                    expected += gd(reinterpret_cast<const double*>(data.data())[16 * at + j]) + " ";
                expected += i + 1 < count ? ",\n" : "\n";
                continue;
            }
            expected += element_text(type, data.data(), at) + (i + 1 < count ? "," : " ");
            if (i != 0 && i % 8 == 0) expected += "\n";
        }
        expected += "] ,\n";
        ASSERT_TRUE(out == expected) << "type " << type << ": " << writer_test::difference(expected, out);
    }
}

}  // namespace
