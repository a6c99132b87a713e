// The live library loader: which files it tries and in which order, what it
// keeps, what it releases, and the log lines it writes.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/livelink/temp_installation.h"

namespace {

using livelink_test::InstallationOptions;
using livelink_test::TempInstallation;
using livelink_test::widen;

// Runs the test in a folder of its own and goes back afterwards.
class ScopedCurrentDirectory {
public:
    // Saves the current folder, creates the target folder and enters it. The error_code overloads
    // do not throw, so a failure to enter becomes a test failure and the test goes on.
    explicit ScopedCurrentDirectory(const std::string& folder) {
        std::error_code failed;
        previous_ = std::filesystem::current_path(failed);
        testing_support::makeFolder(folder);
        std::filesystem::current_path(testing_support::fsPath(folder), failed);
        if (failed) ADD_FAILURE() << "cannot enter " << folder;
    }
    // A destructor cannot fail the test, so a failure to go back is only printed.
    ~ScopedCurrentDirectory() {
        std::error_code failed;
        std::filesystem::current_path(previous_, failed);
        if (failed) std::fprintf(stderr, "cannot go back to %s\n", previous_.string().c_str());
    }

private:
    std::filesystem::path previous_;
};

struct LogLine {
    int line;
    std::string level;
    std::string message;
};

// The log's lines, each checked for the prefix
// "velloralive_loader.cpp:<line> - hh:mm:ss.mmm <LEVEL>:  ".
std::vector<LogLine> logLines(const TempInstallation& install) {
    // Each line must match the loader's prefix: its source line, a time of day with milliseconds
    // and an upper case level. The message begins after two spaces.
    static const std::regex pattern(R"(velloralive_loader\.cpp:(\d+) - \d\d:\d\d:\d\d\.\d\d\d ([A-Z0-9]+):  (.*))");
    std::vector<LogLine> lines;
    // The log bytes are converted from text mode before they are split into lines.
    std::istringstream text(testing_support::fromTextModeBytes(install.logText()));
    std::string line;
    while (std::getline(text, line)) {
        std::smatch match;
        if (!std::regex_match(line, match, pattern)) {
            // A line that does not match is reported and left out of the result.
            ADD_FAILURE() << "unexpected log line: " << line;
            continue;
        }
        lines.push_back(LogLine{std::stoi(match[1]), match[2], match[3]});
    }
    return lines;
}

std::string pointerText(const void* pointer) {
    // Formats a pointer with operator<<, the form in which the expected log messages are built.
    std::ostringstream text;
    text << pointer;
    return text.str();
}

// The four paths in the order the loader tries them: the bin folder before the current directory,
// and 32 before 64 within each. For the bin folder /b and the stem noxvelloralive6_, the first
// path is /b\noxvelloralive6_32.so.
std::vector<std::wstring> candidates(const std::string& binFolder, const std::wstring& stem) {
    const std::wstring installed = widen(binFolder) + L"\\" + stem;
    const std::wstring local = L".\\" + stem;
    return {installed + L"32.so", installed + L"64.so", local + L"32.so", local + L"64.so"};
}

struct NamingCase {
    int version;
    std::wstring stem;
};

class LoaderNames : public ::testing::TestWithParam<NamingCase> {};

TEST_P(LoaderNames, TriesBothSuffixesInBinFolderThenCurrentDirectory) {
    InstallationOptions options;
    options.version_major = GetParam().version;
    // The library is in neither place, so all four candidates are tried and fail.
    options.library_in_bin_folder = false;
    TempInstallation install(options);
    ScopedCurrentDirectory inEmptyFolder(install.root() + "/empty");

    EXPECT_EQ(nox_get_scene_api(5, 20), nullptr);
    EXPECT_EQ(live_loader, nullptr);
    EXPECT_EQ(standin::libraryLoadAttempts(), candidates(install.binFolder(), GetParam().stem));

    const std::vector<LogLine> lines = logLines(install);
    // Three lines are logged: the bin folder, the shared handle (null here) and the closing
    // warning.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].line, 153);
    EXPECT_EQ(lines[0].level, "DEBUG4");
    EXPECT_EQ(lines[0].message, install.binFolder());
    EXPECT_EQ(lines[1].line, 218);
    EXPECT_EQ(lines[1].message, "initialize shared handle: " + pointerText(nullptr));
    EXPECT_EQ(lines[2].line, 234);
    EXPECT_EQ(lines[2].level, "WARNING");
    EXPECT_EQ(lines[2].message, "NO shared handle");
}

// Version 5 uses the stem noxvelloralive. Versions 6 and 9 both use noxvelloralive6_.
INSTANTIATE_TEST_SUITE_P(Versions, LoaderNames,
                         ::testing::Values(NamingCase{5, L"noxvelloralive"}, NamingCase{6, L"noxvelloralive6_"},
                                           NamingCase{9, L"noxvelloralive6_"}),
                         [](const ::testing::TestParamInfo<NamingCase>& info) {
                             return "version" + std::to_string(info.param.version);
                         });

TEST(Loader, LoadsFromBinFolderAndLogsEachStep) {
    // The default installation has only the 64 named library, so the 32 name fails and the 64 name
    // loads: exactly the first two candidates.
    TempInstallation install;  // the library as ..._64.so in BinFolder
    noxScene_api* scene = nox_get_scene_api(7, 20);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(live_loader, nullptr);
    EXPECT_NE(live_loader->module, nullptr);
    EXPECT_EQ(scene, live_loader->live->get_scene_api());
    const std::vector<std::wstring> all = candidates(install.binFolder(), L"noxvelloralive6_");
    EXPECT_EQ(standin::libraryLoadAttempts(), std::vector<std::wstring>(all.begin(), all.begin() + 2));

    const std::vector<LogLine> lines = logLines(install);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].line, 153);
    EXPECT_EQ(lines[0].message, install.binFolder());
    EXPECT_EQ(lines[1].line, 218);
    EXPECT_EQ(lines[1].message, "initialize shared handle: " + pointerText(live_loader->module));
    EXPECT_EQ(lines[2].line, 245);
    EXPECT_EQ(lines[2].level, "DEBUG4");
    EXPECT_EQ(lines[2].message, "Vellora live: " + pointerText(live_loader->live));
}

TEST(Loader, QueryApiLogsTheRecordBeforeAndAfterLoading) {
    TempInstallation install;
    ASSERT_NE(nox_get_query_api(7, 20), nullptr);
    const LiveLibraryRecord* record = live_loader;
    ASSERT_NE(nox_get_query_api(7, 20), nullptr);
    std::vector<LogLine> queryLines;
    for (const LogLine& line : logLines(install)) {
        // Keeps only the lines that the query function writes. The first call logs the record as
        // null before loading, and the second logs the record kept from the first call.
        if (line.line == 282) queryLines.push_back(line);
    }
    ASSERT_EQ(queryLines.size(), 2u);
    EXPECT_EQ(queryLines[0].level, "DEBUG4");
    EXPECT_EQ(queryLines[0].message, "nox_get_query_api -> vellora_live_loader: " + pointerText(nullptr));
    EXPECT_EQ(queryLines[1].message, "nox_get_query_api -> vellora_live_loader: " + pointerText(record));
}

TEST(Loader, ThirtyTwoBitNameComesFirst) {
    TempInstallation install;
    // Once a 32 named library is present, it loads on the first attempt and nothing else is tried.
    TempInstallation::linkLibrary(install.binFolder() + "/noxvelloralive6_32.so");
    ASSERT_NE(nox_get_scene_api(7, 20), nullptr);
    EXPECT_EQ(standin::libraryLoadAttempts(),
              std::vector<std::wstring>{widen(install.binFolder()) + L"\\noxvelloralive6_32.so"});
}

TEST(Loader, LibraryOnlyInCurrentDirectory) {
    InstallationOptions options;
    options.library_in_bin_folder = false;
    TempInstallation install(options);
    ScopedCurrentDirectory inFolder(install.root() + "/work");
    // Only the last candidate exists, so all four are tried and exactly one library is loaded.
    TempInstallation::linkLibrary(install.root() + "/work/noxvelloralive6_64.so");
    ASSERT_NE(nox_get_scene_api(7, 20), nullptr);
    EXPECT_EQ(standin::libraryLoadAttempts(), candidates(install.binFolder(), L"noxvelloralive6_"));
    EXPECT_EQ(standin::loadedLibraryCount(), 1);
}

TEST(Loader, ExistingRecordServesEveryRange) {
    TempInstallation install;
    // After one successful load, calls with ranges that exclude version 9 still get the kept
    // record, and no new load is attempted.
    noxScene_api* scene = nox_get_scene_api(9, 9);
    ASSERT_NE(scene, nullptr);
    standin::clearLibraryLoadAttempts();
    EXPECT_EQ(nox_get_scene_api(1, 2), scene);
    EXPECT_NE(nox_get_query_api(30, 40), nullptr);
    EXPECT_TRUE(standin::libraryLoadAttempts().empty());
}

TEST(Loader, UnloadReleasesAndTheNextCallLoadsAgain) {
    TempInstallation install;
    ASSERT_NE(nox_get_scene_api(7, 20), nullptr);
    EXPECT_EQ(standin::loadedLibraryCount(), 1);
    unload_live_library();
    EXPECT_EQ(live_loader, nullptr);
    EXPECT_EQ(standin::loadedLibraryCount(), 0);
    standin::clearLibraryLoadAttempts();
    ASSERT_NE(nox_get_query_api(7, 20), nullptr);
    // After unloading, the next call starts over and again needs two attempts, the 32 name and
    // then the 64 name.
    EXPECT_EQ(standin::libraryLoadAttempts().size(), 2u);
}

TEST(Loader, UnloadWithNothingLoadedDoesNothing) {
    TempInstallation install;
    // Unloading twice with nothing loaded leaves no record and no library.
    unload_live_library();
    EXPECT_EQ(live_loader, nullptr);
    unload_live_library();
    EXPECT_EQ(live_loader, nullptr);
    EXPECT_EQ(standin::loadedLibraryCount(), 0);
}

struct BrokenLibraryCase {
    const char* label;
    const char* library;
};

class BrokenLibrary : public ::testing::TestWithParam<BrokenLibraryCase> {};

TEST_P(BrokenLibrary, LeavesNoRecordAndTriesAgainNextTime) {
    InstallationOptions options;
    options.library_in_bin_folder = false;
    TempInstallation install(options);
    const std::string path = install.binFolder() + "/noxvelloralive6_32.so";
    // With library_in_bin_folder false, this broken stub is the only library, and the 32 name
    // finds it on the first try.
    ASSERT_TRUE(TempInstallation::linkLibrary(path, GetParam().library));

    EXPECT_EQ(nox_get_scene_api(7, 20), nullptr);
    EXPECT_EQ(live_loader, nullptr);
    EXPECT_EQ(standin::loadedLibraryCount(), 0);
    EXPECT_EQ(nox_get_query_api(7, 20), nullptr);
    EXPECT_EQ(live_loader, nullptr);
    // The expected attempt is the same folder, widened and joined with a backslash. Each of the
    // two calls tries it once, because no record is kept after a failure.
    const std::wstring attempt = widen(path.substr(0, path.rfind('/'))) + L"\\noxvelloralive6_32.so";
    EXPECT_EQ(standin::libraryLoadAttempts(), (std::vector<std::wstring>{attempt, attempt}));

    const std::vector<LogLine> lines = logLines(install);
    ASSERT_FALSE(lines.empty());
    // The last log line shows that the live object came out null.
    EXPECT_EQ(lines.back().line, 245);
    EXPECT_EQ(lines.back().message, "Vellora live: " + pointerText(nullptr));
}

INSTANTIATE_TEST_SUITE_P(Libraries, BrokenLibrary,
                         ::testing::Values(BrokenLibraryCase{"missing_export", VELLORA_STUB_NO_EXPORT},
                                           BrokenLibraryCase{"null_live_object", VELLORA_STUB_NULL_LIVE}),
                         [](const ::testing::TestParamInfo<BrokenLibraryCase>& info) { return info.param.label; });

TEST(Loader, LiveObjectWithoutInterfacesKeepsTheRecordUntilUnloaded) {
    TempInstallation install;
    install.useLiveLibrary(VELLORA_STUB_EMPTY_LIVE);

    // The library loads and a record is kept, but with no interfaces both calls return null.
    EXPECT_EQ(nox_get_scene_api(7, 20), nullptr);
    ASSERT_NE(live_loader, nullptr);
    EXPECT_EQ(nox_get_query_api(7, 20), nullptr);
    int destructions = 0;
    // The stub counts its own destructions, which shows that unloading destroys the live object
    // exactly once.
    auto watch = livelink_test::exportedFunction<void (*)(int*)>(live_loader->module, "stub_watch_destruction");
    ASSERT_NE(watch, nullptr);
    watch(&destructions);
    unload_live_library();
    EXPECT_EQ(destructions, 1);
    EXPECT_EQ(live_loader, nullptr);
    EXPECT_EQ(standin::loadedLibraryCount(), 0);
}

TEST(Loader, FailingLibraryLoadsEndWithTheWarning) {
    TempInstallation install;
    // Fails the next four library loads, which covers every candidate of this one call. The call
    // after that loads as usual.
    standin::failCall("LoadLibraryW", 4);
    EXPECT_EQ(nox_get_scene_api(7, 20), nullptr);
    EXPECT_EQ(standin::libraryLoadAttempts().size(), 4u);
    const std::vector<LogLine> lines = logLines(install);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().message, "NO shared handle");
    EXPECT_NE(nox_get_scene_api(7, 20), nullptr);
}

TEST(Loader, FailingExportLookupIsAMissingExport) {
    TempInstallation install;
    // A failed export lookup is handled like a missing export: no record is kept and the library
    // is unloaded again.
    standin::failCall("GetProcAddress");
    EXPECT_EQ(nox_get_scene_api(7, 20), nullptr);
    EXPECT_EQ(live_loader, nullptr);
    EXPECT_EQ(standin::loadedLibraryCount(), 0);
}

TEST(Loader, NoInstallationTriesNothingAndLogsNothing) {
    TempInstallation install;
    // The registry is cleared after the installation was made, so no library is tried and no log
    // file is even created.
    standin::registry().clear();
    EXPECT_EQ(nox_get_scene_api(7, 20), nullptr);
    EXPECT_EQ(nox_get_query_api(7, 20), nullptr);
    EXPECT_TRUE(standin::libraryLoadAttempts().empty());
    EXPECT_FALSE(livelink_test::fileExists(install.logPath()));
}

// Nothing of a missed lookup is kept: a renderer installed afterwards is
// loaded by the next call.
TEST(Loader, AMissedLookupLeavesNoRecordSoALaterInstallationIsLoaded) {
    // At this point no installation exists, and none is remembered after the missed lookups.
    standin::registry().clear();
    EXPECT_EQ(nox_get_scene_api(7, 20), nullptr);
    EXPECT_EQ(nox_get_query_api(7, 20), nullptr);
    EXPECT_EQ(live_loader, nullptr);
    TempInstallation install;
    EXPECT_NE(nox_get_scene_api(7, 20), nullptr);
    ASSERT_NE(live_loader, nullptr);
    EXPECT_NE(live_loader->module, nullptr);
}

TEST(Loader, InstallationOutsideTheRangeIsNotUsed) {
    TempInstallation install;  // version 9
    // The range 10 to 20 excludes the installed version 9, so nothing is tried.
    EXPECT_EQ(nox_get_scene_api(10, 20), nullptr);
    EXPECT_TRUE(standin::libraryLoadAttempts().empty());
}

TEST(Loader, EmptyBinFolderTriesNothing) {
    TempInstallation install;
    // An empty BinFolder stops the loader before its first log line.
    standin::registry().setString(HKEY_CURRENT_USER, install.keyPath(), L"BinFolder", L"");
    EXPECT_EQ(nox_get_scene_api(7, 20), nullptr);
    EXPECT_TRUE(standin::libraryLoadAttempts().empty());
    EXPECT_TRUE(logLines(install).empty());
}

TEST(Loader, BinFolderLogLineKeepsTheLowByteOfEachCharacter) {
    TempInstallation install;
    // Each wide character is logged as its low byte only. U+00F6 becomes 0xF6, and U+0141 becomes
    // 0x41, which is the letter A.
    log_bin_folder(L"C:\\Programme\\Vell\u00f6ra\u0141");
    const std::vector<LogLine> lines = logLines(install);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].line, 153);
    EXPECT_EQ(lines[0].message, "C:\\Programme\\Vell\xf6ra\x41");
}

}  // namespace
