#pragma once
// The renderer's reading of scene-file bytes into statements, before any
// meaning is given to them. A statement is a run of items (words, numbers,
// texts, switches, hex blobs, "!" marks, arrays) up to a line end or a comma,
// optionally followed by a brace body of further statements. Arrays hold
// elements of the same shape, or binary runs. Nothing is read past the data,
// nesting is bounded, and every failure names its byte offset.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace renderer {

struct ReadError {
    size_t offset = 0;
    std::string expected;  // what should have stood at the offset
    std::string message() const;
};

struct Statement;

struct Item {
    enum class Kind { Word, Number, Text, Switch, Blob, Bang, Array, Run };
    Kind kind = Kind::Word;
    size_t offset = 0;
    std::string text;     // Word as written; Text and Blob decoded
    double number = 0;    // Number; Switch: 1 on, 0 off
    bool hexForm = false;  // Text written as xX digits
    // Run: a binary run of kind 'c', 'f', 'r' or 'i', or 't' for the numbers
    // of consecutive text elements that hold only numbers.
    char runKind = 0;
    std::vector<double> scalars;        // Run
    std::vector<Statement> elements;    // Array: one per comma-separated element or run
};

struct Statement {
    size_t offset = 0;
    std::vector<Item> items;
    bool hasBody = false;
    size_t bodyOffset = 0;
    std::vector<Statement> body;
    // #print and #error keep their text here, with the word in items.
    std::string message;
};

struct SyntaxLimits {
    static constexpr int kMaxNesting = 200;
};

// The whole data as top-level statements; false with the first error.
bool parseStatements(const char* data, size_t size, std::vector<Statement>& statements, ReadError& error);

class SyntaxParser;

// The same syntax read from a file one statement at a time, for readers whose
// memory must stay bounded by the largest statement rather than by the file.
// A statement whose head `enterBody` accepts is not handed out: its body's
// statements follow one by one (its closing brace only checked, or told as
// BodyEnd when `tellBodyEnds`).
class StatementReader {
public:
    using EnterBody = std::function<bool(const Statement& head)>;
    // Reads from `file` (opened for reading in binary mode; not closed here).
    StatementReader(std::FILE* file, EnterBody enterBody, bool tellBodyEnds = false);
    ~StatementReader();
    StatementReader(const StatementReader&) = delete;
    StatementReader& operator=(const StatementReader&) = delete;

    enum class Result { Statement, BodyEnd, End, Error };
    // The next statement, its offsets those of the file; BodyEnd at the
    // closing brace of an entered body (when told), End after the last,
    // Error with error().
    Result next(Statement& statement);
    // The bytes of the statement last handed out, until the next call.
    std::string_view bytes() const;

    const ReadError& error() const { return error_; }
    // The most bytes held at once for one statement.
    size_t largestHeld() const { return largestHeld_; }

private:
    ReadError error_;
    std::unique_ptr<SyntaxParser> parser_;
    EnterBody enterBody_;
    bool tellBodyEnds_;
    bool failed_ = false;
    size_t start_ = 0;
    size_t largestHeld_ = 0;
};

}  // namespace renderer
