#pragma once
// Shared by the fuzz targets: a reader that takes values off the front of a
// fuzz input (an exhausted input yields zeros and empty texts), and the
// check that stops the process when a property fails.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fuzz {

// Aborts, so that libFuzzer keeps the input and the replay test fails.
inline void require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property failed: %s\n", property);
    std::abort();
}

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }
    size_t remaining() const { return size_ - at_; }

    uint8_t byte() { return empty() ? 0 : data_[at_++]; }

    // A value as it lies in memory; bytes past the end of the input are zero.
    template <typename T>
    T value() {
        T result{};
        const size_t taken = take(sizeof result);
        if (taken > 0) std::memcpy(&result, data_ + at_ - taken, taken);
        return result;
    }

    // A text of up to `most` bytes whose length comes first; may hold any byte but NUL.
    std::string text(size_t most) {
        const size_t length = byte() % (most + 1);
        const size_t taken = take(length);
        std::string result(reinterpret_cast<const char*>(data_ + at_ - taken), taken);
        for (char& c : result) {
            if (c == '\0') c = ' ';
        }
        return result;
    }

    std::vector<uint8_t> bytes(size_t count) {
        const size_t taken = take(count);
        return std::vector<uint8_t>(data_ + at_ - taken, data_ + at_);
    }

    // The rest of the input up to the next NUL (which is consumed), or to its end.
    std::string part() {
        const size_t start = at_;
        while (at_ < size_ && data_[at_] != 0) ++at_;
        std::string result(reinterpret_cast<const char*>(data_ + start), at_ - start);
        if (at_ < size_) ++at_;
        return result;
    }

private:
    size_t take(size_t count) {
        const size_t taken = count < remaining() ? count : remaining();
        at_ += taken;
        return taken;
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace fuzz
