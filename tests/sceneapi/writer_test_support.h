#pragma once
// Helpers shared by the scene-file writer's tests: an in-memory stream, a
// run of operations on a fresh writer, and golden-file comparison with a
// readable diff.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "noxScene_api_file.h"
#include "platform/windows/scratch_stream.h"

namespace writer_test {

// A FILE* writing into memory; bytes() gives everything written so far.
#ifdef _WIN32
// Windows has no memory streams: a binary temporary file stands in, removed
// when closed.
class MemoryStream {
public:
    MemoryStream() : file_(standin::scratchStream()) {}
    ~MemoryStream() {
        if (file_) std::fclose(file_);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    FILE* file() const { return file_; }
    std::string bytes() {
        std::fflush(file_);
        const long end = std::ftell(file_);
        std::string content(end > 0 ? static_cast<size_t>(end) : 0, '\0');
        std::rewind(file_);
        const size_t read = std::fread(&content[0], 1, content.size(), file_);
        content.resize(read);
        std::fseek(file_, 0, SEEK_END);
        return content;
    }

private:
    FILE* file_;
};
#else
class MemoryStream {
public:
    MemoryStream() : file_(open_memstream(&buffer_, &size_)) {}
    ~MemoryStream() {
        if (file_) std::fclose(file_);
        std::free(buffer_);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    FILE* file() const { return file_; }
    std::string bytes() {
        std::fflush(file_);
        return std::string(buffer_, size_);
    }

private:
    char* buffer_ = nullptr;
    size_t size_ = 0;
    FILE* file_;
};
#endif

struct WriterOptions {
    bool binary_arrays = false;
    bool indent = false;  // sets the format flags to 0 (or 2 with binary arrays)
};

using Operations = std::function<void(noxScene_api_file&)>;

// Runs the operations on a new writer and returns the bytes it wrote.
inline std::string written(const Operations& operations, WriterOptions options = {}) {
    MemoryStream stream;
    {
        noxScene_api_file writer(stream.file(), options.binary_arrays);
        if (options.indent) writer.set_format_flags(options.binary_arrays ? 2 : 0);
        operations(writer);
    }
    return stream.bytes();
}

inline std::string bytes(std::initializer_list<unsigned> values) {
    std::string out;
    for (unsigned v : values) out.push_back(static_cast<char>(v));
    return out;
}

template <typename T>
std::string raw(const T* values, size_t count) {
    return std::string(reinterpret_cast<const char*>(values), sizeof(T) * count);
}

// Text with every byte visible: line breaks as \n (and a real break after
// them), other control and high bytes as \xNN.
inline std::string visible(const std::string& text) {
    std::string out;
    char hex[8];
    for (unsigned char c : text) {
        if (c == '\n') {
            out += "\\n\n";
        } else if (c < 0x20 || c >= 0x7f || c == '\\') {
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// A failure message that shows both texts and where they part.
inline std::string difference(const std::string& expected, const std::string& actual) {
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    size_t line = 1;
    for (size_t i = 0; i < at; ++i) line += expected[i] == '\n';
    std::ostringstream out;
    out << "first difference at byte " << at << " (line " << line << "), expected " << expected.size()
        << " bytes, got " << actual.size() << "\n--- expected\n"
        << visible(expected) << "\n--- actual\n"
        << visible(actual) << "\n---";
    return out.str();
}

#define EXPECT_BYTES(expected, actual)                                                        \
    do {                                                                                      \
        const std::string expected_bytes_ = (expected);                                       \
        const std::string actual_bytes_ = (actual);                                           \
        EXPECT_TRUE(expected_bytes_ == actual_bytes_)                                         \
            << ::writer_test::difference(expected_bytes_, actual_bytes_);                     \
    } while (0)

// A table of named cases, each a run of operations and the exact bytes it
// writes: defines the parameterised test `Suite`.WritesExactBytes over the
// cases that `make_cases`() returns. Case holds name, options, operations
// and expected.
#define WRITER_BYTE_CASES(Suite, Case, make_cases)                                                  \
    class Suite : public testing::TestWithParam<Case> {};                                          \
    TEST_P(Suite, WritesExactBytes) {                                                              \
        const Case& c = GetParam();                                                                \
        EXPECT_BYTES(c.expected, ::writer_test::written(c.operations, c.options));                 \
    }                                                                                              \
    INSTANTIATE_TEST_SUITE_P(Cases, Suite, testing::ValuesIn(make_cases()),                        \
                             [](const testing::TestParamInfo<Case>& info) { return info.param.name; })

inline std::string golden_path(const std::string& name) {
    return std::string(VELLORA_TEST_DATA_DIR) + "/sceneapi/writer/" + name;
}

// Compares with a golden file; with VELLORA_UPDATE_GOLDEN=1 in the
// environment the file is (re)written instead, for review before commit.
inline void expect_golden(const std::string& name, const std::string& actual) {
    const std::string path = golden_path(name);
    if (const char* update = std::getenv("VELLORA_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing golden file " << path;
    std::ostringstream expected;
    expected << in.rdbuf();
    EXPECT_TRUE(expected.str() == actual) << name << ": " << difference(expected.str(), actual);
}

}  // namespace writer_test
