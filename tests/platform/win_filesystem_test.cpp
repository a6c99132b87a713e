// Replacing files as Windows does (what the replaced file keeps, what is
// refused), the path of an open file, and what a link holds.

#include "platform/windows/win_services.h"
#include "platform/windows/win_faults.h"
#include "tests/fixtures/scratch.h"
#include "win_filesystem_fixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using WinFilesystem = WinFilesystemTest;

// Passes no backup name and no flags; true when ReplaceFileW returns nonzero, and on false
// GetLastError holds the reason.
bool replace(const std::string& replaced, const std::string& replacement) {
    return ReplaceFileW(testing_support::widen(replaced).c_str(), testing_support::widen(replacement).c_str(),
                        nullptr, 0, nullptr, nullptr) != 0;
}

// A file that is not there is not replaced: the caller moves its file there.
TEST_F(WinFilesystem, ReplacingAMissingFileFailsAndKeepsTheReplacement) {
    const std::string replacement = file("new.tmp", "new");
    EXPECT_FALSE(replace(scratch_.at("missing.vlb"), replacement));
    // The error comes from the missing target, and the checks after it show that neither name was
    // touched.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(testing_support::readFile(replacement), "new");
    EXPECT_FALSE(testing_support::pathExists(scratch_.at("missing.vlb")));
}

TEST_F(WinFilesystem, ReplacedFileTakesTheReplacementsContent) {
    const std::string replaced = file("scene.vlb", "old");
    const std::string replacement = file("new.tmp", "new");
    ASSERT_TRUE(replace(replaced, replacement));
    EXPECT_EQ(testing_support::readFile(replaced), "new");
    // The replacement's name is gone afterwards, so its content was moved rather than copied.
    EXPECT_FALSE(testing_support::pathExists(replacement));
}

#ifndef _WIN32
using testing_support::modeOf;

TEST_F(WinFilesystem, ReplacedFileKeepsItsMode) {
    // Includes the set-user-id bit in 04755. SCOPED_TRACE prints the mode in decimal, so 0640
    // shows as 416 and 0600 as 384.
    for (const mode_t mode : {0600, 0640, 0755, 04755}) {
        SCOPED_TRACE(std::to_string(mode));
        const std::string replaced = file("scene.vlb", "old");
        const std::string replacement = file("new.tmp", "new");
        ASSERT_EQ(::chmod(replaced.c_str(), mode), 0);
        // The replacement gets a different mode, so a match afterwards shows the mode came from
        // the replaced file.
        ASSERT_EQ(::chmod(replacement.c_str(), 0644), 0);
        ASSERT_TRUE(replace(replaced, replacement));
        EXPECT_EQ(modeOf(replaced), mode);
        EXPECT_EQ(testing_support::readFile(replaced), "new");
    }
}

TEST_F(WinFilesystem, ReplacedFileKeepsItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root gives a file to another user";
    const std::string replaced = file("scene.vlb", "old");
    const std::string replacement = file("new.tmp", "new");
    // The ids need not belong to any existing user; only the numbers are compared.
    ASSERT_EQ(::chown(replaced.c_str(), 12345, 23456), 0);
    // Set after chown, since a change of owner may clear the set-id bits.
    ASSERT_EQ(::chmod(replaced.c_str(), 04750), 0);
    ASSERT_TRUE(replace(replaced, replacement));
    struct stat status {};
    ASSERT_EQ(::stat(replaced.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 12345u);
    EXPECT_EQ(status.st_gid, 23456u);
    // The mask drops the file-type bits and keeps the permission and set-id bits.
    EXPECT_EQ(status.st_mode & 07777, 04750u) << "the set-id bit survives the change of owner";
}

// Windows refuses to replace a read-only file, whoever asks: both calls
// fail, and neither file changes.
TEST_F(WinFilesystem, ReadOnlyFileIsNotReplaced) {
    // The same cases run through ReplaceFileW and through MoveFileExW with
    // MOVEFILE_REPLACE_EXISTING.
    for (const bool replacing : {true, false}) {
        // None of these modes has the owner write bit, and 0044 also has no owner read bit.
        for (const mode_t mode : {0444, 0555, 0044}) {
            SCOPED_TRACE(std::string(replacing ? "ReplaceFileW " : "MoveFileExW ") + std::to_string(mode));
            const std::string replaced = file("scene.vlb", "old");
            const std::string replacement = file("new.tmp", "new");
            ASSERT_EQ(::chmod(replaced.c_str(), mode), 0);
            const BOOL done =
                replacing ? replace(replaced, replacement)
                          : MoveFileExW(wide(replacement).c_str(), wide(replaced).c_str(), MOVEFILE_REPLACE_EXISTING);
            EXPECT_FALSE(done);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
            // A refused call leaves even the mode of the replaced file as it was.
            EXPECT_EQ(modeOf(replaced), mode);
            // Readable again before reading: not every mode lets its owner read.
            ASSERT_EQ(::chmod(replaced.c_str(), 0644), 0);
            EXPECT_EQ(testing_support::readFile(replaced), "old");
            EXPECT_EQ(testing_support::readFile(replacement), "new");
        }
    }
}

// A link is no read-only file: moving over it replaces the link itself.
TEST_F(WinFilesystem, MovingOverALinkToAReadOnlyFileReplacesTheLink) {
    const std::string real = file("real.vlb", "old");
    ASSERT_EQ(::chmod(real.c_str(), 0444), 0);
    const std::string link = scratch_.at("link.vlb");
    // The relative target resolves inside the link's own folder, so it names real.vlb.
    ASSERT_EQ(::symlink("real.vlb", link.c_str()), 0);
    const std::string replacement = file("new.tmp", "new");
    ASSERT_TRUE(MoveFileExW(wide(replacement).c_str(), wide(link).c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(testing_support::readFile(link), "new");
    // The read-only file behind the link keeps its content.
    EXPECT_EQ(testing_support::readFile(real), "old");
}

TEST_F(WinFilesystem, AttributesTellWhatANameStandsFor) {
    const std::string readOnly = file("read-only.vlb", "old");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    // A case's error is checked only when it is nonzero, because a successful call need not set
    // the last error.
    const struct {
        std::string name;
        DWORD attributes;
        DWORD error;
    } cases[] = {
        {file("scene.vlb", "old"), FILE_ATTRIBUTE_NORMAL, 0},
        {readOnly, FILE_ATTRIBUTE_READONLY, 0},
        {scratch_.path(), FILE_ATTRIBUTE_DIRECTORY, 0},
        {scratch_.at("missing.vlb"), INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {scratch_.at(std::string(300, 'n')), INVALID_FILE_ATTRIBUTES, ERROR_FILENAME_EXCED_RANGE},
    };
    for (const auto& c : cases) {
        // Trimmed so that the 300-character name does not flood the trace; that single overlong
        // component is what gives ERROR_FILENAME_EXCED_RANGE.
        SCOPED_TRACE(c.name.substr(0, 80));
        // Cleared so that an error left by an earlier case cannot pass the check.
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesW(wide(c.name).c_str()), c.attributes);
        if (c.error != 0) {
            EXPECT_EQ(GetLastError(), c.error);
        }
    }
}

// Without MOVEFILE_REPLACE_EXISTING a name that is taken stays as it is.
TEST_F(WinFilesystem, MoveWithoutReplacingLeavesATakenName) {
    const std::string taken = file("scene.vlb", "old");
    const std::string replacement = file("new.tmp", "new");
    EXPECT_FALSE(MoveFileExW(wide(replacement).c_str(), wide(taken).c_str(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(testing_support::readFile(taken), "old");
    // The failed move left the replacement in place, so it can still be moved to a free name.
    EXPECT_TRUE(MoveFileExW(wide(replacement).c_str(), wide(scratch_.at("free.vlb")).c_str(), 0));
    EXPECT_EQ(testing_support::readFile(scratch_.at("free.vlb")), "new");
}

// What a link holds, as FSCTL_GET_REPARSE_POINT gives it: the text and
// whether it counts from the link's folder; false for anything else.
bool readLink(const std::string& path, std::wstring& text, bool& relative) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens the link itself rather than its target, so a link whose
    // target is missing still opens; FILE_FLAG_BACKUP_SEMANTICS also lets a folder be opened.
    const HANDLE handle =
        CreateFileW(testing_support::widen(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    // Sized to the largest reparse data, so any link's data fits in one call.
    std::vector<unsigned char> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD size = 0;
    const BOOL read = DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                                      static_cast<DWORD>(buffer.size()), &size, nullptr);
    // Saved before CloseHandle, which may overwrite it, and restored so callers see the
    // DeviceIoControl error, such as ERROR_NOT_A_REPARSE_POINT for a plain file.
    const DWORD error = GetLastError();
    EXPECT_TRUE(CloseHandle(handle));
    SetLastError(error);
    if (!read) return false;
    SymbolicLinkReparseData data;
    const std::size_t head = offsetof(SymbolicLinkReparseData, PathBuffer);
    // Only the fixed head is copied into the struct; memcpy also avoids reading fields straight
    // from a byte buffer that may not be aligned for them.
    std::memcpy(&data, buffer.data(), head);
    EXPECT_EQ(data.ReparseTag, static_cast<DWORD>(IO_REPARSE_TAG_SYMLINK));
    // The returned size covers the head and the print name alone, so no separate substitute name
    // follows it.
    EXPECT_EQ(size, head + data.PrintNameLength);
    EXPECT_EQ(data.ReparseDataLength, 12u + data.PrintNameLength);
    text.assign(reinterpret_cast<const wchar_t*>(buffer.data() + head + data.PrintNameOffset),
                data.PrintNameLength / sizeof(WCHAR));
    relative = (data.Flags & SYMLINK_FLAG_RELATIVE) != 0;
    return true;
}

TEST_F(WinFilesystem, LinkTextIsReadWhetherOrNotItsFileExists) {
    const struct {
        std::string text;
        bool relative;
    } cases[] = {{"../elsewhere/sc\xC3\xA8ne.vlb", true}, {"/nowhere/scene.vlb", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string link = scratch_.at("link.vlb");
        // Drops the previous iteration's link; on the first pass there is none, and the result is
        // ignored.
        std::remove(link.c_str());
        ASSERT_EQ(::symlink(c.text.c_str(), link.c_str()), 0);
        std::wstring text;
        // Starts at the opposite value, so a readLink that never sets the flag fails the check.
        bool relative = !c.relative;
        ASSERT_TRUE(readLink(link, text, relative));
        // Compared with the widened form of the same UTF-8 text.
        EXPECT_EQ(text, wide(c.text));
        EXPECT_EQ(relative, c.relative);
    }
    // readLink closed every handle it opened on each path it took.
    EXPECT_EQ(standin::openFileHandles(), 0u);
}

TEST_F(WinFilesystem, FileIsNoLink) {
    std::wstring text;
    bool relative = false;
    EXPECT_FALSE(readLink(file("scene.vlb", "old"), text, relative));
    // The file opens, but DeviceIoControl fails, and readLink keeps that error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_A_REPARSE_POINT));
    EXPECT_FALSE(readLink(scratch_.at("missing.vlb"), text, relative));
    // Here CreateFileW itself fails, so readLink returns before any handle exists.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(standin::openFileHandles(), 0u);
}

TEST_F(WinFilesystem, FileHandleIsClosedOnce) {
    const HANDLE handle = CreateFileW(wide(file("scene.vlb", "old")).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(standin::openFileHandles(), 1u);
    EXPECT_TRUE(CloseHandle(handle));
    // A handle is valid for one close only; the second close fails and leaves the open count
    // unchanged.
    EXPECT_FALSE(CloseHandle(handle));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(standin::openFileHandles(), 0u);
}
#endif

}  // namespace
