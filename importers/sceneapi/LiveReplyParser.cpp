#include "LiveReplyParser.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace nox {
namespace {

// Follows TinyXML's own tokenizer closely enough to bound how deep its
// recursive parser will go: at every point the scanner's count of open
// elements is at least TinyXML's. Where TinyXML would stop with an error the
// scanner stops too, but counts every possible element start that is left as
// one more level, so a wrong guess about the stop can only overstate.
class ReplyScanner {
public:
    ReplyScanner(const char* text, std::size_t length)
        : text_(reinterpret_cast<const unsigned char*>(text)), length_(length) {}

    LiveReplyScan run() {
        result_.markup_swallowed = may_be_utf8() && has_swallowing_sequence();
        if (starts_with(0, "\xEF\xBB\xBF", false)) pos_ = 3;
        while (!stopped_ && !over_limit()) {
            pos_ = skip_space(pos_);
            if (at(pos_) == 0) break;  // end of the text: complete
            if (at(pos_) != '<') {
                if (depth_ == 0) {
                    stop();  // text outside the root ends TinyXML's document
                    break;
                }
                read_text();
            } else if (depth_ > 0 && at(pos_ + 1) == '/') {
                read_end_tag();
            } else {
                read_node();
            }
        }
        result_.nesting_bound = deepest_;
        result_.read_to_end = !stopped_ && !over_limit();
        return result_;
    }

private:
    unsigned char at(std::size_t i) const { return i < length_ ? text_[i] : 0; }

    bool over_limit() const {
        return deepest_ > live_reply_max_nesting ||
               result_.most_attributes > live_reply_max_attributes;
    }

    static bool is_space(unsigned char c) {
        return c != 0 && (std::isspace(c) || c == '\n' || c == '\r');
    }
    // TinyXML takes every byte from 127 up as a letter.
    static bool is_name_start(unsigned char c) {
        return c >= 127 || std::isalpha(c) || c == '_';
    }
    static bool is_name_char(unsigned char c) {
        return c >= 127 || std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ':';
    }
    static bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
    static bool is_hex_digit(unsigned char c) {
        return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    bool starts_with(std::size_t i, const char* literal, bool ignore_case) const {
        for (; *literal; ++literal, ++i) {
            unsigned char c = at(i);
            unsigned char want = static_cast<unsigned char>(*literal);
            if (ignore_case) {
                c = static_cast<unsigned char>(std::tolower(c));
                want = static_cast<unsigned char>(std::tolower(want));
            }
            if (c == 0 || c != want) return false;
        }
        return true;
    }

    std::size_t find(std::size_t from, const char* literal) const {
        const std::size_t size = std::strlen(literal);
        for (std::size_t i = from; i + size <= length_; ++i) {
            if (std::memcmp(text_ + i, literal, size) == 0) return i;
        }
        return length_;
    }

    // Skips white space and, as TinyXML does for UTF-8, byte-order marks and
    // the two non-characters U+FFFE and U+FFFF.
    std::size_t skip_space(std::size_t i) const {
        for (;;) {
            if (at(i) == 0xEF && ((at(i + 1) == 0xBB && at(i + 2) == 0xBF) ||
                                  (at(i + 1) == 0xBF && (at(i + 2) == 0xBE || at(i + 2) == 0xBF)))) {
                i += 3;
            } else if (is_space(at(i))) {
                ++i;
            } else {
                return i;
            }
        }
    }

    // Past the name at i, or npos when no name starts there.
    std::size_t read_name(std::size_t i) const {
        if (!is_name_start(at(i))) return npos;
        while (at(i) != 0 && is_name_char(at(i))) ++i;
        return i;
    }

    // TinyXML gives up here. Whatever follows might still be parsed if this
    // guess is wrong, so every element start left counts as one level more.
    void stop() {
        int starts = 0;
        for (std::size_t i = pos_; i < length_ && starts <= live_reply_max_nesting; ++i) {
            if (text_[i] == '<' && is_name_start(at(i + 1))) ++starts;
        }
        deepest_ = std::max(deepest_, depth_ + starts);
        stopped_ = true;
    }

    void skip_past(const char* terminator, std::size_t from) {
        const std::size_t found = find(from, terminator);
        if (found >= length_) {
            pos_ = length_;
            stop();
            return;
        }
        pos_ = found + std::strlen(terminator);
    }

    // Past the character of text or attribute value at i, or npos where
    // TinyXML fails on it. TinyXML ends a numeric reference at the next ';'
    // and reads its digits backwards only down to the nearest '#' or 'x', so
    // a reference can jump over markup.
    std::size_t after_character(std::size_t i) const {
        if (at(i) != '&' || at(i + 1) != '#' || at(i + 2) == 0) return i + 1;
        const bool hex = at(i + 2) == 'x';
        if (hex && at(i + 3) == 0) return npos;
        const std::size_t semicolon = find(i + (hex ? 3 : 2), ";");
        if (semicolon >= length_) return npos;
        for (std::size_t q = semicolon - 1; at(q) != (hex ? 'x' : '#'); --q) {
            if (!(hex ? is_hex_digit(at(q)) : is_digit(at(q)))) return npos;
        }
        return semicolon + 1;
    }

    void read_text() {
        while (at(pos_) != 0 && at(pos_) != '<') {
            const std::size_t next = after_character(pos_);
            if (next == npos) {
                stop();
                return;
            }
            pos_ = next;
        }
        if (at(pos_) == 0) stop();
    }

    void read_end_tag() {
        --depth_;
        skip_past(">", pos_ + 2);
    }

    void read_node() {
        if (starts_with(pos_, "<?xml", true)) {
            read_declaration();
        } else if (starts_with(pos_, "<!--", false)) {
            skip_past("-->", pos_ + 4);
        } else if (starts_with(pos_, "<![CDATA[", false)) {
            skip_past("]]>", pos_ + 9);
        } else if (at(pos_ + 1) != '!' && is_name_start(at(pos_ + 1))) {
            read_start_tag();
        } else {
            skip_past(">", pos_ + 1);  // anything else TinyXML keeps unread up to '>'
        }
    }

    // One name = value pair; npos where TinyXML fails on it.
    std::size_t read_attribute(std::size_t i) const {
        i = read_name(skip_space(i));
        if (i == npos || at(i) == 0) return npos;
        i = skip_space(i);
        if (at(i) != '=') return npos;
        i = skip_space(i + 1);
        const unsigned char quote = at(i);
        if (quote == 0) return npos;
        if (quote == '"' || quote == '\'') {
            ++i;
            while (at(i) != quote) {
                if (at(i) == 0) return npos;
                i = after_character(i);
                if (i == npos) return npos;
            }
            return at(i + 1) == 0 ? npos : i + 1;
        }
        for (; at(i) != 0 && !is_space(at(i)) && at(i) != '/' && at(i) != '>'; ++i) {
            if (at(i) == '"' || at(i) == '\'') return npos;
        }
        return i;
    }

    // Only the three known pseudo-attributes have quoted values; the rest of
    // a declaration ends at the first '>'.
    void read_declaration() {
        std::size_t i = pos_ + 5;
        for (;;) {
            if (at(i) == 0) {
                pos_ = i;
                stop();
                return;
            }
            if (at(i) == '>') {
                pos_ = i + 1;
                return;
            }
            i = skip_space(i);
            if (starts_with(i, "version", true) || starts_with(i, "encoding", true) ||
                starts_with(i, "standalone", true)) {
                i = read_attribute(i);
                if (i == npos) {
                    stop();
                    return;
                }
            } else {
                while (at(i) != 0 && at(i) != '>' && !is_space(at(i))) ++i;
            }
        }
    }

    void read_start_tag() {
        std::size_t i = read_name(skip_space(pos_ + 1));
        if (i == npos || at(i) == 0) {
            stop();
            return;
        }
        deepest_ = std::max(deepest_, depth_ + 1);
        int attributes = 0;
        for (;;) {
            i = skip_space(i);
            const unsigned char c = at(i);
            if (c == '/') {
                if (at(i + 1) != '>') break;
                pos_ = i + 2;
                return;
            }
            if (c == '>') {
                ++depth_;
                pos_ = i + 1;
                return;
            }
            if (c == 0) break;
            result_.most_attributes = std::max(result_.most_attributes, ++attributes);
            if (over_limit()) return;
            i = read_attribute(i);
            if (i == npos) break;
        }
        pos_ = i == npos ? pos_ : i;
        stop();
    }

    // TinyXML reads UTF-8 after a byte-order mark, and after a declaration
    // that names UTF-8 or no encoding; any declaration is taken as a hint.
    bool may_be_utf8() const {
        if (starts_with(0, "\xEF\xBB\xBF", false)) return true;
        for (std::size_t i = 0; i < length_; ++i) {
            if (text_[i] == '<' && starts_with(i, "<?xml", true)) return true;
        }
        return false;
    }

    // In UTF-8, TinyXML takes a lead byte and the bytes its length claims,
    // whatever they are; taking markup, a reference or the terminator that
    // way would desynchronise it from this scanner.
    bool has_swallowing_sequence() const {
        for (std::size_t i = 0; i < length_; ++i) {
            const int claimed = TiXmlBase::utf8ByteTable[text_[i]];
            for (int k = 1; k < claimed; ++k) {
                const unsigned char c = at(i + k);
                if (c == 0 || c == '<' || c == '>' || c == '"' || c == '\'' || c == '-' || c == '&') {
                    return true;
                }
            }
        }
        return false;
    }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    const unsigned char* text_;
    std::size_t length_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    int deepest_ = 0;
    bool stopped_ = false;
    LiveReplyScan result_;
};

}  // namespace

LiveReplyScan scan_live_reply(const char* text, std::size_t length) {
    return ReplyScanner(text, length).run();
}

bool within_live_reply_limits(const LiveReplyScan& scan) {
    return !scan.markup_swallowed && scan.nesting_bound <= live_reply_max_nesting &&
           scan.most_attributes <= live_reply_max_attributes;
}

bool parse_live_reply(const char* text, TiXmlDocument& document) {
    document.Clear();
    if (!text) return false;
    const std::size_t length = strnlen(text, live_reply_max_bytes + 1);
    if (length > live_reply_max_bytes) return false;
    if (!within_live_reply_limits(scan_live_reply(text, length))) return false;
    // TinyXML may step up to three bytes past a malformed UTF-8 sequence at
    // the end; the padding keeps it on terminators.
    std::string padded(text, length);
    padded.append(8, '\0');
    document.Parse(padded.c_str());
    return !document.Error() && document.RootElement() != nullptr;
}

}  // namespace nox
