#pragma once
// Numbers of the scene-file writer's arrays as text, gathered in a bounded
// local buffer so that an array leaves in a few large writes instead of one
// formatted print per element. std::to_chars gives byte for byte what the C
// library prints for "%g", "%16.16f" and "%d" in the "C" locale, without
// parsing a format string for every number.

#include <cfloat>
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
    void general(double value) {
        if (!general_of_float(value)) {
            advance(std::to_chars(end(), limit(), value, std::chars_format::general, 6).ptr);
        }
    }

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
    // "%g" of a value a normal float holds exactly (the arrays' floats and
    // the narrowed matrices), from its shortest digits, which are much faster
    // to find than a correctly rounded six. The float lies within half its
    // spacing of them, and normal floats are spaced at least 16 times closer
    // than six-digit decimals, so the shortest digits round to six as the
    // float itself does, unless their rest lies near a half: then, and for
    // any other value, this writes nothing and answers false.
    bool general_of_float(double value) {
        const double magnitude = value < 0 ? -value : value;
        if (!(magnitude >= static_cast<double>(FLT_MIN) && magnitude <= static_cast<double>(FLT_MAX))) return false;
        const float narrow = static_cast<float>(value);
        if (static_cast<double>(narrow) != value) return false;
        // [-]d[.dddddddd]e(+|-)dd: at most nine digits for a float.
        char shortest[24];
        const char* const stop = std::to_chars(shortest, shortest + sizeof shortest, narrow,
                                               std::chars_format::scientific).ptr;
        const char* p = shortest;
        const bool negative = *p == '-';
        if (negative) ++p;
        char digits[12];
        int count = 0;
        for (; *p != 'e'; ++p) {
            if (*p != '.') digits[count++] = *p;
        }
        ++p;
        const bool negative_exponent = *p++ == '-';
        int exponent = 0;
        for (; p < stop; ++p) exponent = exponent * 10 + (*p - '0');
        if (negative_exponent) exponent = -exponent;

        if (count > 6) {
            // The rest after six digits, in thousandths of the sixth digit's unit.
            int rest = 0;
            for (int k = 6; k < 9; ++k) rest = rest * 10 + (k < count ? digits[k] - '0' : 0);
            if (rest >= 400 && rest <= 600) return false;
            count = 6;
            if (rest > 600) {
                int k = 5;
                while (k >= 0 && digits[k] == '9') digits[k--] = '0';
                if (k >= 0) {
                    ++digits[k];
                } else {
                    digits[0] = '1';
                    ++exponent;
                }
            }
            while (count > 1 && digits[count - 1] == '0') --count;
        }

        if (negative) put('-');
        if (exponent >= -4 && exponent < 6) {
            if (exponent < 0) {
                put("0.", 2);
                put_zeros(-exponent - 1);
                put(digits, static_cast<size_t>(count));
            } else if (count <= exponent + 1) {
                put(digits, static_cast<size_t>(count));
                put_zeros(exponent + 1 - count);
            } else {
                put(digits, static_cast<size_t>(exponent + 1));
                put('.');
                put(digits + exponent + 1, static_cast<size_t>(count - exponent - 1));
            }
        } else {
            put(digits[0]);
            if (count > 1) {
                put('.');
                put(digits + 1, static_cast<size_t>(count - 1));
            }
            put(exponent < 0 ? "e-" : "e+", 2);
            const int shown = exponent < 0 ? -exponent : exponent;
            if (shown < 10) put('0');
            advance(std::to_chars(end(), limit(), shown).ptr);
        }
        return true;
    }

    void put_zeros(int count) {
        std::memset(end(), '0', static_cast<size_t>(count));
        size_ += static_cast<size_t>(count);
    }

    char* end() { return text_ + size_; }
    char* limit() { return text_ + capacity; }
    void advance(char* stop) { size_ = static_cast<size_t>(stop - text_); }

    char text_[capacity + 1];
    size_t size_ = 0;
};
