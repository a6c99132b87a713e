// Growth and empty pops of the writer's stacks and of its word vector.

#include <gtest/gtest.h>

#include "noxScene_api_file_stack.h"

namespace {

// Growth happens when a push finds the size at capacity minus one, not when the stack is full, so
// after 31 pushes the capacity is still 32 and the 32nd push is the one that grows it.
TEST(WriterStack, StartsWithRoomFor32AndGrowsBeforeTheLastSlot) {
    noxScene_stack<int32_t> stack;
    EXPECT_EQ(32, stack.capacity());
    for (int32_t i = 0; i < 31; ++i) stack.push(i);
    EXPECT_EQ(32, stack.capacity());
    stack.push(31);  // 31 entries >= 32 - 1: grows to 32 * 2 + 32
    EXPECT_EQ(96, stack.capacity());
    for (int32_t i = 32; i < 95; ++i) stack.push(i);
    EXPECT_EQ(96, stack.capacity());
    // 95 entries reach 96 - 1, so this push grows the stack to 96 * 2 + 32 = 224.
    stack.push(95);
    EXPECT_EQ(224, stack.capacity());
    // The entries come back in reverse push order across both growths, so contents survive each
    // reallocation.
    for (int32_t i = 95; i >= 0; --i) EXPECT_EQ(i, stack.pop());
    EXPECT_TRUE(stack.empty());
}

TEST(WriterStack, EmptyPopYieldsTheBottomSlot) {
    noxScene_stack<int32_t> stack;
    EXPECT_EQ(0, stack.pop());  // never pushed: value-initialised
    EXPECT_EQ(0, stack.size());
    stack.push(7);
    stack.push(8);
    EXPECT_EQ(8, stack.pop());
    EXPECT_EQ(7, stack.pop());
    // Popping an empty stack does not underflow: size stays 0 and the value left in the bottom
    // slot comes back each time.
    EXPECT_EQ(7, stack.pop());
    EXPECT_EQ(7, stack.pop());
    EXPECT_EQ(0, stack.size());
    stack.push(9);
    stack.pop();
    // The bottom slot now holds 9, the last value pushed there, so an empty pop yields 9 and no
    // longer 7.
    EXPECT_EQ(9, stack.pop());
}

TEST(WriterStack, EmptyPopOfPointersIsNullUntilSomethingWasPushed) {
    noxScene_stack<const char*> stack;
    EXPECT_EQ(nullptr, stack.pop());
    const char* text = "x";
    stack.push(text);
    stack.pop();
    EXPECT_EQ(text, stack.pop());
}

// Capacity grows to old + old + 65536: 0 becomes 65536 on the first push, and the push of word
// 65537 gives 196608.
TEST(WriterWordVector, GrowsByItsCapacityPlus65536Words) {
    noxScene_word_vector words;
    EXPECT_EQ(0u, words.capacity());
    words.push(1);
    EXPECT_EQ(65536u, words.capacity());
    for (uint32_t i = 1; i < 65536; ++i) words.push(i + 1);
    EXPECT_EQ(65536u, words.capacity());
    words.push(0);
    EXPECT_EQ(65536u + 65536u + 65536u, words.capacity());
    EXPECT_EQ(65537u, words.size());
    for (uint32_t i = 0; i < 65536; ++i) ASSERT_EQ(i + 1, words.data()[i]);
    // clear() empties the vector but keeps its storage.
    words.clear();
    EXPECT_EQ(0u, words.size());
    EXPECT_EQ(196608u, words.capacity());
}

}  // namespace
