// Bad input to the scene-file writer: texts beyond the 1 MiB buffers, ends
// without begins, null arguments and a null stream.

#include "scene_test_support.h"
#include "writer_test_support.h"

#ifndef _WIN32
#include <sys/mman.h>
#endif

#include <cstring>
#include <string>

namespace {

namespace vt = noxScene_value_type;
using writer_test::written;

// One formatted print keeps 1048574 characters, two fewer than 1 MiB (1048576), and its indented
// copy keeps 1048575, one fewer.
const size_t formatted_limit = 1048574;  // characters kept of one formatted print
const size_t indented_limit = 1048575;   // characters kept of its indented copy

// Two MiB of 'a', twice either buffer, is built on first use and shared by every test that needs
// an over-long text.
const std::string& long_text() {
    static const std::string text(2 * 1048576, 'a');
    return text;
}

TEST(WriterLimits, LongTextIsCutAtTheFormattingBuffer) {
    // With written's default options only formatting applies, so the text comes out cut to
    // formatted_limit characters and none of them is changed.
    const std::string out = written([](noxScene_api_file& w) { w.write_text(long_text().c_str()); });
    EXPECT_EQ(formatted_limit, out.size());
    EXPECT_EQ(std::string::npos, out.find_first_not_of('a'));
}

TEST(WriterLimits, IndentedCopyIsCutAtItsBuffer) {
    const std::string out = written(
        [](noxScene_api_file& w) {
            // Three open loads put the text at depth 3, so the indented copy starts with three
            // blanks.
            w.begin_load("a");
            w.begin_load("b");
            w.begin_load("c");
            w.write_text(long_text().c_str());
        },
        {false, true});
    const std::string head = "load \"a\" {\n load \"b\" {\n  load \"c\" {\n";
    ASSERT_EQ(head.size() + indented_limit, out.size());
    // Those three blanks count against the indented buffer, so only indented_limit - 3 = 1048572
    // of the 'a's survive.
    EXPECT_EQ(head + "   " + std::string(indented_limit - 3, 'a'), out);
}

TEST(WriterLimits, IndentationOfManyLinesStopsAtTheBuffer) {
    // With five blanks added per line break, 600000 breaks would need 3.6 million characters, far
    // beyond the indented buffer.
    const std::string lines(600000, '\n');
    const std::string out = written(
        [&](noxScene_api_file& w) {
            for (int i = 0; i < 5; ++i) w.begin_load("m");
            w.write_text(lines.c_str());
        },
        {false, true});
    // The same begins written alone give the head, so the test does not depend on its exact form.
    const std::string head = written(
        [](noxScene_api_file& w) {
            for (int i = 0; i < 5; ++i) w.begin_load("m");
        },
        {false, true});
    ASSERT_EQ(head.size() + indented_limit, out.size());
    // Five blanks before every character that follows a line break.
    EXPECT_EQ("     \n     \n", out.substr(head.size(), 12));
}

TEST(WriterLimits, NameTooLongToQuoteLeavesInHexForm) {
    // A 2 MiB name cannot be quoted inside either buffer, so it falls back to the hex form, which
    // is written whole.
    const std::string out = written([](noxScene_api_file& w) { w.begin_group(long_text().c_str(), true); });
    EXPECT_EQ("\ngroup " + scene_test::hexName(long_text()) + " {\n", out);
}

// A name keeps its quotes exactly as long as both buffers hold it with them:
// the formatting buffer, and the indented copy with its blanks.
struct QuotedNameCase {
    // Used only as the suffix of the generated test name.
    const char* name;
    size_t length;
    // Number of loads opened before the parameter.
    int depth;
    // Passed as the second option of written; the blanks expected before the name follow it.
    bool indent;
    // Whether the name is expected in quotes or, when false, in the hex form.
    bool quoted;
};

class WriterLongNames : public testing::TestWithParam<QuotedNameCase> {};

TEST_P(WriterLongNames, StayQuotedExactlyWhileTheyFit) {
    const QuotedNameCase& c = GetParam();
    const std::string name(c.length, 'a');
    const std::string out = written(
        [&](noxScene_api_file& w) {
            for (int i = 0; i < c.depth; ++i) w.begin_load("m");
            w.set_parameter(name.c_str(), vt::INT, nullptr);
        },
        {false, c.indent});
    const std::string head = written(
        [&](noxScene_api_file& w) {
            for (int i = 0; i < c.depth; ++i) w.begin_load("m");
        },
        {false, c.indent});
    // When indenting, the name line carries one blank per open load.
    const std::string blanks(c.indent ? static_cast<size_t>(c.depth) : 0, ' ');
    const std::string expected_name = c.quoted ? blanks + "\"" + name + "\"" : scene_test::hexName(name);
    // The value is null, so the name is followed only by the three characters " ,\n".
    ASSERT_EQ(head.size() + expected_name.size() + 3, out.size());
    // EXPECT_TRUE rather than EXPECT_EQ keeps a failure from printing two megabyte strings.
    EXPECT_TRUE(out == head + expected_name + " ,\n");
}

// 1048572 characters plus two quotes fill the 1048574 formatting buffer exactly, and one more
// character forces hex. At depth 3 with indentation, 1048570 + 2 quotes + 3 blanks fill the
// 1048575 indented copy exactly. Without indentation, 1048571 + 2 = 1048573 still fits the
// formatting buffer, so that name stays quoted.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriterLongNames,
    testing::Values(QuotedNameCase{"FillsTheFormattingBuffer", formatted_limit - 2, 0, false, true},
                    QuotedNameCase{"OneBeyondTheFormattingBuffer", formatted_limit - 1, 0, false, false},
                    QuotedNameCase{"FillsTheIndentedCopy", indented_limit - 5, 3, true, true},
                    QuotedNameCase{"OneBeyondTheIndentedCopy", indented_limit - 4, 3, true, false},
                    QuotedNameCase{"UnindentedAtTheSameDepth", indented_limit - 4, 3, false, true}),
    [](const testing::TestParamInfo<QuotedNameCase>& info) { return std::string(info.param.name); });

TEST(WriterLimits, LongHexNameIsWrittenWhole) {
    std::string name = long_text();
    // A first byte of 0xff is enough to force the hex form.
    name[0] = '\xff';
    const std::string out = written([&](noxScene_api_file& w) { w.set_parameter(name.c_str(), vt::INT, nullptr); });
    // Two prefix characters, two hex digits per byte and " ,\n" give 2 + 4194304 + 3 characters,
    // with no cut at either buffer.
    ASSERT_EQ(2 + 2 * name.size() + 3, out.size());
    EXPECT_EQ("xXff6161", out.substr(0, 8));
    EXPECT_EQ("61 ,\n", out.substr(out.size() - 5));
}

TEST(WriterLimits, LongMessageIsCutButClosed) {
    const std::string out = written([](noxScene_api_file& w) { w.print_message(long_text().c_str()); });
    // The message text is cut at formatted_limit, but the closing quote and line break are still
    // written after it.
    EXPECT_EQ("#print \"" + std::string(formatted_limit, 'a') + "\"\n", out);
}

TEST(WriterLimits, LongTextInACaptureIsCut) {
    writer_test::MemoryStream stream;
    noxScene_api_file w(stream.file(), false);
    // A null first argument makes the shader go into a captured block rather than the stream.
    w.begin_shader(nullptr, "s");
    w.write_text(long_text().c_str());
    w.end_shader();
    const noxScene_block* block = w.current_block();
    // The block holds 6 bytes before the text, the text cut to formatted_limit, and one closing
    // brace, which is its last byte.
    EXPECT_EQ(static_cast<int32_t>(6 + formatted_limit + 1), block->size);
    EXPECT_EQ('}', block->data[block->size - 1]);
}

TEST(WriterLimits, NullArgumentsWriteEmptyTexts) {
    const std::string out = written([](noxScene_api_file& w) {
        // Each call gets a null pointer where a text or data is expected. The expected bytes show
        // which calls write an empty form and which write nothing at all.
        w.begin_group(nullptr, true);
        w.set_parameter(nullptr, vt::STRING, nullptr);
        w.write_text(nullptr);
        w.print_message(nullptr);
        w.set_binary(nullptr, nullptr, 4);
        w.icon(nullptr, -5);
        w.transform(nullptr);
        w.set_transform(nullptr);
        w.begin_shader_with_id(nullptr, 1);
        w.add_array_element(vt::INT, nullptr);
    });
    EXPECT_BYTES("\ngroup \"\" {\n \n#print \"\"\n bX\nicon bX\n#define shader 1  {\n", out);
}

// Ends check nothing: each lowers the depth and writes its brace, except the
// section ends, which write only for their own open section. Syntax pops of
// the empty stack give the parameter list form.
TEST(WriterLimits, EndsWithoutBeginsLowerTheDepthAndKeepDefaults) {
    const std::string out = written(
        [](noxScene_api_file& w) {
            const int32_t one = 1;
            w.end_group();
            w.end_object();
            w.end_geometry();
            w.end_animation();
            w.end_load();
            w.end_options();
            w.end_camera();
            w.end_image();
            w.end_output();
            // Before any syntax pop, a parameter takes the statement form, with no quotes and no
            // comma.
            w.set_parameter("statement", vt::INT, &one);
            w.end_light();
            w.end_accel();
            w.end_matrix();
            w.end_material();
            w.end_shader();
            w.end_array();
            w.set_parameter("list", vt::INT, &one);
            for (int i = 0; i < 12; ++i) w.begin_load("m");
            w.set_id(1);
            w.begin_load("m");
            w.set_id(2);
        },
        {false, true});
    // Six braces come from the first six ends; camera, image and output write nothing; five more
    // braces and the array close follow.
    std::string expected = "}\n}\n}\n}\n}\n}\nstatement 1\n}\n}\n}\n}\n}\n ],\n\"list\" 1,\n";
    for (int i = 0; i < 12; ++i) expected += "load \"m\" {\n";
    // Twelve loads bring the depth back to zero, so "id 1" has no blanks, and the thirteenth load
    // gives "id 2" one blank.
    expected += "id 1\nload \"m\" {\n id 2\n";
    EXPECT_BYTES(expected, out);
}

#ifndef _WIN32
// A stream that keeps the first bytes written to it and only counts the
// rest, so that gigabytes can pass through it.
class CountingStream {
public:
    CountingStream() {
        cookie_io_functions_t functions = {};
        // The callback copies only what still fits in head_, e.g. total_ 60 and size 10 keep 4
        // bytes. It returns the full size, so stdio treats every write as complete.
        functions.write = [](void* self, const char* bytes, size_t size) -> ssize_t {
            auto* stream = static_cast<CountingStream*>(self);
            const size_t kept = std::min(size, sizeof stream->head_ - std::min(stream->total_, sizeof stream->head_));
            std::memcpy(stream->head_ + stream->total_, bytes, kept);
            stream->total_ += size;
            return static_cast<ssize_t>(size);
        };
        // Only write is set, so the stream is write-only; fopencookie is a glibc call, and this
        // class is built only outside Windows.
        file_ = fopencookie(this, "wb", functions);
    }
    ~CountingStream() { close(); }
    CountingStream(const CountingStream&) = delete;
    CountingStream& operator=(const CountingStream&) = delete;

    FILE* file() const { return file_; }
    void close() {
        // Clearing file_ after fclose lets close run from the test and again from the destructor.
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }
    size_t total() const { return total_; }
    // At most the first 64 bytes are kept, fewer if less was written.
    std::string head() const { return std::string(head_, std::min(total_, sizeof head_)); }

private:
    FILE* file_ = nullptr;
    char head_[64] = {};
    size_t total_ = 0;
};

// Address space without memory behind it: every byte reads as 0.
class ZeroPages {
public:
    explicit ZeroPages(size_t size)
        : size_(size), data_(mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) {}
    ~ZeroPages() {
        if (data_ != MAP_FAILED) munmap(data_, size_);
    }
    ZeroPages(const ZeroPages&) = delete;
    ZeroPages& operator=(const ZeroPages&) = delete;
    // A failed mapping shows as null, so the test can skip instead of reading through MAP_FAILED.
    const void* data() const { return data_ != MAP_FAILED ? data_ : nullptr; }

private:
    size_t size_;
    void* data_;
};

// The count word of a float triple run counts scalars in 32 bits; a larger
// array leaves only the triples that it can count.
#endif

TEST(WriterLimits, HugeFloat3RunKeepsItsCountWordTrue) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no counting stream: 8 GB through a pipe take minutes under Wine";
#else
    // 715827883 triples hold 2147483649 scalars, one more than a signed 32-bit count holds, and
    // they take about 8 GB of mapped zeros.
    const int32_t triples = INT32_MAX / 3 + 1;
    const ZeroPages pages(static_cast<size_t>(triples) * 12);
    if (pages.data() == nullptr) GTEST_SKIP() << "no address space for the array";
    CountingStream stream;
    {
        noxScene_api_file w(stream.file(), true);
        const noxScene_array array{pages.data(), triples};
        // Destroying the writer at the end of this scope finishes its writes before the stream is
        // closed.
        w.set_parameter("v", vt::ARRAY | vt::FLOAT3, &array);
    }
    // fclose flushes stdio's buffer through the callback; only then are head and total complete.
    stream.close();
    const std::string head = stream.head();
    ASSERT_EQ("\"v\" [ \x01\x02\x03" "c", head.substr(0, 10));
    uint32_t count_word = 0;
    std::memcpy(&count_word, head.data() + 10, 4);
    // INT32_MAX / 3 * 3 = 2147483646 scalars, i.e. 715827882 whole triples, are counted, one
    // triple fewer than were passed.
    EXPECT_EQ(static_cast<uint32_t>(INT32_MAX / 3 * 3), count_word);
    // The 6 characters of "\"v\" [ " and the 4 of "] ,\n" give 10 characters of text.
    const size_t text = std::strlen("\"v\" [ ") + std::strlen("] ,\n");
    // The total is the text, 8 header bytes and 4 bytes per counted scalar, so the uncounted
    // triple is not written.
    EXPECT_EQ(text + 8 + static_cast<size_t>(count_word) * 4, stream.total());
#endif
}

TEST(WriterLimits, NullStreamWritesNothingAndKeepsResults) {
    // With no stream, each call still returns what it would return with one.
    noxScene_api_file w(nullptr, true);
    EXPECT_TRUE(w.begin_object("o", true));
    // A camera inside an object is refused, with or without a stream.
    EXPECT_FALSE(w.begin_camera("c"));
    EXPECT_FALSE(w.modify_camera("c"));
    w.end_object();
    EXPECT_TRUE(w.begin_options());
    EXPECT_FALSE(w.begin_image());
    w.end_options();
    const float v[3] = {1, 2, 3};
    const noxScene_array array{v, 1};
    EXPECT_TRUE(w.set_parameter("v", vt::ARRAY | vt::FLOAT3, &array));
    EXPECT_TRUE(w.begin_array("a"));
    w.add_array_element(vt::FLOAT3, v);
    w.end_array();
    EXPECT_TRUE(w.set_format_flags(2));
    EXPECT_TRUE(w.begin_shader(nullptr, "s"));
    w.end_shader();
    // A captured block exists even though nothing reaches a stream.
    EXPECT_NE(nullptr, w.current_block());
    w.icon(reinterpret_cast<const unsigned char*>("ab"), 2);
    w.print_message("m");
    EXPECT_TRUE(w.render());
}

}  // namespace
