#pragma once
// TOOLKIT arrays in the session's allocation ledger: the storage of every
// array handed out, found by its data pointer, so that sizes are read and
// frees accepted only for arrays that exist.

#include <cstddef>

#include "platform/toolkit/allocation_ledger.h"

namespace standin {
namespace toolkit {

class ArrayLedger {
public:
    // Largest array the stand-in hands out, in bytes.
    static constexpr std::size_t kMaxBytes = std::size_t(1) << 30;

    explicit ArrayLedger(AllocationLedger& ledger) : ledger_(ledger) {}

    // Zeroed storage for `count` elements of `elementSize` bytes, or null when
    // the numbers are negative, the element size is 0 or the size is too big.
    void* allocate(int count, int elementSize, int growth);
    // The same, holding a copy of `count` elements at `initial` instead of zeros.
    void* allocateCopy(int count, int elementSize, int growth, const void* initial);
    bool contains(const void* data) const { return ledger_.contains(Allocation::Array, data); }
    // The element count, or -1 for a pointer that is not an array.
    int count(const void* data) const;
    // The size in bytes, or 0 for a pointer that is not an array.
    std::size_t byteSize(const void* data) const;
    // False for a pointer that is not an array.
    bool release(const void* data) { return ledger_.release(Allocation::Array, data); }
    std::size_t size() const { return ledger_.live(Allocation::Array); }

private:
    AllocationLedger& ledger_;
};

}  // namespace toolkit
}  // namespace standin
