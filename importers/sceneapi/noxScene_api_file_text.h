#pragma once
// Numbers of the scene-file writer's arrays as text, gathered in a bounded
// local buffer so that an array leaves in a few large writes instead of one
// formatted print per element. std::to_chars gives byte for byte what the C
// library prints for "%g", "%16.16f" and "%d" in the "C" locale, without
// parsing a format string for every number.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

class noxScene_text_run {
public:
    static constexpr size_t capacity = 8192;
    // Room for the longest element with its separator, line break and
    // indentation: a double in "%16.16f" takes at most 309 digits, a sign, a
    // point and 16 decimals; a matrix 16 "%g" of at most 13 characters.
    static constexpr size_t element_room = 512;

    noxScene_text_run() = default;
    noxScene_text_run(const noxScene_text_run&) = delete;
    noxScene_text_run& operator=(const noxScene_text_run&) = delete;

    // True when the next element might not fit.
    bool full() const { return size_ + element_room > capacity; }
    bool empty() const { return size_ == 0; }
    // The text gathered so far, followed by a NUL.
    const char* text() {
        text_[size_] = '\0';
        return text_;
    }
    void clear() { size_ = 0; }

    // "%g"
    void general(double value) { advance(std::to_chars(end(), limit(), value, std::chars_format::general, 6).ptr); }

    // "%16.16f": the 16 decimals, and blanks before a text shorter than 16
    // characters (only "inf" and "nan" are).
    void fixed16(double value) {
        char* start = end();
        char* stop = std::to_chars(start, limit(), value, std::chars_format::fixed, 16).ptr;
        const size_t length = static_cast<size_t>(stop - start);
        if (length < 16) {
            std::memmove(start + (16 - length), start, length);
            std::memset(start, ' ', 16 - length);
            stop = start + 16;
        }
        advance(stop);
    }

    // "%d"
    void integer(int32_t value) { advance(std::to_chars(end(), limit(), value).ptr); }

    void put(char c) { text_[size_++] = c; }
    void put(const char* text, size_t length) {
        std::memcpy(end(), text, length);
        size_ += length;
    }
    void blanks(size_t count) {
        std::memset(end(), ' ', count);
        size_ += count;
    }

private:
    char* end() { return text_ + size_; }
    char* limit() { return text_ + capacity; }
    void advance(char* stop) { size_ = static_cast<size_t>(stop - text_); }

    char text_[capacity + 1];
    size_t size_ = 0;
};
