// Saving the settings never leaves the file half written: the new content
// goes beside it and replaces it in one step, or the old file stays whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "creo_plugin/PluginState.h"
#include "creo_plugin/SettingsFile.h"
#include "platform/windows/win_faults.h"
#include "test_support.h"

namespace {

class SettingsSave : public testing_support::PluginTest {
protected:
    ~SettingsSave() override { standin::clearFailures(); }
    bool leftovers() const { return std::filesystem::exists(folder_.path() / "vellora9_plugin_settings.xml.tmp"); }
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
    for (const char* failing : {"MoveFileExW", "_wfopen"}) {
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

TEST_F(SettingsSave, ALeftoverOfAnInterruptedSaveIsOverwritten) {
    testing_support::writeBytes(folder_.path() / "vellora9_plugin_settings.xml.tmp", "<half");
    writeSettings(*getPluginState());
    EXPECT_NE(settingsFile().find("<tessellationQuality>0.200000</tessellationQuality>"), std::string::npos);
    EXPECT_FALSE(leftovers());
}

}  // namespace
