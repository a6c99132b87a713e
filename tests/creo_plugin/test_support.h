#pragma once
// Shared by the plug-in's tests: a private working folder (the settings file
// lives in the current directory), file helpers and golden files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "creo_plugin/PluginState.h"
#include "platform/toolkit/session.h"
#include "tests/fixtures/scratch.h"

namespace testing_support {

// Makes a fresh folder the current directory for the life of the object.
class WorkingFolder {
public:
    WorkingFolder() : previous_(std::filesystem::current_path()), path_(scratch_.path()) {
        std::filesystem::current_path(path_);
    }
    ~WorkingFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    ScratchDir scratch_;
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

inline std::string readBytes(const std::filesystem::path& path) { return readFile(path.string()); }

inline void writeBytes(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::filesystem::path dataPath(const std::string& name) {
    return std::filesystem::path(VELLORA_TEST_DATA_DIR) / "creo_plugin" / name;
}

inline std::filesystem::path resourcePath(const std::string& name) {
    return std::filesystem::path(VELLORA_TEST_DATA_DIR) / ".." / ".." / "resources" / name;
}

// Compares with a golden file byte for byte; gtest shows a line diff. With
// VELLORA_UPDATE_GOLDEN=1 in the environment the golden file is rewritten.
inline void expectMatchesGolden(const std::string& actual, const std::string& goldenName) {
    const std::filesystem::path golden = dataPath(goldenName);
    if (const char* update = std::getenv("VELLORA_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
        writeBytes(golden, actual);
    }
    ASSERT_TRUE(std::filesystem::exists(golden)) << golden;
    EXPECT_EQ(actual, readBytes(golden)) << "differs from " << golden;
}

// The same for a file written in text mode: the golden file holds "\n" line
// ends, the file what the system's text mode makes of them.
inline void expectMatchesTextGolden(const std::string& actual, const std::string& goldenName) {
    const std::filesystem::path golden = dataPath(goldenName);
    ASSERT_TRUE(std::filesystem::exists(golden)) << golden;
    EXPECT_EQ(actual, testing_support::textModeBytes(readBytes(golden))) << "differs from " << golden;
}

// A test that starts and ends with an empty TOOLKIT session.
class SessionTest : public ::testing::Test {
protected:
    SessionTest() { standin::toolkit::session().reset(); }
    ~SessionTest() override { standin::toolkit::session().reset(); }
};

// Every plug-in test starts with a fresh TOOLKIT session, no plug-in state
// and an empty working folder.
class PluginTest : public SessionTest {
protected:
    PluginTest() { releasePluginState(); }
    ~PluginTest() override { releasePluginState(); }

    std::string settingsFile() const { return readBytes(folder_.path() / "vellora9_plugin_settings.xml"); }
    void putSettingsFile(const std::string& content) const {
        writeBytes(folder_.path() / "vellora9_plugin_settings.xml", content);
    }

    WorkingFolder folder_;
};

}  // namespace testing_support
