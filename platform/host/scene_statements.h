#pragma once
// A scene file read as a stream of statements, for readers whose memory
// must stay bounded by the largest statement rather than by the file: the
// statements of the document and of every group body are handed out one at
// a time, whole, while a group itself is only followed (its head and its
// closing brace), never held. The syntax is the renderer's
// (renderer::parseStatements), checked as the bytes pass, with the same
// messages at the same byte offsets.

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/renderer/scene_syntax.h"

namespace host {

class SceneStatements {
public:
    // Reads from `file` (opened for reading in binary mode; not closed here).
    explicit SceneStatements(std::FILE* file);

    enum class Result { Statement, End, Error };
    // The next statement that is not a group, as its bytes with the byte
    // offset of its first one; End after the last, Error with error().
    Result next(std::string& statement, std::size_t& offset);

    const renderer::ReadError& error() const { return error_; }
    // The most bytes held at once for one statement.
    std::size_t largestHeld() const { return largestHeld_; }

private:
    enum class Context { Body, Element };
    enum class Ended { Statement, GroupOpened, Error };

    int peek(std::size_t ahead = 0);
    void take(std::size_t count = 1);
    bool atEnd() { return peek() < 0; }
    bool atRun();
    void skipBlanks(bool lineEnds);
    bool fail(std::size_t offset, const std::string& expected);
    bool enter(std::size_t offset);
    bool statementEnds(Context context);
    Ended statement(Context context, bool outer);
    bool block(Context context);
    bool body(std::size_t opened);
    bool message();
    bool quoted();
    std::string word();
    bool array();
    bool run();
    bool skipRunBytes(std::size_t bytes);

    std::FILE* file_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0, end_ = 0;  // unread bytes of the buffer
    bool eof_ = false;
    std::size_t at_ = 0;               // offset of the next unread byte
    std::string* held_ = nullptr;      // where taken bytes go, while a statement is held
    int nesting_ = 0;
    std::vector<std::size_t> groups_;  // offsets of the braces of the open groups
    renderer::ReadError error_;
    bool failed_ = false;
    std::size_t largestHeld_ = 0;
};

}  // namespace host
