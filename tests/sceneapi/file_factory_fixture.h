#pragma once
// The fixture of the scene-file factory tests: a scratch folder of its own,
// and no injected failure left behind for the next test.

#include "scene_test_support.h"

#include "LightFactory.h"
#include "noxSceneapi_oo.h"
#include "platform/windows/win_faults.h"
#include "platform/windows/win_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace scene_test {

// The names in a folder, UTF-8, sorted.
inline std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(testing_support::fsPath(folder))) {
        names.push_back(entry.path().filename().u8string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What a wrapper on a factory writes when nothing is described.
inline std::string headerBannerVersion() { return readFile(goldenPath("wrapper_header.vlb")); }

// What a wrapper on a factory of this name leaves behind.
inline void writeEmptyScene(const std::string& name) {
    nox::LightFileFactory factory(name);
    nox::noxSceneapi_oo wrapper(&factory);
}

// A hold that a replace waits out passes at once: the pauses are recorded.
class FileFactoryTest : public ::testing::Test {
protected:
    void SetUp() override { standin::setSleepMode(standin::SleepMode::Recorded); }
    void TearDown() override {
        standin::clearFailures();
        standin::resetTime();
    }
    TempDir dir_;
};

}  // namespace scene_test
