// Saving the settings never leaves the file half written: the new content
// goes beside it and replaces it in one step, or the old file stays whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "creo_plugin/PluginState.h"
#include "creo_plugin/SettingsFile.h"
#include "platform/windows/win_faults.h"
#include "platform/windows/win_time.h"
#include "test_support.h"
#include "tests/fixtures/deep_folder.h"
#include "tests/fixtures/immutable_path.h"
#include "tests/fixtures/kept_beside.h"
#include "tests/fixtures/names_beside.h"
#include "tests/fixtures/replace_failure_cases.h"
#include "tests/fixtures/wine_replace_files.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A hold that a replace waits out passes at once: the pauses are recorded.
class SettingsSave : public testing_support::PluginTest {
protected:
    SettingsSave() { standin::setSleepMode(standin::SleepMode::Recorded); }
    ~SettingsSave() override {
        standin::clearFailures();
        standin::resetTime();
    }
    // Files in the working folder beside the settings file and `besides`,
    // but for Wine's own.
    bool leftovers(const std::vector<std::string>& besides = {}) const {
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            const std::string name = entry.path().filename().string();
#ifdef _WIN32
            if (testing_support::isWinesReplaceFile(name)) continue;
#endif
            if (name != "vellora9_plugin_settings.xml" &&
                std::find(besides.begin(), besides.end(), name) == besides.end()) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(SettingsSave, ReplacesTheFileWithTheNewSettings) {
    PluginState& state = *getPluginState();
    writeSettings(state);
    state.settings.upAxis = 4;
    writeSettings(state);
    EXPECT_NE(settingsFile().find("<upAxis>4</upAxis>"), std::string::npos);
    EXPECT_FALSE(leftovers());
}

// Every way Windows documents for a replace to fail: the settings file ends
// with the new or the earlier settings, and only when neither can come back
// are both kept beside it, named on standard error.
TEST_F(SettingsSave, EveryReplaceFailureEndsWithTheNewOrTheEarlierSettingsOrBothKept) {
    const auto path = folder_.path() / "vellora9_plugin_settings.xml";
    for (const testing_support::ReplaceFailure& failure : testing_support::kReplaceFailures) {
        SCOPED_TRACE(failure.what);
        PluginState& state = *getPluginState();
        state.settings.upAxis = 2;
        writeSettings(state);
        const std::string before = settingsFile();
        state.settings.upAxis = 5;
        testing_support::injectReplaceFailure(failure);
        testing::internal::CaptureStderr();
        writeSettings(state);
        const std::string told = testing::internal::GetCapturedStderr();
        standin::clearFailures();
        switch (failure.holds) {
        case testing_support::NameHolds::NewContent:
            EXPECT_NE(settingsFile().find("<upAxis>5</upAxis>"), std::string::npos);
            EXPECT_EQ(told, "");
            EXPECT_FALSE(leftovers());
            break;
        case testing_support::NameHolds::EarlierContent:
            EXPECT_EQ(settingsFile(), before);
            EXPECT_EQ(told, "") << "a failed save is not reported";
            EXPECT_FALSE(leftovers());
            break;
        case testing_support::NameHolds::Nothing: {
            EXPECT_FALSE(std::filesystem::exists(path));
            std::vector<std::filesystem::path> kept;
            for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) kept.push_back(entry.path());
            ASSERT_EQ(kept.size(), 2u);
            // The earlier settings first: ".bak" before ".tmp".
            std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.extension() < b.extension(); });
            EXPECT_EQ(testing_support::readBytes(kept[0]), before);
            EXPECT_NE(testing_support::readBytes(kept[1]).find("<upAxis>5</upAxis>"), std::string::npos);
            EXPECT_NE(told.find("the settings are kept in \""), std::string::npos) << told;
            for (const auto& file : kept) {
                EXPECT_NE(told.find(file.filename().string() + "\""), std::string::npos) << told;
                std::filesystem::remove(file);
            }
            break;
        }
        }
    }
}

// A file of that name may be another session's save in progress: it is
// neither written into nor moved into place.
TEST_F(SettingsSave, AnotherSavesFileBesideItIsLeftAlone) {
    const std::string foreign = "vellora9_plugin_settings.xml.tmp";
    testing_support::writeBytes(folder_.path() / foreign, "<half");
    writeSettings(*getPluginState());
    EXPECT_NE(settingsFile().find("<tessellationQuality>0.200000</tessellationQuality>"), std::string::npos);
    EXPECT_EQ(testing_support::readBytes(folder_.path() / foreign), "<half");
    EXPECT_FALSE(leftovers({foreign}));
}

// Two sessions saving in one working folder while a third reads the file:
// every read finds one whole settings file or the other.
TEST_F(SettingsSave, SavesAtOnceNeverShowAHalfFile) {
    PluginState& state = *getPluginState();
    writeSettings(state);
    const std::string first = settingsFile();
    state.settings.exportPath = std::wstring(1000, L'p');  // a file of another length
    state.settings.fraPath = std::wstring(1000, L'f');
    writeSettings(state);
    const std::string second = settingsFile();
    ASSERT_NE(first, second);

    PluginState one;
    one.settings = state.settings;
    one.settings.exportPath.clear();
    one.settings.fraPath.clear();
    std::atomic<int> running{2};
    auto saver = [&running](const PluginState& saved) {
        for (int i = 0; i < 300; ++i) writeSettings(saved);
        --running;
    };
    testing::internal::CaptureStderr();
    std::thread a(saver, std::cref(one));
    std::thread b(saver, std::cref(state));
    int reads = 0;
    int bad = 0;
    std::string firstBad;
    const auto path = folder_.path() / "vellora9_plugin_settings.xml";
    while (running > 0 && reads < 200000) {
        ++reads;
        std::ifstream in(path, std::ios::binary);
#ifdef _WIN32
        // Windows may refuse a reader while it moves a file into place:
        // no content is read then, neither empty nor half.
        if (!in.is_open()) continue;
#endif
        const std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (read != first && read != second && bad++ == 0) firstBad = read;
    }
    a.join();
    b.join();
    const std::vector<std::string> kept = testing_support::namesReportedKept(testing::internal::GetCapturedStderr());
    EXPECT_EQ(bad, 0) << "of " << reads << " reads, the first: \"" << firstBad << "\"";
#ifdef _WIN32
    // Another save may take the name between the two moves of a replace: the
    // files kept then are named.
    for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(folder_.path() / name)) << name;
    EXPECT_FALSE(leftovers(kept));
#else
    EXPECT_EQ(kept, std::vector<std::string>{});
    EXPECT_FALSE(leftovers());
#endif
}

// Whatever holds the names the save would write beside the file is left
// as it was, and the save goes to a new file under a name of its own.
TEST_F(SettingsSave, WhateverHoldsTheNameBesideIsLeftAsItWas) {
    PluginState& state = *getPluginState();
    writeSettings(state);
    const std::string path = (folder_.path() / "vellora9_plugin_settings.xml").string();
    const std::vector<std::string> planted = testing_support::nextNamesBeside(path, 2);
    testing_support::writeBytes(folder_.path() / planted[0], "<planted/>");
    std::filesystem::create_directory(folder_.path() / planted[1]);
    state.settings.upAxis = 4;
    writeSettings(state);
    EXPECT_NE(settingsFile().find("<upAxis>4</upAxis>"), std::string::npos);
    EXPECT_EQ(testing_support::readBytes(folder_.path() / planted[0]), "<planted/>");
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path() / planted[1]));
    std::filesystem::remove(folder_.path() / planted[0]);
    std::filesystem::remove(folder_.path() / planted[1]);
    EXPECT_FALSE(leftovers());
}

// Where no new file can be made beside it (an immutable folder, or one
// that refuses new files), a settings file that can be written is written
// in place: the change is not lost.
TEST_F(SettingsSave, FolderThatTakesNoNewFileHasTheFileWrittenInPlace) {
    for (const bool immutable : {true, false}) {
        SCOPED_TRACE(immutable ? "immutable folder" : "no new file allowed");
        PluginState& state = *getPluginState();
        state.settings.tessellationQuality = 0.2;
        writeSettings(state);
        state.settings.tessellationQuality = immutable ? 0.9 : 0.7;
#ifndef _WIN32
        std::optional<testing_support::ImmutablePath> locked;
        if (immutable) {
            locked.emplace(folder_.path().string());
            if (!locked->immutable()) continue;  // chattr cannot make this folder immutable here
        }
#else
        if (immutable) continue;
#endif
        if (!immutable) standin::failCall("CreateFileW", -1);
        writeSettings(state);
        standin::clearFailures();
        EXPECT_NE(settingsFile().find(immutable ? "<tessellationQuality>0.900000" : "<tessellationQuality>0.700000"),
                  std::string::npos)
            << settingsFile();
        EXPECT_FALSE(leftovers());
    }
}

#ifndef _WIN32
// The settings file stays as private, and as much its owner's, as it was.
TEST_F(SettingsSave, ReplacedFileKeepsItsModeAndOwner) {
    const bool root = ::geteuid() == 0;
    const std::string path = (folder_.path() / "vellora9_plugin_settings.xml").string();
    PluginState& state = *getPluginState();
    for (const mode_t mode : {0600, 0640, 0755}) {
        SCOPED_TRACE(std::to_string(mode));
        writeSettings(state);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        if (root) {
            ASSERT_EQ(::chown(path.c_str(), 12345, 23456), 0);
        }
        state.settings.upAxis = static_cast<int>(mode);
        writeSettings(state);
        EXPECT_NE(settingsFile().find("<upAxis>" + std::to_string(mode) + "</upAxis>"), std::string::npos);
        EXPECT_EQ(testing_support::modeOf(path), mode);
        if (root) {
            struct stat status {};
            ASSERT_EQ(::stat(path.c_str(), &status), 0);
            EXPECT_EQ(status.st_uid, 12345u);
            EXPECT_EQ(status.st_gid, 23456u);
        }
        EXPECT_FALSE(leftovers());
    }
}

// A read-only settings file is not replaced, as Windows refuses to, even
// for a user who could write it: the save fails and leaves it as it was.
TEST_F(SettingsSave, ReadOnlyFileIsRefusedAndUntouched) {
    PluginState& state = *getPluginState();
    writeSettings(state);
    const std::string path = (folder_.path() / "vellora9_plugin_settings.xml").string();
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const std::string before = settingsFile();
    state.settings.upAxis = 4;
    writeSettings(state);
    EXPECT_EQ(settingsFile(), before);
    EXPECT_EQ(testing_support::modeOf(path), 0444u);
    EXPECT_FALSE(leftovers());
}

// A settings file that is a link stays one, whether or not its file exists.
TEST_F(SettingsSave, LinkIsFollowedAndStays) {
    const auto kept = folder_.path() / "kept";
    ASSERT_TRUE(std::filesystem::create_directory(kept));
    const auto link = folder_.path() / "vellora9_plugin_settings.xml";
    ASSERT_EQ(::symlink("kept/settings.xml", link.c_str()), 0);
    PluginState& state = *getPluginState();
    for (const int axis : {3, 4}) {
        state.settings.upAxis = axis;
        writeSettings(state);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_NE(testing_support::readBytes(kept / "settings.xml").find("<upAxis>" + std::to_string(axis) + "</upAxis>"),
                  std::string::npos);
        EXPECT_FALSE(leftovers({"kept"}));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(kept), std::filesystem::directory_iterator()), 1);
    }
}
#endif

#ifdef _WIN32
// Plain paths stop short of MAX_PATH characters, and the name the save
// writes beside the settings file is longer than the file's own: a working
// folder where the settings file has the longest plain path still saves.
TEST_F(SettingsSave, WorkingFolderAtThePathLimitIsSaved) {
    const std::wstring name = L"vellora9_plugin_settings.xml";
    const std::filesystem::path folder =
        testing_support::deepFolder(std::filesystem::absolute(folder_.path()), 259 - 1 - name.size());
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ((folder / name).wstring().size(), 259u);
    std::filesystem::current_path(folder);
    PluginState& state = *getPluginState();
    state.settings.upAxis = 4;
    writeSettings(state);
    EXPECT_NE(testing_support::readBytes(folder / name).find("<upAxis>4</upAxis>"), std::string::npos);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1u) << "nothing stays beside the settings file";
}
#endif

}  // namespace
