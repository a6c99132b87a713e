#pragma once
// The fixture of the Windows file-call tests: a scratch folder of its own,
// files made in it, and no injected failure left for the next test.

#include "platform/windows/win_faults.h"
#include "tests/fixtures/scratch.h"

#include <gtest/gtest.h>

#include <string>

class WinFilesystemTest : public ::testing::Test {
protected:
    void TearDown() override { standin::clearFailures(); }

    std::string file(const std::string& name, const std::string& content) const {
        const std::string path = scratch_.at(name);
        testing_support::writeFile(path, content);
        return path;
    }
    static std::wstring wide(const std::string& path) { return testing_support::widen(path); }

    testing_support::ScratchDir scratch_;
};
