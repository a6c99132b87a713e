// Saving the settings never leaves the file half written: the new content
// goes beside it and replaces it in one step, or the old file stays whole.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <thread>
#include <string>

#include "creo_plugin/PluginState.h"
#include "creo_plugin/SettingsFile.h"
#include "platform/windows/win_faults.h"
#include "test_support.h"

namespace {

class SettingsSave : public testing_support::PluginTest {
protected:
    ~SettingsSave() override { standin::clearFailures(); }
    // Files in the working folder beside the settings file and `besides`.
    bool leftovers(const std::string& besides = "") const {
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            const std::string name = entry.path().filename().string();
            if (name != "vellora9_plugin_settings.xml" && name != besides) return true;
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

TEST_F(SettingsSave, AFailureOnTheWayLeavesTheEarlierFileWhole) {
    for (const char* failing : {"ReplaceFileW", "_wfopen"}) {
        PluginState& state = *getPluginState();
        state.settings.upAxis = 2;
        writeSettings(state);
        const std::string before = settingsFile();
        state.settings.upAxis = 5;
        standin::failCall(failing);
        writeSettings(state);
        EXPECT_EQ(settingsFile(), before) << failing;
        EXPECT_FALSE(leftovers()) << failing;
        EXPECT_EQ(state.settings.upAxis, 5) << "the settings stay in memory";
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
    EXPECT_FALSE(leftovers(foreign));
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
    EXPECT_EQ(bad, 0) << "of " << reads << " reads, the first: \"" << firstBad << "\"";
    EXPECT_FALSE(leftovers());
}

#ifdef _WIN32
// Plain paths stop short of MAX_PATH characters, and the name the save
// writes beside the settings file is longer than the file's own: a working
// folder where the settings file has the longest plain path still saves.
TEST_F(SettingsSave, WorkingFolderAtThePathLimitIsSaved) {
    const std::wstring name = L"vellora9_plugin_settings.xml";
    std::filesystem::path folder = std::filesystem::absolute(folder_.path());
    const std::size_t wanted = 259 - 1 - name.size();
    ASSERT_NE(folder.wstring().size() + 1, wanted) << "no folder of one character fits";
    // Folders of their own keep each name within what a folder entry takes.
    while (folder.wstring().size() < wanted) {
        const std::size_t need = wanted - folder.wstring().size();
        folder /= std::wstring(need > 101 ? 50 : need - 1, L'w');
        ASSERT_TRUE(std::filesystem::create_directory(folder));
    }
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
