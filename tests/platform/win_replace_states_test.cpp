// A replace with a backup name, the states Windows documents for a failed
// replace as the controls play them, and files created only when new, with
// the access given. Under Wine the replace and the creation are Windows'
// own; the failure states are played in front of them.

#include "platform/windows/replace_failure_states.h"
#include "platform/windows/win_faults.h"
#include "platform/windows/win_services.h"
#include "tests/fixtures/scratch.h"
#include "win_filesystem_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Adds a sorted listing of the scratch folder to the filesystem fixture, so each test can check
// which names a replace left behind.
class WinReplaceStates : public WinFilesystemTest {
protected:
    // Lists entries by file name only, sorted so that the result can be compared with a sorted
    // expected list whatever order the directory gives.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(testing_support::fsPath(scratch_.path()))) {
            found.push_back(entry.path().filename().u8string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
};

// The earlier file goes to the backup name, over whatever file had it.
TEST_F(WinReplaceStates, ReplaceWithABackupNameKeepsTheEarlierFileThere) {
    // Runs once with the backup name free and once with an empty file already holding it; in both
    // runs the earlier content must end up at the backup name.
    for (const bool backupExists : {false, true}) {
        SCOPED_TRACE(backupExists ? "backup name taken by a file" : "backup name free");
        const std::string replaced = file("scene.vlb", "earlier");
        const std::string replacement = file("new.tmp", "new");
        const std::string backup = scratch_.at("scene.bak");
        if (backupExists) testing_support::writeFile(backup, "");
        // Flags 0 and both reserved pointers null. The backup path is what makes the earlier file
        // move rather than disappear.
        ASSERT_TRUE(ReplaceFileW(wide(replaced).c_str(), wide(replacement).c_str(), wide(backup).c_str(), 0, nullptr,
                                 nullptr));
        EXPECT_EQ(testing_support::readFile(replaced), "new");
        EXPECT_EQ(testing_support::readFile(backup), "earlier");
        // The replacement's own name, new.tmp, no longer exists after a successful replace.
        EXPECT_EQ(names(), (std::vector<std::string>{"scene.bak", "scene.vlb"}));
        // Frees the backup name so the next run starts with it free.
        std::filesystem::remove(testing_support::fsPath(backup));
    }
}

// Each documented failure leaves the files where Windows leaves them: the
// replacement always under its own name.
TEST_F(WinReplaceStates, EachDocumentedFailureLeavesTheFilesAsWindowsDoes) {
    // Each row gives an injected error, whether a backup name is passed, the names expected
    // besides new.tmp, and where the content "earlier" must be found. With
    // ERROR_UNABLE_TO_MOVE_REPLACEMENT and no backup name, scene.vlb is gone entirely.
    const struct {
        unsigned long error;
        bool backup;
        std::vector<std::string> names;  // besides "new.tmp", which always stays
        const char* earlierAt;           // where the earlier file is, or null
    } cases[] = {
        {ERROR_UNABLE_TO_REMOVE_REPLACED, false, {"scene.vlb"}, "scene.vlb"},
        {ERROR_UNABLE_TO_REMOVE_REPLACED, true, {"scene.bak", "scene.vlb"}, "scene.vlb"},
        {ERROR_UNABLE_TO_MOVE_REPLACEMENT, false, {}, nullptr},
        {ERROR_UNABLE_TO_MOVE_REPLACEMENT, true, {"scene.bak", "scene.vlb"}, "scene.vlb"},
        {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, false, {"scene.vlb.replaced"}, "scene.vlb.replaced"},
        {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, true, {"scene.bak"}, "scene.bak"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.error) + (c.backup ? " with a backup name" : " without one"));
        // Removes everything the previous case left, using a listing taken before the loop body
        // starts removing.
        for (const std::string& name : names()) std::filesystem::remove(testing_support::fsPath(scratch_.at(name)));
        const std::string replaced = file("scene.vlb", "earlier");
        const std::string replacement = file("new.tmp", "new");
        // An empty file holds the backup name only in the rows that pass one; otherwise the name
        // stays empty and nullptr is passed below.
        const std::string backup = c.backup ? file("scene.bak", "") : std::string();
        // Arms ReplaceFileW to fail with this case's error, so the call below plays that failure's
        // file state instead of replacing.
        standin::failCallWith("ReplaceFileW", c.error);
        EXPECT_FALSE(ReplaceFileW(wide(replaced).c_str(), wide(replacement).c_str(),
                                  c.backup ? wide(backup).c_str() : nullptr, 0, nullptr, nullptr));
        // The injected code must also reach GetLastError, as a real failure's code would.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error));
        std::vector<std::string> expected = c.names;
        expected.push_back("new.tmp");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names(), expected);
        // In every row, the replacement's content is left whole under its own name.
        EXPECT_EQ(testing_support::readFile(replacement), "new");
        if (c.earlierAt != nullptr) {
            EXPECT_EQ(testing_support::readFile(scratch_.at(c.earlierAt)), "earlier");
        }
    }
}

// A new file is made only where nothing holds the name.
TEST_F(WinReplaceStates, CreatingANewFileRefusesEveryTakenName) {
    // CREATE_NEW must refuse a taken name whatever holds it: a file or a folder, and off Windows
    // also a link to a file or a link whose target does not exist.
    const std::string taken = file("taken.vlb", "kept");
    const std::string folder = scratch_.folder("folder");
    std::vector<std::string> names = {taken, folder};
#ifndef _WIN32
    const std::string link = scratch_.at("link");
    ASSERT_EQ(::symlink(taken.c_str(), link.c_str()), 0);
    const std::string dangling = scratch_.at("dangling");
    // The dangling link points at "nothing", which does not exist; the check below makes sure
    // CREATE_NEW did not create that target through the link.
    ASSERT_EQ(::symlink(scratch_.at("nothing").c_str(), dangling.c_str()), 0);
    names.push_back(link);
    names.push_back(dangling);
#endif
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const HANDLE handle = CreateFileW(wide(name).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
        // Every refusal reports ERROR_FILE_EXISTS, including for the folder and the dangling link.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    }
    EXPECT_EQ(testing_support::readFile(taken), "kept");
    EXPECT_FALSE(testing_support::pathExists(scratch_.at("nothing")));

    // A free name: the handle becomes a descriptor that owns it.
    const HANDLE handle = CreateFileW(wide(scratch_.at("new.vlb")).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    // _open_osfhandle takes ownership of the handle, so closing the stream with fclose releases it
    // and no CloseHandle follows.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    ASSERT_GE(fd, 0);
    FILE* stream = _fdopen(fd, "wb");
    ASSERT_NE(stream, nullptr);
    EXPECT_GE(std::fputs("new", stream), 0);
    EXPECT_EQ(std::fclose(stream), 0);
    EXPECT_EQ(testing_support::readFile(scratch_.at("new.vlb")), "new");
#ifndef _WIN32
    EXPECT_EQ(standin::openFileHandles(), 0u) << "the descriptor took the handle over";
    // Converting the same handle a second time fails with -1.
    EXPECT_EQ(_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY), -1) << "and only once";
#endif
}

#ifndef _WIN32
// A file's security descriptor carries its permission bits, and a new file
// made with it gets them (less what the process's mask takes).
TEST_F(WinReplaceStates, NewFileTakesTheAccessOfTheDescriptorGiven) {
    // Sets a known mask of 022 for the expected modes; the previous mask is restored after the
    // loop.
    const mode_t mask = ::umask(022);
    // Expected modes keep only the 0777 bits, less the mask: 04755 gives 0755, 0666 gives 0644,
    // and 0600 and 0640 stay as they are.
    for (const mode_t mode : {0600, 0640, 04755, 0666}) {
        SCOPED_TRACE(std::to_string(mode));
        const std::string source = file("source.vlb", "");
        ASSERT_EQ(::chmod(source.c_str(), mode), 0);
        DWORD needed = 0;
        // The first call passes no buffer; it fails with ERROR_INSUFFICIENT_BUFFER and reports the
        // size needed in needed.
        EXPECT_FALSE(GetFileSecurityW(wide(source).c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        std::vector<unsigned char> descriptor(needed);
        ASSERT_TRUE(GetFileSecurityW(wide(source).c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), needed,
                                     &needed));
        SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor.data(), FALSE};
        const std::string made = scratch_.at("made.vlb");
        // Removes the previous run's file so that CREATE_NEW can succeed again.
        std::remove(made.c_str());
        const HANDLE handle = CreateFileW(wide(made).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, &security,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(CloseHandle(handle));
        EXPECT_EQ(testing_support::modeOf(made), mode & 0777 & ~0022u);
    }
    DWORD needed = 0;
    // A missing file answers ERROR_FILE_NOT_FOUND rather than a size.
    EXPECT_FALSE(GetFileSecurityW(wide(scratch_.at("missing")).c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    ::umask(mask);
    EXPECT_EQ(standin::openFileHandles(), 0u);
}

// The user's own: the token's user as a SID, and the one text form of a
// descriptor known here, each freed once.
TEST_F(WinReplaceStates, UsersOwnDescriptorGivesTheUserAlone) {
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD size = 0;
    // The size-only call fails with ERROR_INSUFFICIENT_BUFFER and sets size, so the second call
    // can fill a buffer of exactly that length.
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, nullptr, 0, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<unsigned char> user(size);
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, user.data(), size, &size));
    EXPECT_TRUE(CloseHandle(token));
    // Closing the token must leave no token counted as open.
    EXPECT_EQ(standin::openTokens(), 0u);
    LPWSTR sid = nullptr;
    // The string SID is allocated by the call and must be released with LocalFree.
    ASSERT_TRUE(ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid));
    // A protected DACL with one ACE allowing full file access to the user's SID.
    const std::wstring text = L"D:P(A;;FA;;;" + std::wstring(sid) + L")";
    // The user's SID is built from the effective uid: uid 1000 would give S-1-5-21-0-0-0-1000.
    EXPECT_EQ(std::wstring(sid), L"S-1-5-21-0-0-0-" + std::to_wstring(::geteuid()));
    EXPECT_EQ(LocalFree(sid), nullptr);

    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // A descriptor naming a different SID is refused with ERROR_INVALID_PARAMETER; only the form
    // built from the user's own SID is accepted.
    EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;S-1-5-21-0-0-0-4242424)",
                                                                      SDDL_REVISION_1, &descriptor, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1, &descriptor,
                                                                     nullptr));
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    const std::string made = scratch_.at("made.vlb");
    const HANDLE handle = CreateFileW(wide(made).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, &security,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(handle));
    // The user-only descriptor gives the new file mode 0600.
    EXPECT_EQ(testing_support::modeOf(made), 0600u);
    EXPECT_EQ(LocalFree(descriptor), nullptr);
    // A second LocalFree of the same pointer fails and returns the pointer itself, and the
    // allocation count below must still be zero.
    EXPECT_EQ(LocalFree(descriptor), descriptor) << "freed once";
    EXPECT_EQ(standin::liveLocalAllocations(), 0u);
}
#endif

}  // namespace
