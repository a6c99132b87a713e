/*
 * Tests the Windows C runtime calls as this system provides them: wide paths with backslashes name
 * the same files as slash paths, wide names become UTF-8 file names, and failures set errno or
 * return codes. Failures injected with standin::failCall are checked one call at a time. The
 * fixture clears any injected failure in TearDown, so one test's unused failure never reaches the
 * next.
 */
#include "platform/windows/win_crt.h"
#include "platform/windows/win_faults.h"
#include "tests/fixtures/scratch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A fresh folder per test, removed with everything in it afterwards.
class WinCrt : public ::testing::Test {
protected:
    // A failure armed with failCall but never consumed would otherwise make the next test's first
    // matching call fail.
    void TearDown() override { standin::clearFailures(); }

    static std::string readFile(const std::string& path) { return testing_support::readFile(path); }

    // Each byte becomes one wide character, so this is right only for ASCII; the non-ASCII test
    // below adds its special characters as wide literals instead.
    static std::wstring wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

    testing_support::ScratchDir scratch_;
    // Members are built in declaration order, so scratch_ exists before its path is read here;
    // swapping the two fields would read an unbuilt ScratchDir.
    const std::string dir_ = scratch_.path();
};

TEST_F(WinCrt, BackslashesAreSeparators) {
    ASSERT_TRUE(testing_support::makeFolder(dir_ + "/sub"));
    // Mixes dir_'s forward slashes with backslashes; the check reads the same file back through a
    // slash-only path.
    const std::wstring path = wide(dir_) + L"\\sub\\scene.vlb";
    FILE* file = _wfopen(path.c_str(), L"wb+");
    ASSERT_NE(file, nullptr);
    std::fputs("abc", file);
    ASSERT_EQ(std::fclose(file), 0);
    EXPECT_EQ(readFile(dir_ + "/sub/scene.vlb"), "abc");
}

TEST_F(WinCrt, WidePathsNameTheirUtf8Files) {
    const std::wstring path = wide(dir_) + L"/gr\u00FC\u00DFe_\u4E2D.vlb";
    FILE* file = _wfopen(path.c_str(), L"w");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fclose(file), 0);
    // The literal is split before "e_" because a \x escape would otherwise swallow the hex digit
    // 'e' that follows it. These bytes are the UTF-8 form of the three wide characters above.
    EXPECT_TRUE(testing_support::pathExists(dir_ + "/gr\xC3\xBC\xC3\x9F" "e_\xE4\xB8\xAD.vlb"));
}

TEST_F(WinCrt, WfopenFailsWithErrno) {
    const struct {
        std::wstring path;
        std::wstring mode;
        int error;
        int alsoError;  // what Windows (Wine) sets where it differs
    } cases[] = {
        {wide(dir_) + L"/missing/scene.vlb", L"wb+", ENOENT, ENOENT},
        {L"", L"w", EINVAL, ENOENT},
        {wide(dir_) + L"/x", L"", EINVAL, EINVAL},
        {wide(dir_), L"r", EACCES, EACCES},  // a folder is not a file
    };
    for (const auto& c : cases) {
        // Reset so that a value left over from an earlier call cannot satisfy the check.
        errno = 0;
        EXPECT_EQ(_wfopen(c.path.c_str(), c.mode.c_str()), nullptr);
        EXPECT_TRUE(errno == c.error || errno == c.alsoError) << errno;
    }
}

TEST_F(WinCrt, WfopenSReportsTheError) {
    // A non-null value that is never dereferenced, so the test sees _wfopen_s write nullptr on
    // failure.
    FILE* file = reinterpret_cast<FILE*>(1);
    EXPECT_EQ(_wfopen_s(&file, (wide(dir_) + L"/missing/f").c_str(), L"r"), ENOENT);
    EXPECT_EQ(file, nullptr);
    // A null out-pointer is refused with EINVAL.
    EXPECT_EQ(_wfopen_s(nullptr, L"x", L"r"), EINVAL);

    const std::string path = dir_ + "/frames.fra";
    // The temporary stream writes and closes at the end of this statement, so the file is complete
    // before it is opened.
    std::ofstream(path) << "1";
    ASSERT_EQ(_wfopen_s(&file, wide(path).c_str(), L"r"), 0);
    ASSERT_NE(file, nullptr);
    std::fclose(file);
}

TEST_F(WinCrt, EveryCallCanBeMadeToFail) {
    const std::string path = dir_ + "/f";
    std::ofstream(path) << "1";
    standin::failCall("_wfopen");
    EXPECT_EQ(_wfopen(wide(path).c_str(), L"r"), nullptr);
    FILE* file = nullptr;
    standin::failCall("_wfopen_s");
    // Only a nonzero result is required, not a particular errno.
    EXPECT_NE(_wfopen_s(&file, wide(path).c_str(), L"r"), 0);
    EXPECT_EQ(file, nullptr);

    standin::failCall("_dup");
    EXPECT_EQ(_dup(2), -1);
    standin::failCall("_dup2");
    EXPECT_EQ(_dup2(2, 2), -1);
    standin::failCall("_fdopen");
    EXPECT_EQ(_fdopen(2, "w"), nullptr);
    standin::failCall("_close");
    EXPECT_EQ(_close(2), -1);
    standin::failCall("_setmode");
    EXPECT_EQ(_setmode(2, _O_BINARY), -1);

    // Each failure is used up by one call.
    file = _wfopen(wide(path).c_str(), L"r");
    // Succeeds only because the failure armed for _wfopen earlier was used up by the first call.
    ASSERT_NE(file, nullptr);
    std::fclose(file);
}

TEST_F(WinCrt, DescriptorCallsDuplicateAndRedirect) {
    const std::string target = dir_ + "/out";
    FILE* out = std::fopen(target.c_str(), "w");
    ASSERT_NE(out, nullptr);
    const int fd = _fileno(out);
#ifndef _WIN32
    EXPECT_EQ(_fileno(nullptr), -1);  // Windows' C runtime stops the program instead
#endif

    const int duplicate = _dup(fd);
    ASSERT_GE(duplicate, 0);
    // The new stream owns the duplicate descriptor; fclose below closes only the duplicate, so fd
    // stays open.
    FILE* stream = _fdopen(duplicate, "wb");
    ASSERT_NE(stream, nullptr);
    // _setmode returns the previous mode, and a fresh stream starts in text mode.
    EXPECT_EQ(_setmode(_fileno(stream), _O_BINARY), _O_TEXT);
    std::fputs("via duplicate;", stream);
    std::fclose(stream);

    // _dup2 answers 0 on success, as the Windows C runtime does.
    const int spare = _dup(fd);
    ASSERT_GE(spare, 0);
    // Makes spare refer to fd's file; spare stays a valid descriptor, so the first close succeeds.
    EXPECT_EQ(_dup2(fd, spare), 0);
    EXPECT_EQ(_close(spare), 0);
    // spare is already closed, so the second close fails.
    EXPECT_EQ(_close(spare), -1);
#ifndef _WIN32
    EXPECT_EQ(_setmode(spare, _O_BINARY), -1);  // Wine answers the closed descriptor's last mode
#endif
    std::fclose(out);
    // Only the write made through the duplicate reached the file; nothing was written through out.
    EXPECT_EQ(readFile(target), "via duplicate;");
}

}  // namespace
