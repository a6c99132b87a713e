#pragma once
// The fixture of the scene-file factory tests: a scratch folder of its own,
// and no injected failure left behind for the next test.

#include "scene_test_support.h"

#include "platform/windows/win_faults.h"

#include <gtest/gtest.h>

namespace scene_test {

class FileFactoryTest : public ::testing::Test {
protected:
    void TearDown() override { standin::clearFailures(); }
    TempDir dir_;
};

}  // namespace scene_test
