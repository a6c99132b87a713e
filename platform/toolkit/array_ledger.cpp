/*
 * Stores each array as a Block owned by the allocation ledger. The Block's byte vector supplies
 * the data pointer, which is both the address given to the caller and the ledger key. Size queries
 * find the Block through that key and read the numbers recorded at allocation. A pointer the
 * ledger does not hold as an array gives -1 or 0.
 */
#include "platform/toolkit/array_ledger.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace standin {
namespace toolkit {
namespace {

struct Block : AllocationLedger::Held {
    std::vector<unsigned char> bytes;
    int elementSize = 0;
    int count = 0;
    int growth = 0;
};

}  // namespace

void* ArrayLedger::allocate(int count, int elementSize, int growth) {
    return allocateCopy(count, elementSize, growth, nullptr);
}

void* ArrayLedger::allocateCopy(int count, int elementSize, int growth, const void* initial) {
    if (count < 0 || elementSize <= 0 || growth < 0) return nullptr;
    // Both factors are checked non-negative and widened to size_t before multiplying. For example,
    // count 1048576 with elementSize 1024 is exactly kMaxBytes and is allowed, while one more
    // element is refused.
    const std::size_t bytes = static_cast<std::size_t>(count) * static_cast<std::size_t>(elementSize);
    if (bytes > kMaxBytes) return nullptr;
    auto block = std::make_unique<Block>();
    // An empty array still needs an address of its own.
    if (initial != nullptr && bytes > 0) {
        const auto* first = static_cast<const unsigned char*>(initial);
        block->bytes.assign(first, first + bytes);
    } else {
        // resize fills the new bytes with zeros. When bytes is 0, one byte is still reserved, so
        // data() gives a usable key.
        block->bytes.resize(std::max<std::size_t>(bytes, 1));
    }
    block->elementSize = elementSize;
    block->count = count;
    block->growth = growth;
    // The pointer is taken before the Block is moved. Moving the unique_ptr leaves the vector's
    // storage where it is, so the address stays valid as the key.
    void* data = block->bytes.data();
    ledger_.handOut(Allocation::Array, data, std::move(block));
    return data;
}

int ArrayLedger::count(const void* data) const {
    // The dynamic_cast yields null for an Array entry that holds no Block, so such an entry also
    // reads as no array.
    const auto* block = dynamic_cast<const Block*>(ledger_.find(Allocation::Array, data));
    return block == nullptr ? -1 : block->count;
}

std::size_t ArrayLedger::byteSize(const void* data) const {
    const auto* block = dynamic_cast<const Block*>(ledger_.find(Allocation::Array, data));
    return block == nullptr ? 0 : static_cast<std::size_t>(block->count) * static_cast<std::size_t>(block->elementSize);
}

}  // namespace toolkit
}  // namespace standin
