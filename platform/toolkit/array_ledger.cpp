#include "platform/toolkit/array_ledger.h"

#include <algorithm>
#include <utility>

namespace standin {
namespace toolkit {

void* ArrayLedger::allocate(int count, int elementSize, int growth) {
    if (count < 0 || elementSize <= 0 || growth < 0) return nullptr;
    const std::size_t bytes = static_cast<std::size_t>(count) * static_cast<std::size_t>(elementSize);
    if (bytes > kMaxBytes) return nullptr;
    // An empty array still needs an address of its own.
    Block block{std::vector<unsigned char>(std::max<std::size_t>(bytes, 1)), elementSize, count, growth};
    void* data = block.bytes.data();
    blocks_.emplace(data, std::move(block));
    return data;
}

int ArrayLedger::count(const void* data) const {
    auto found = blocks_.find(data);
    return found == blocks_.end() ? -1 : found->second.count;
}

bool ArrayLedger::release(const void* data) { return blocks_.erase(data) != 0; }

}  // namespace toolkit
}  // namespace standin
