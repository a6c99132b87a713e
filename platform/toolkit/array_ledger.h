#pragma once
// The storage behind TOOLKIT arrays: every array the session hands out,
// found by its data pointer, so that sizes are read and frees accepted only
// for arrays that exist.

#include <cstddef>
#include <map>
#include <vector>

namespace standin {
namespace toolkit {

class ArrayLedger {
public:
    // Largest array the stand-in hands out, in bytes.
    static constexpr std::size_t kMaxBytes = std::size_t(1) << 30;

    // Zeroed storage for `count` elements of `elementSize` bytes, or null when
    // the numbers are negative, the element size is 0 or the size is too big.
    void* allocate(int count, int elementSize, int growth);
    bool contains(const void* data) const { return blocks_.count(data) != 0; }
    // The element count, or -1 for a pointer that is not an array.
    int count(const void* data) const;
    // False for a pointer that is not an array.
    bool release(const void* data);
    std::size_t size() const { return blocks_.size(); }
    void clear() { blocks_.clear(); }

private:
    struct Block {
        std::vector<unsigned char> bytes;
        int elementSize;
        int count;
        int growth;
    };
    std::map<const void*, Block> blocks_;
};

}  // namespace toolkit
}  // namespace standin
