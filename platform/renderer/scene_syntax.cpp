/*
 * Turns the scene text format into Statements. A statement is a sequence of items: words, numbers,
 * on/off switches, quoted or hex text, hex blobs, bangs, and bracketed arrays that may hold binary
 * runs. It ends at a line end, comma or closing brace and may carry one braced body. SyntaxParser
 * serves two modes with one set of helpers: parseStatements reads a whole buffer recursively into
 * a tree, while StatementReader pulls statements one at a time from a stdio file. It enters only
 * the bodies its callback picks and lets refill drop bytes before keep_. A failure records a byte
 * offset and what was expected in the shared ReadError.
 */
#include "platform/renderer/scene_syntax.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace renderer {

// For offset 40 and expected "a statement", the message is "byte 40: expected a statement".
std::string ReadError::message() const { return "byte " + std::to_string(offset) + ": expected " + expected; }

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // Called only after isHexDigit has accepted the byte, so the last line sees only A to F.
    return c - 'A' + 10;
}

// Bytes that end a bare word: blanks, line ends, punctuation of the format
// and control bytes (a binary run starts with 0x01).
bool endsWord(unsigned char c) {
    // Bytes 0x80 and up do not end a word, so non-ASCII bytes stay inside it.
    return c <= 0x20 || c == ',' || c == '{' || c == '}' || c == '[' || c == ']' || c == '"' || c == '!' ||
           c == 0x7f;
}

// "xX" or "bX" followed by an even number of hex digits.
bool decodeHexForm(const std::string& token, char lead, std::string& out) {
    // The prefix is two bytes, so an even total length means an even digit count. "xX" alone
    // decodes to empty text, and an odd length such as five bytes is rejected.
    if (token.size() < 2 || token[0] != lead || token[1] != 'X' || token.size() % 2 != 0) return false;
    for (size_t i = 2; i < token.size(); ++i) {
        if (!isHexDigit(token[i])) return false;
    }
    out.clear();
    for (size_t i = 2; i < token.size(); i += 2) {
        out.push_back(static_cast<char>(hexValue(token[i]) * 16 + hexValue(token[i + 1])));
    }
    return true;
}

// Numbers as the C library prints them under the "C" locale, read without
// depending on the reader's own locale.
bool parseNumber(const std::string& token, double& value) {
    const char* first = token.data();
    const char* last = first + token.size();
    // from_chars rejects a leading plus, so it is skipped here, and the first != last test refuses
    // a lone "+". Because from_chars accepts "inf" and "nan", such words become numbers.
    if (first != last && *first == '+') ++first;
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last && first != last;
}

}  // namespace

// Offsets are of the whole data; the bytes at hand are [base_, size_). Read
// from a file, the bytes before keep_ are let go as more are read.
class SyntaxParser {
public:
    // Memory mode: all data is at hand and file_ stays null, so refill never adds bytes.
    SyntaxParser(const char* data, size_t size, ReadError& error) : data_(data), size_(size), error_(error) {}
    // File mode starts with nothing held; bytes arrive through refill whenever available() asks
    // for them.
    SyntaxParser(std::FILE* file, ReadError& error) : file_(file), error_(error) {}

    // At the top level, end of data ends the document without needing a brace.
    bool document(std::vector<Statement>& statements) { return body(statements, true, 0); }

    StatementReader::Result next(Statement& statement, const StatementReader::EnterBody& enterBody,
                                 bool tellBodyEnds) {
        for (;;) {
            // keep_ moves to each statement's start, and again past blanks and comments below, so
            // refill may drop everything read before it. A statement, with any body parsed whole,
            // stays held until next returns.
            keep_ = at_;
            skipBlanks(true);
            if (atEnd()) {
                // End of data is a clean end only when every body entered by next() has been
                // closed.
                if (groups_.empty()) return StatementReader::Result::End;
                fail(at_, "} closing the block opened at byte " + std::to_string(groups_.back()));
                return StatementReader::Result::Error;
            }
            // A } here closes a body entered earlier by next(). Bodies parsed whole inside
            // parseStatement consume their own braces.
            if (peek() == '}') {
                if (groups_.empty()) {
                    fail(at_, "a statement (this } closes no block)");
                    return StatementReader::Result::Error;
                }
                const size_t opened = groups_.back();
                groups_.pop_back();
                ++at_;
                --nesting_;
                if (!statementEnds(Context::Body)) {
                    fail(at_, "a line end or a comma after the } of the block opened at byte " + std::to_string(opened));
                    return StatementReader::Result::Error;
                }
                // Without tellBodyEnds the close is silent, and the loop reads on to the next
                // statement.
                if (tellBodyEnds) return StatementReader::Result::BodyEnd;
                continue;
            }
            // Comments are recognised only where a statement may begin; inside a statement the
            // slashes are part of a word.
            if (peek() == '/' && have(2) && byteAt(at_ + 1) == '/') {
                while (!atEnd() && peek() != '\n') ++at_;
                continue;
            }
            if (peek() == ',') {
                fail(at_, "a statement before this comma");
                return StatementReader::Result::Error;
            }
            statement = Statement();
            keep_ = at_;
            bool entered = false;
            if (!parseStatement(statement, Context::Body, &enterBody, &entered)) return StatementReader::Result::Error;
            // A statement whose body was entered is not returned; only enterBody has seen it. The
            // loop goes on to the first statement inside that body.
            if (!entered) return StatementReader::Result::Statement;
        }
    }

    // The bytes from `from` to the next unread one, while they are at hand.
    std::string_view bytesFrom(size_t from) const { return std::string_view(data_ + (from - base_), at_ - from); }
    size_t at() const { return at_; }

private:
    enum class Context { Body, Element };

    bool fail(size_t offset, const std::string& expected) {
        error_.offset = offset;
        error_.expected = expected;
        return false;
    }

    // More bytes from the file, keeping those from keep_ on.
    bool refill() {
        // The erase shifts the kept bytes to the start of buffer_, and base_ follows so that
        // offsets stay absolute. data_ is reset because resize may move the storage. A zero-byte
        // read, including one caused by a read error, marks the end.
        if (file_ == nullptr || eof_) return false;
        if (keep_ > base_) {
            buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(keep_ - base_));
            base_ = keep_;
        }
        const size_t held = buffer_.size();
        buffer_.resize(held + kChunk);
        const size_t got = std::fread(buffer_.data() + held, 1, kChunk, file_);
        buffer_.resize(held + got);
        data_ = buffer_.data();
        size_ = base_ + buffer_.size();
        if (got == 0) eof_ = true;
        return got > 0;
    }

    // Whether the byte at offset `at` is (or can be brought) at hand.
    bool available(size_t at) {
        // This loops because one refill adds at most kChunk bytes, while a binary run may need
        // many chunks at once.
        while (at >= size_) {
            if (!refill()) return false;
        }
        return true;
    }
    // have(n) asks for the n bytes starting at at_; have(0) is true without reading.
    bool have(size_t count) { return count == 0 || available(at_ + count - 1); }
    char byteAt(size_t at) const { return data_[at - base_]; }

    bool atEnd() { return !available(at_); }
    char peek() const { return byteAt(at_); }

    // The run marker is bytes 1, 2, 3; the kind letter after it is checked by run().
    bool atRun() { return have(3) && byteAt(at_) == 1 && byteAt(at_ + 1) == 2 && byteAt(at_ + 2) == 3; }

    void skipBlanks(bool lineEnds) {
        while (!atEnd() && (isBlank(peek()) || (lineEnds && peek() == '\n'))) ++at_;
    }

    bool enter(size_t offset) {
        // Blocks and arrays share one depth count, which bounds the recursion through body, block
        // and array. Each close decrements it again.
        if (++nesting_ > SyntaxLimits::kMaxNesting) {
            return fail(offset, "at most " + std::to_string(SyntaxLimits::kMaxNesting) + " nested blocks and arrays");
        }
        return true;
    }

    // Reads statements up to the matching }, or up to end of data at the top level. block calls it
    // recursively for nested bodies, and `opened` names the brace in error messages.
    bool body(std::vector<Statement>& out, bool topLevel, size_t opened) {
        for (;;) {
            skipBlanks(true);
            if (atEnd()) {
                if (topLevel) return true;
                return fail(at_, "} closing the block opened at byte " + std::to_string(opened));
            }
            if (peek() == '}') {
                if (topLevel) return fail(at_, "a statement (this } closes no block)");
                ++at_;
                return true;
            }
            if (peek() == '/' && have(2) && byteAt(at_ + 1) == '/') {
                while (!atEnd() && peek() != '\n') ++at_;
                continue;
            }
            if (peek() == ',') return fail(at_, "a statement before this comma");
            Statement statement;
            if (!parseStatement(statement, Context::Body)) return false;
            out.push_back(std::move(statement));
        }
    }

    // Past the blanks (and, in an array, the line ends): true when the
    // statement ends here; a line end or comma that ends it is taken.
    bool statementEnds(Context context) {
        const bool element = context == Context::Element;
        // In a body a line end is left for the check below and ends the statement. In an array
        // element line ends are skipped, so an element spans lines until a comma, ], } or run.
        skipBlanks(element);
        if (atEnd()) return true;
        const char c = peek();
        if (c == '\n' || c == ',') {
            ++at_;
            return true;
        }
        // }, ] and a run marker end the statement without being taken; the enclosing body, array
        // or run reader consumes them.
        return c == '}' || (element && (c == ']' || atRun()));
    }

    // Called by next(), a body the caller enters is left open, its
    // statements to follow one by one.
    bool parseStatement(Statement& statement, Context context, const StatementReader::EnterBody* enterBody = nullptr,
                        bool* entered = nullptr) {
        statement.offset = at_;
        const bool element = context == Context::Element;
        for (;;) {
            // Each pass either finds the end or reads one more item, so items on one line
            // accumulate until an end.
            if (statementEnds(context)) return true;
            const char c = peek();
            if (c == ']') return fail(at_, "a statement (this ] closes no array)");
            if (c == '{') {
                // Only next() passes enterBody. When the callback declines, and always in
                // parseStatements, the body is parsed whole into statement.body.
                if (enterBody != nullptr && *enterBody && (*enterBody)(statement)) {
                    const size_t opened = at_++;
                    if (!enter(opened)) return false;
                    groups_.push_back(opened);
                    *entered = true;
                    return true;
                }
                return block(statement, context);
            }
            Item item;
            item.offset = at_;
            if (c == '"') {
                if (!quoted(item)) return false;
            } else if (c == '[') {
                if (!array(item)) return false;
            } else if (c == '!') {
                item.kind = Item::Kind::Bang;
                ++at_;
            } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                // Control bytes are errors here. The run marker gets its own message because runs
                // belong only inside [ ].
                return fail(at_, atRun() ? "a binary run only inside [ ]" : "text, not a control byte");
            } else {
                word(item);
                // #print and #error count only as the first item of a body statement; elsewhere
                // they are ordinary words.
                if (statement.items.empty() && !element && (item.text == "#print" || item.text == "#error")) {
                    statement.items.push_back(std::move(item));
                    return message(statement);
                }
            }
            statement.items.push_back(std::move(item));
        }
    }

    // The body, then what may end the statement after its closing brace.
    bool block(Statement& statement, Context context) {
        // A statement has at most one body, and it must end right after the }, so "a { } b" fails
        // with the brace's offset.
        const size_t opened = at_;
        ++at_;
        if (!enter(opened)) return false;
        statement.hasBody = true;
        statement.bodyOffset = opened;
        if (!body(statement.body, false, opened)) return false;
        --nesting_;
        if (statementEnds(context)) return true;
        return fail(at_, "a line end or a comma after the } of the block opened at byte " + std::to_string(opened));
    }

    // "#print" and "#error" carry text that is not escaped and may span
    // lines: it ends at the first double quote that ends a line.
    bool message(Statement& statement) {
        // Only blanks may come before the opening quote; a line end may not.
        skipBlanks(false);
        if (atEnd() || peek() != '"') return fail(at_, "a double quote opening the message text");
        const size_t start = ++at_;
        for (size_t i = start; available(i); ++i) {
            // memchr scans the held bytes from i. When no quote is there, i jumps to the last held
            // byte, so the loop's ++i makes available() fetch more.
            const void* quote = std::memchr(data_ + (i - base_), '"', size_ - i);
            if (quote == nullptr) {
                i = size_ - 1;
                continue;
            }
            i = base_ + static_cast<size_t>(static_cast<const char*>(quote) - data_);
            const bool last = !available(i + 1);
            // A quote followed by anything but a line end belongs to the text: for "say "hi""
            // followed by a line end, the message is say "hi.
            if (last || byteAt(i + 1) == '\n') {
                statement.message.assign(data_ + (start - base_), i - start);
                // The ending line end is consumed with the quote; at end of data only the quote
                // is.
                at_ = last ? i + 1 : i + 2;
                return true;
            }
        }
        // Reached only when the data runs out, so the reported offset is the end of data.
        return fail(size_, "a double quote closing the message opened at byte " + std::to_string(start - 1));
    }

    bool quoted(Item& item) {
        const size_t opened = at_++;
        const size_t start = at_;
        // Texts may be long: the scans are the C library's.
        for (size_t i = start;; i = size_) {
            // Each pass scans the held bytes for a line end and for a quote before it. Finding
            // neither moves i to size_, so the next pass pulls in more bytes.
            if (!available(i)) {
                at_ = i;
                break;
            }
            const char* from = data_ + (i - base_);
            const void* lineEnd = std::memchr(from, '\n', size_ - i);
            const size_t limit =
                lineEnd != nullptr ? base_ + static_cast<size_t>(static_cast<const char*>(lineEnd) - data_) : size_;
            const void* close = std::memchr(from, '"', limit - i);
            if (close != nullptr || lineEnd != nullptr) {
                at_ = close != nullptr ? base_ + static_cast<size_t>(static_cast<const char*>(close) - data_) : limit;
                break;
            }
        }
        // There are no escapes: the text ends at the first quote. A line end or end of data before
        // one is an error at that position.
        if (atEnd() || peek() != '"') {
            return fail(at_, "a double quote closing the text opened at byte " + std::to_string(opened));
        }
        item.kind = Item::Kind::Text;
        item.text.assign(data_ + (start - base_), at_ - start);
        ++at_;
        return true;
    }

    void word(Item& item) {
        const size_t start = at_;
        // word is entered only on a byte that does not end a word, so the word always has at least
        // one byte.
        size_t end = at_;
        while (available(end) && !endsWord(static_cast<unsigned char>(byteAt(end)))) ++end;
        at_ = end;
        item.text.assign(data_ + (start - base_), at_ - start);
        std::string decoded;
        // Classification order is on/off switch, then number (1e3 reads as 1000), then xX hex
        // text, then bX hex blob, then bare word. hexForm records that the text came from hex.
        if (item.text == "on" || item.text == "off") {
            item.kind = Item::Kind::Switch;
            item.number = item.text == "on" ? 1 : 0;
        } else if (parseNumber(item.text, item.number)) {
            item.kind = Item::Kind::Number;
        } else if (decodeHexForm(item.text, 'x', decoded)) {
            item.kind = Item::Kind::Text;
            item.hexForm = true;
            item.text = std::move(decoded);
        } else if (decodeHexForm(item.text, 'b', decoded)) {
            item.kind = Item::Kind::Blob;
            item.text = std::move(decoded);
        } else {
            item.kind = Item::Kind::Word;
        }
    }

    bool array(Item& item) {
        const size_t opened = at_++;
        if (!enter(opened)) return false;
        item.kind = Item::Kind::Array;
        for (;;) {
            // Line ends between elements are skipped; commas are taken by statementEnds or after a
            // run.
            skipBlanks(true);
            if (atEnd()) return fail(at_, "] closing the array opened at byte " + std::to_string(opened));
            if (peek() == ']') {
                ++at_;
                --nesting_;
                return true;
            }
            Statement element;
            if (atRun()) {
                element.offset = at_;
                Item runItem;
                if (!run(runItem)) return false;
                element.items.push_back(std::move(runItem));
                skipBlanks(true);
                // A run ends its element, and one comma after it is optional.
                if (!atEnd() && peek() == ',') ++at_;
            } else {
                const size_t before = at_;
                if (!parseStatement(element, Context::Element)) return false;
                // No progress means the next byte starts no element, as with a } inside the array.
                if (at_ == before) return fail(at_, "an array element or ]");
                // Numeric elements are folded into a numbers run and not stored as statements.
                if (mergeNumbers(item, element)) continue;
            }
            item.elements.push_back(std::move(element));
        }
    }

    // Text elements of numbers only join the numbers element before them, so
    // that a long text array costs its numbers and not a statement each.
    static bool mergeNumbers(Item& array, const Statement& element) {
        if (element.hasBody || element.items.empty()) return false;
        for (const Item& item : element.items) {
            if (item.kind != Item::Kind::Number && item.kind != Item::Kind::Switch) return false;
        }
        // A new 't' run starts unless the previous element is exactly such a run. Only this code
        // makes runKind 't', so binary runs of c, f, r or i are never extended. Switches count as
        // 1 or 0, and [1 2, 3] yields one element whose run holds {1, 2, 3}.
        if (array.elements.empty() || array.elements.back().items.size() != 1 ||
            array.elements.back().items[0].runKind != 't') {
            Statement numbers;
            numbers.offset = element.offset;
            Item run;
            run.kind = Item::Kind::Run;
            run.offset = element.offset;
            run.runKind = 't';
            numbers.items.push_back(std::move(run));
            array.elements.push_back(std::move(numbers));
        }
        std::vector<double>& scalars = array.elements.back().items[0].scalars;
        for (const Item& item : element.items) scalars.push_back(item.number);
        return true;
    }

    // Layout: bytes 1, 2, 3, the kind letter, a 4-byte little-endian count, then count values of 8
    // bytes for r and 4 bytes otherwise. Kind f with count 2 therefore takes 16 bytes in all.
    bool run(Item& item) {
        item.kind = Item::Kind::Run;
        item.offset = at_;
        if (!have(4)) return fail(size_, "the kind letter of the binary run at byte " + std::to_string(at_));
        const char kind = byteAt(at_ + 3);
        if (kind != 'c' && kind != 'f' && kind != 'r' && kind != 'i') {
            return fail(at_ + 3, "a binary run kind c, f, r or i");
        }
        at_ += 4;
        if (!have(4)) return fail(at_, "the 4-byte count of the binary run at byte " + std::to_string(item.offset));
        const unsigned char* b = reinterpret_cast<const unsigned char*>(data_ + (at_ - base_));
        const int32_t count = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                                   static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
        // The count is read as signed, so a set top bit is refused.
        if (count < 0) return fail(at_, "a binary run count of 0 or more");
        at_ += 4;
        const size_t width = kind == 'r' ? 8 : 4;
        const size_t bytes = static_cast<size_t>(count) * width;
        // In file mode this pulls the whole run into the buffer before decoding. A short file
        // fails with the end-of-data offset.
        if (!have(bytes)) {
            return fail(size_, std::to_string(bytes) + " bytes of binary run data from byte " + std::to_string(at_));
        }
        item.runKind = kind;
        item.scalars.resize(static_cast<size_t>(count));
        // Runs are little-endian, as the writer stores them.
        for (size_t i = 0; i < item.scalars.size(); ++i) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(data_ + (at_ - base_) + i * width);
            uint64_t bits = 0;
            for (size_t k = 0; k < width; ++k) bits |= static_cast<uint64_t>(p[k]) << (8 * k);
            if (kind == 'r') {
                double d;
                std::memcpy(&d, &bits, sizeof d);
                item.scalars[i] = d;
            } else if (kind == 'i') {
                // i values are 32-bit signed integers; the remaining kinds, c and f, are read as
                // 32-bit floats.
                item.scalars[i] = static_cast<int32_t>(static_cast<uint32_t>(bits));
            } else {
                const uint32_t word = static_cast<uint32_t>(bits);
                float f;
                std::memcpy(&f, &word, sizeof f);
                item.scalars[i] = f;
            }
        }
        at_ += bytes;
        return true;
    }

    // Each refill reads up to 64 KiB.
    static constexpr size_t kChunk = 1 << 16;

    const char* data_ = nullptr;
    size_t size_ = 0;
    size_t base_ = 0;
    size_t at_ = 0;
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    size_t keep_ = 0;
    bool eof_ = false;
    std::vector<size_t> groups_;  // offsets of the braces of the bodies entered by next()
    // Depth of the open blocks and arrays, checked against SyntaxLimits::kMaxNesting by enter().
    int nesting_ = 0;
    ReadError& error_;
};

bool parseStatements(const char* data, size_t size, std::vector<Statement>& statements, ReadError& error) {
    statements.clear();
    // A null pointer is read as empty data, which gives no statements and success.
    if (data == nullptr) size = 0;
    SyntaxParser parser(data, size, error);
    return parser.document(statements);
}

}  // namespace renderer

namespace renderer {

StatementReader::StatementReader(std::FILE* file, EnterBody enterBody, bool tellBodyEnds)
    : parser_(std::make_unique<SyntaxParser>(file, error_)), enterBody_(std::move(enterBody)), tellBodyEnds_(tellBodyEnds) {}

StatementReader::~StatementReader() = default;

StatementReader::Result StatementReader::next(Statement& statement) {
    // An error is final: later calls return Error without reading further.
    if (failed_) return Result::Error;
    const Result result = parser_->next(statement, enterBody_, tellBodyEnds_);
    failed_ = result == Result::Error;
    if (result == Result::Statement) {
        // start_ marks the returned statement so that bytes() can show its source. largestHeld_
        // keeps the longest such span, which is the most the parser had to hold for one statement.
        start_ = statement.offset;
        largestHeld_ = std::max(largestHeld_, parser_->at() - start_);
    } else {
        // For End, BodyEnd or Error, start_ equals the parser position, so bytes() gives an empty
        // view.
        start_ = parser_->at();
    }
    return result;
}

// The view points into the parser's buffer and lasts only until the next call, whose refills may
// drop or move those bytes.
std::string_view StatementReader::bytes() const { return parser_->bytesFrom(start_); }

}  // namespace renderer
