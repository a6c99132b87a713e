/*
 * Splits a renderer scene file into statements, one per call of next, checking the syntax as it
 * reads without building a tree. Bytes arrive through a sliding window of buffer_ that peek
 * refills and take consumes. at_ counts the bytes taken so far, and every error offset and "opened
 * at byte" uses it. While next reads a statement, take copies each consumed byte into it through
 * held_. A top-level group head is not returned: the group's statements come back one by one,
 * while other blocks and arrays stay whole in their statement. The first failure records an offset
 * and the expected text, and every later call of next returns Error.
 */
#include "platform/host/scene_statements.h"

#include <algorithm>
#include <cstdint>

namespace host {

namespace {

// Window size in bytes; a peek can look at most this many bytes past begin_.
constexpr std::size_t kBufferSize = 1 << 16;

bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\r'; }

// As the renderer's reader ends a bare word.
bool endsWord(int c) {
    // Bytes up to and including the space, the punctuation that starts or ends a structure, the
    // quote, '!' and DEL all end a bare word, and so does end of input (-1).
    return c < 0 || c <= 0x20 || c == ',' || c == '{' || c == '}' || c == '[' || c == ']' || c == '"' || c == '!' ||
           c == 0x7f;
}

}  // namespace

SceneStatements::SceneStatements(std::FILE* file) : file_(file), buffer_(kBufferSize) {}

int SceneStatements::peek(std::size_t ahead) {
    // The loop runs until the window holds more than `ahead` bytes or the file gives nothing.
    // Before each read it shifts the unread bytes to the front, so the read can fill the rest of
    // the buffer.
    while (end_ - begin_ <= ahead && !eof_) {
        if (begin_ > 0) {
            std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(begin_),
                      buffer_.begin() + static_cast<std::ptrdiff_t>(end_), buffer_.begin());
            end_ -= begin_;
            begin_ = 0;
        }
        const std::size_t got = file_ != nullptr ? std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_) : 0;
        if (got == 0) eof_ = true;
        end_ += got;
    }
    // -1 means end of input; bytes come back as 0 to 255, so a byte of 0xFF is never taken for the
    // end.
    return end_ - begin_ > ahead ? static_cast<unsigned char>(buffer_[begin_ + ahead]) : -1;
}

void SceneStatements::take(std::size_t count) {
    count = std::min(count, end_ - begin_);
    // Consumed bytes, blanks and a taken line end or comma included, go into the statement that
    // next is filling.
    if (held_ != nullptr) held_->append(buffer_.data() + begin_, count);
    begin_ += count;
    at_ += count;
}

// A binary run starts with the three bytes 1, 2, 3; the kind letter and the count follow.
bool SceneStatements::atRun() { return peek(0) == 1 && peek(1) == 2 && peek(2) == 3; }

void SceneStatements::skipBlanks(bool lineEnds) {
    for (int c = peek(); isBlank(c) || (lineEnds && c == '\n'); c = peek()) take();
}

// Keeps only the first failure: next checks failed_ first, so a later call cannot overwrite it.
bool SceneStatements::fail(std::size_t offset, const std::string& expected) {
    error_.offset = offset;
    error_.expected = expected;
    failed_ = true;
    return false;
}

// Each { or [ counts one level and its closing byte uncounts it. The count goes up before the
// check, so the first level over kMaxNesting fails.
bool SceneStatements::enter(std::size_t offset) {
    if (++nesting_ > renderer::SyntaxLimits::kMaxNesting) {
        return fail(offset, "at most " + std::to_string(renderer::SyntaxLimits::kMaxNesting) +
                                " nested blocks and arrays");
    }
    return true;
}

SceneStatements::Result SceneStatements::next(std::string& statement, std::size_t& offset) {
    if (failed_) return Result::Error;
    for (;;) {
        skipBlanks(true);
        if (atEnd()) {
            // End of input is a clean end only when every group that next opened has been closed.
            if (groups_.empty()) return Result::End;
            fail(at_, "} closing the block opened at byte " + std::to_string(groups_.back()));
            return Result::Error;
        }
        const int c = peek();
        if (c == '}') {
            if (groups_.empty()) {
                fail(at_, "a statement (this } closes no block)");
                return Result::Error;
            }
            const std::size_t opened = groups_.back();
            groups_.pop_back();
            take();
            --nesting_;
            // The } of a group must itself end a statement, so "} x" fails while "}\n", "}," and
            // "}}" pass.
            if (!statementEnds(Context::Body)) {
                fail(at_, "a line end or a comma after the } of the block opened at byte " + std::to_string(opened));
                return Result::Error;
            }
            continue;
        }
        // A // comment is skipped to its line end only where a statement may start; later in a
        // statement, '/' is read as part of a word.
        if (c == '/' && peek(1) == '/') {
            while (!atEnd() && peek() != '\n') take();
            continue;
        }
        if (c == ',') {
            fail(at_, "a statement before this comma");
            return Result::Error;
        }
        statement.clear();
        offset = at_;
        // From here until held_ is cleared, every taken byte lands in `statement`.
        held_ = &statement;
        const Ended ended = this->statement(Context::Body, true);
        held_ = nullptr;
        largestHeld_ = std::max(largestHeld_, statement.size());
        if (ended == Ended::Error) return Result::Error;
        // The rest is GroupOpened: the group's head text is dropped and the loop reads the first
        // statement inside it.
        if (ended == Ended::Statement) return Result::Statement;
        // A group's head: its statements follow one by one.
        statement.clear();
    }
}

// Past the blanks (and, in an array, the line ends): true when the
// statement ends here; a line end or comma that ends it is taken.
bool SceneStatements::statementEnds(Context context) {
    const bool element = context == Context::Element;
    // In a Body, blanks stop at a line end, which then ends the statement. In an Element, line
    // ends are skipped, so "1\n2" inside [ ] is one element that ends only at a comma, ], }, a run
    // or end of input.
    skipBlanks(element);
    const int c = peek();
    if (c < 0) return true;
    if (c == '\n' || c == ',') {
        take();
        return true;
    }
    // A } or ] is left for the caller to take.
    return c == '}' || (element && (c == ']' || atRun()));
}

SceneStatements::Ended SceneStatements::statement(Context context, bool outer) {
    const bool element = context == Context::Element;
    std::size_t items = 0;
    // A group head: the bare word "group", or "#define" then "group".
    bool defining = false;
    bool groupHead = false;
    for (;;) {
        if (statementEnds(context)) return Ended::Statement;
        const int c = peek();
        if (c == ']') {
            fail(at_, "a statement (this ] closes no array)");
            return Ended::Error;
        }
        if (c == '{') {
            // Only a next-level statement opens a group. There "group {" or "#define group {"
            // return GroupOpened with the { taken; any other { becomes a block read whole.
            if (outer && groupHead) {
                const std::size_t opened = at_;
                take();
                if (!enter(opened)) return Ended::Error;
                groups_.push_back(opened);
                return Ended::GroupOpened;
            }
            return block(context) ? Ended::Statement : Ended::Error;
        }
        bool bareGroup = false;
        if (c == '"') {
            if (!quoted()) return Ended::Error;
        } else if (c == '[') {
            if (!array()) return Ended::Error;
        } else if (c == '!') {
            take();
        } else if (c < 0x20 || c == 0x7f) {
            fail(at_, atRun() ? "a binary run only inside [ ]" : "text, not a control byte");
            return Ended::Error;
        } else {
            const std::string text = word();
            // "#print" and "#error" are special only as the first item of a body statement; their
            // text then ends the statement.
            if (items == 0 && !element && (text == "#print" || text == "#error")) {
                return message() ? Ended::Statement : Ended::Error;
            }
            if (items == 0) defining = text == "#define";
            bareGroup = text == "group";
        }
        // The first item decides groupHead, and after "#define" the second item does. Later items
        // leave it as it was, so "group name {" still opens a group.
        if (items == 0 || (items == 1 && defining)) groupHead = bareGroup;
        ++items;
    }
}

// The body, then what may end the statement after its closing brace.
bool SceneStatements::block(Context context) {
    const std::size_t opened = at_;
    take();
    if (!enter(opened)) return false;
    if (!body(opened)) return false;
    --nesting_;
    if (statementEnds(context)) return true;
    return fail(at_, "a line end or a comma after the } of the block opened at byte " + std::to_string(opened));
}

// Reads statements up to the matching }, which it takes; end of input first is an error that names
// where the block opened.
bool SceneStatements::body(std::size_t opened) {
    for (;;) {
        skipBlanks(true);
        const int c = peek();
        if (c < 0) return fail(at_, "} closing the block opened at byte " + std::to_string(opened));
        if (c == '}') {
            take();
            return true;
        }
        if (c == '/' && peek(1) == '/') {
            while (!atEnd() && peek() != '\n') take();
            continue;
        }
        if (c == ',') return fail(at_, "a statement before this comma");
        if (statement(Context::Body, false) == Ended::Error) return false;
    }
}

// "#print" and "#error" text: it ends at the first double quote that ends a line.
bool SceneStatements::message() {
    skipBlanks(false);
    if (peek() != '"') return fail(at_, "a double quote opening the message text");
    const std::size_t opened = at_;
    take();
    for (int c = peek(); c >= 0; c = peek()) {
        take();
        // A double quote ends the text only when a line end or end of input follows it. For
        // example, in "#print "a "b"" the quote after a stays in the text; the text may also run
        // over several lines.
        if (c != '"') continue;
        const int after = peek();
        if (after < 0) return true;
        if (after == '\n') {
            take();
            return true;
        }
    }
    return fail(at_, "a double quote closing the message opened at byte " + std::to_string(opened));
}

bool SceneStatements::quoted() {
    const std::size_t opened = at_;
    take();
    // Plain quoted text must close on its own line; a line end or end of input first is an error.
    for (int c = peek(); c >= 0 && c != '\n'; c = peek()) {
        take();
        if (c == '"') return true;
    }
    return fail(at_, "a double quote closing the text opened at byte " + std::to_string(opened));
}

std::string SceneStatements::word() {
    std::string text;
    for (int c = peek(); !endsWord(c); c = peek()) {
        // Only short words decide anything here.
        if (text.size() < 8) text += static_cast<char>(c);
        take();
    }
    return text;
}

bool SceneStatements::array() {
    const std::size_t opened = at_;
    take();
    if (!enter(opened)) return false;
    for (;;) {
        skipBlanks(true);
        const int c = peek();
        if (c < 0) return fail(at_, "] closing the array opened at byte " + std::to_string(opened));
        if (c == ']') {
            take();
            --nesting_;
            return true;
        }
        // Runs sit between elements; a single comma after a run is taken, so runs may be listed
        // with or without commas.
        if (atRun()) {
            if (!run()) return false;
            skipBlanks(true);
            if (peek() == ',') take();
            continue;
        }
        const std::size_t before = at_;
        if (statement(Context::Element, false) == Ended::Error) return false;
        // A statement that took nothing, such as one at a stray }, would loop forever, so it fails
        // here.
        if (at_ == before) return fail(at_, "an array element or ]");
    }
}

bool SceneStatements::run() {
    const std::size_t start = at_;
    // With no kind letter before end of input, the rest of the input is taken first, so the error
    // offset is the end.
    if (peek(3) < 0) {
        while (!atEnd()) take();
        return fail(at_, "the kind letter of the binary run at byte " + std::to_string(start));
    }
    const int kind = peek(3);
    if (kind != 'c' && kind != 'f' && kind != 'r' && kind != 'i') return fail(at_ + 3, "a binary run kind c, f, r or i");
    take(4);
    if (peek(3) < 0) return fail(at_, "the 4-byte count of the binary run at byte " + std::to_string(start));
    // The count is four bytes, least significant first; read as a signed value, so a top byte of
    // 0x80 or more fails.
    const uint32_t word = static_cast<uint32_t>(peek(0)) | static_cast<uint32_t>(peek(1)) << 8 |
                          static_cast<uint32_t>(peek(2)) << 16 | static_cast<uint32_t>(peek(3)) << 24;
    const int32_t count = static_cast<int32_t>(word);
    if (count < 0) return fail(at_, "a binary run count of 0 or more");
    take(4);
    // Kind r has 8-byte items and c, f and i have 4; for example r with a count of 3 skips 24
    // bytes.
    return skipRunBytes(static_cast<std::size_t>(count) * (kind == 'r' ? 8 : 4));
}

bool SceneStatements::skipRunBytes(std::size_t bytes) {
    const std::size_t from = at_;
    std::size_t left = bytes;
    while (left > 0) {
        if (peek() < 0) {
            return fail(at_, std::to_string(bytes) + " bytes of binary run data from byte " + std::to_string(from));
        }
        // The data is taken a window at a time, never held in full; each peek refills the window
        // until the whole length is skipped.
        const std::size_t step = std::min(left, end_ - begin_);
        take(step);
        left -= step;
    }
    return true;
}

}  // namespace host
