// The whole of an opened file, whatever size it reports.

#include "platform/renderer/file_bytes.h"

#include "tests/fixtures/scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The unique_ptr uses fclose as its deleter, so each file closes when its scope ends; a failed
// fopen gives a null pointer that ASSERT_TRUE catches.
File openForReading(const std::string& path) { return File(std::fopen(path.c_str(), "rb"), &std::fclose); }

std::string bytesOfLength(size_t length) {
    std::string bytes(length, '\0');
    // The pattern repeats every 251 bytes, a period that does not divide 1 << 16, so chunks
    // appended out of place would not compare equal.
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i * 7 % 251);
    return bytes;
}

TEST(FileBytes, WhatIsLeftOfAFileIsAppendedWhole) {
    struct Case {
        const char* name;
        size_t length;
        long skipped;  // read before readAll starts
    };
    const Case cases[] = {
        {"empty", 0, 0},
        {"one byte", 1, 0},
        {"longer than one read", (1 << 16) * 3 + 5, 0},
        {"from the middle", (1 << 16) + 9, 40000},
    };
    testing_support::ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string content = bytesOfLength(c.length);
        const File file = openForReading(dir.file("data.bin", content));
        ASSERT_TRUE(file);
        // Seeking first shows that readAll takes the rest from the current position: skipping
        // 40000 of 65545 bytes leaves 25545 to append.
        ASSERT_EQ(std::fseek(file.get(), c.skipped, SEEK_SET), 0);
        // The "kept" prefix checks that readAll appends to the string rather than replacing it.
        std::string bytes = "kept";
        EXPECT_TRUE(renderer::readAll(file.get(), bytes));
        EXPECT_EQ(bytes, "kept" + content.substr(static_cast<size_t>(c.skipped)));
    }
}

#ifndef _WIN32
// A folder opens for reading here and reports a size no buffer can hold.
TEST(FileBytes, AFolderIsAFailedReadingAndNothingIsAppended) {
    testing_support::ScratchDir dir;
    const File file = openForReading(dir.folder("folder"));
    ASSERT_TRUE(file);
    std::string bytes = "kept";
    EXPECT_FALSE(renderer::readAll(file.get(), bytes));
    EXPECT_EQ(bytes, "kept");
}
#endif

}  // namespace
