/*
 * Reports top-level group heads in a scene stream, piece by piece, without building a tree. feed
 * runs a four-state machine. The object keeps its brace depth, partial head line and run progress
 * between calls, so a head, quote or binary run split across pieces still resolves. Text bytes go
 * to textByte, which finds run markers, tracks braces and line ends, and passes head bytes to
 * keepHeadByte. When a top-level brace opens, parseGroupHead decides whether the collected line
 * names a group.
 */
#include "platform/renderer/scene_outline.h"

#include <algorithm>

namespace renderer {
namespace {

// A binary run opens with the kind word: bytes 1, 2, 3 and the kind letter.
bool isRunKind(unsigned char kind) { return kind == 'c' || kind == 'f' || kind == 'i' || kind == 'r'; }

// For example, kind 'f' with count 3 spans 12 bytes and kind 'r' with count 3 spans 24. The
// uint64_t product cannot overflow for any 32-bit count.
uint64_t runBytes(char kind, uint32_t countWord) {
    // The count word counts 32-bit words, doubles for 'r'.
    return static_cast<uint64_t>(countWord) * (kind == 'r' ? 8u : 4u);
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Accepts optional leading blanks, the keyword, at least one blank, one name and trailing blanks
// only. Anything else after the name, such as a second word, gives false and leaves `name`
// untouched.
bool parseGroupHead(const std::string& line, std::string& name) {
    size_t at = 0;
    while (at < line.size() && isBlank(line[at])) ++at;
    static const std::string keyword = "group";
    if (line.compare(at, keyword.size(), keyword) != 0) return false;
    at += keyword.size();
    if (at >= line.size() || !isBlank(line[at])) return false;
    while (at < line.size() && isBlank(line[at])) ++at;
    std::string parsed;
    if (at < line.size() && line[at] == '"') {
        const size_t close = line.find('"', at + 1);
        if (close == std::string::npos) return false;
        parsed = line.substr(at + 1, close - at - 1);
        at = close + 1;
    } else if (line.compare(at, 2, "xX") == 0) {
        at += 2;
        // Digits are taken in pairs, one byte per pair. An odd trailing digit stays unread, so the
        // end check below rejects the line.
        while (at + 1 < line.size() && hexValue(line[at]) >= 0 && hexValue(line[at + 1]) >= 0) {
            parsed += static_cast<char>(hexValue(line[at]) * 16 + hexValue(line[at + 1]));
            at += 2;
        }
    } else {
        return false;
    }
    while (at < line.size() && isBlank(line[at])) ++at;
    if (at != line.size()) return false;
    name = parsed;
    return true;
}

void SceneOutline::feed(const char* data, size_t size, std::vector<std::string>& opened) {
    for (size_t i = 0; i < size; ++i) {
        const unsigned char byte = static_cast<unsigned char>(data[i]);
        switch (state_) {
        case State::Text:
            textByte(byte, opened);
            break;
        case State::Quoted:
            keepHeadByte(byte);
            if (byte == '"') {
                state_ = State::Text;
            } else if (byte == '\n') {
                state_ = State::Text;
                head_.clear();
                headOverflow_ = false;
            }
            break;
        case State::RunCount:
            // The count arrives little-endian and may be split across feed calls. runCountBytes_
            // places each byte, so bytes 02 01 00 00 give 258.
            runCount_ |= static_cast<uint32_t>(byte) << (8 * runCountBytes_);
            if (++runCountBytes_ == 4) {
                runRemaining_ = runBytes(runKind_, runCount_);
                state_ = runRemaining_ > 0 ? State::RunSkip : State::Text;
            }
            break;
        case State::RunSkip: {
            const uint64_t skip = std::min<uint64_t>(runRemaining_, size - i);
            runRemaining_ -= skip;
            // skip is at least 1 here, because runRemaining_ is nonzero and i < size. The loop's
            // ++i then lands on the first byte after the skipped ones.
            i += skip - 1;
            if (runRemaining_ == 0) state_ = State::Text;
            break;
        }
        }
    }
}

void SceneOutline::textByte(unsigned char byte, std::vector<std::string>& opened) {
    window_ = (window_ << 8) | byte;
    // window_ holds the last four text bytes, so this matches 01 02 03 followed by a kind letter.
    // Resetting it keeps those bytes from joining a later match.
    if ((window_ >> 8) == 0x010203u && isRunKind(byte)) {
        state_ = State::RunCount;
        runKind_ = static_cast<char>(byte);
        runCount_ = 0;
        runCountBytes_ = 0;
        window_ = 0;
        return;
    }
    switch (byte) {
    case '"':
        keepHeadByte(byte);
        state_ = State::Quoted;
        break;
    case '{': {
        std::string name;
        // Only a brace at depth zero ends a head, and an overlong line is never parsed. Quoted
        // braces never reach here, because bytes in the Quoted state bypass textByte.
        if (depth_ == 0 && !headOverflow_ && parseGroupHead(head_, name)) opened.push_back(name);
        ++depth_;
        head_.clear();
        headOverflow_ = false;
        break;
    }
    case '}':
        if (depth_ > 0) --depth_;
        head_.clear();
        headOverflow_ = false;
        break;
    case '\n':
        head_.clear();
        headOverflow_ = false;
        break;
    default:
        keepHeadByte(byte);
        break;
    }
}

void SceneOutline::keepHeadByte(unsigned char byte) {
    if (depth_ != 0) return;
    // Bytes past kMaxHeadLine are dropped and the line is marked, so its brace opens no group and
    // head_ stays bounded.
    if (head_.size() >= kMaxHeadLine) {
        headOverflow_ = true;
        return;
    }
    head_ += static_cast<char>(byte);
}

}  // namespace renderer
