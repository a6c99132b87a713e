#pragma once
// Growable containers of the scene-file writer. Their growth steps are part
// of the writer's memory profile, so they are spelled out here instead of
// being left to std::vector.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

// A stack of plain values that starts with room for 32 entries and, before a
// push that would leave no spare slot, grows to twice its capacity plus 32.
// Popping an empty stack removes nothing and yields the entry in the bottom
// slot: the last value pushed there, or a value-initialised T (0, null) when
// nothing ever was.
template <typename T>
class noxScene_stack {
    static_assert(std::is_trivially_copyable<T>::value, "entries are copied bytewise");

public:
    static constexpr int32_t initial_capacity = 32;

    noxScene_stack() : entries_(new T[initial_capacity]()), capacity_(initial_capacity) {}
    noxScene_stack(const noxScene_stack&) = delete;
    noxScene_stack& operator=(const noxScene_stack&) = delete;

    void push(T value) {
        if (count_ >= capacity_ - 1) grow();
        entries_[count_++] = value;
    }

    T pop() {
        if (count_ == 0) return entries_[0];
        return entries_[--count_];
    }

    bool empty() const { return count_ == 0; }
    int32_t size() const { return count_; }
    int32_t capacity() const { return capacity_; }
    const T& operator[](int32_t index) const { return entries_[index]; }

private:
    void grow() {
        const int32_t grown = capacity_ * 2 + 32;
        std::unique_ptr<T[]> bigger(new T[grown]());
        std::memcpy(bigger.get(), entries_.get(), sizeof(T) * static_cast<size_t>(count_));
        entries_ = std::move(bigger);
        capacity_ = grown;
    }

    std::unique_ptr<T[]> entries_;
    int32_t capacity_;
    int32_t count_ = 0;
};

// 32-bit words gathered for a binary streamed array. It starts without
// storage and, once full, grows by its capacity plus 65,536 words, so that a
// long animation does not reallocate per element. It grows in place where
// the allocator can: a long stream is neither copied nor held twice.
class noxScene_word_vector {
public:
    static constexpr size_t growth_words = 65536;

    noxScene_word_vector() = default;
    noxScene_word_vector(const noxScene_word_vector&) = delete;
    noxScene_word_vector& operator=(const noxScene_word_vector&) = delete;

    void push(uint32_t word) {
        if (count_ == capacity_) grow();
        words_.get()[count_++] = word;
    }

    void clear() { count_ = 0; }
    size_t size() const { return count_; }
    size_t capacity() const { return capacity_; }
    const uint32_t* data() const { return words_.get(); }

private:
    struct release {
        void operator()(uint32_t* words) const { std::free(words); }
    };

    // Out of memory is reported as by new.
    void grow() {
        const size_t grown = count_ + capacity_ + growth_words;
        if (grown > SIZE_MAX / sizeof(uint32_t)) throw std::bad_alloc();
        void* bigger = std::realloc(words_.get(), sizeof(uint32_t) * grown);
        if (!bigger) throw std::bad_alloc();
        words_.release();
        words_.reset(static_cast<uint32_t*>(bigger));
        capacity_ = grown;
    }

    std::unique_ptr<uint32_t, release> words_;
    size_t capacity_ = 0;
    size_t count_ = 0;
};
