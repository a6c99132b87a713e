// The file factory when memory runs out while it builds its writer: the
// exception reaches the caller and the opened file does not stay open.
// Array allocations of this program can be made to fail on request.

#include "LightFactory.h"
#include "scene_test_support.h"

#include <gtest/gtest.h>


#include <atomic>
#include <clocale>
#include <cstdlib>
#include <new>
#include <string>

namespace {

std::atomic<bool> failNextArrayNew{false};

void* allocateArray(std::size_t size) {
    if (failNextArrayNew.exchange(false)) return nullptr;
    return std::malloc(size != 0 ? size : 1);
}

}  // namespace

void* operator new[](std::size_t size) {
    if (void* memory = allocateArray(size)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateArray(size); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace {

TEST(FileFactoryAllocation, WriterThatCannotBeBuiltClosesTheFile) {
    scene_test::TempDir dir;
    // A comma locale, so that a writer switching to "C" before it fails
    // could not pass unseen.
    const std::string commaLocale = "de_DE.UTF-8";
    if (std::setlocale(LC_NUMERIC, commaLocale.c_str()) == nullptr) GTEST_SKIP() << "no " << commaLocale;
    const std::string locale = std::setlocale(LC_NUMERIC, nullptr);
    const int before = scene_test::openDescriptorCount();
    failNextArrayNew = true;  // the writer's first stack
    EXPECT_THROW(nox::LightFileFactory factory(dir.file("scene.vlb")), std::bad_alloc);
    EXPECT_FALSE(failNextArrayNew);
    EXPECT_EQ(scene_test::openDescriptorCount(), before);
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), locale);
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
