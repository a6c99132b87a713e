// Exports to one file at once: each scene goes to the name the user gave and
// to no other, and the file holds one whole scene afterwards.
//
// What each system does in this race: here a writer may replace the file
// while the other still holds it open to check it, and the open file is then
// a removed one that the kernel names "scene.vlb (deleted)"; no writer may
// take that for the target's name. On Windows the open check's handle does
// not let the file be deleted, so the other writer's replace fails while it
// is open: that export reports the failure, and the file stays whole. Wine
// does the same, but its ReplaceFileW first makes a file of its own beside
// the target to hold the replaced file, and leaves it when the replace
// fails: those names are Wine's, not ours. A replace moves the earlier file
// aside before it moves the new one in, and another writer may take the
// name in between: the first writer then keeps both its files beside the
// name and says so, which is all it can know.

#include "file_factory_fixture.h"
#include "tests/fixtures/kept_beside.h"
#include "tests/fixtures/wine_replace_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using scene_test::namesIn;
using scene_test::readFile;

using FileRace = scene_test::FileFactoryTest;

TEST_F(FileRace, ExportsAtOnceLeaveOnlyTheNamedFileWhole) {
    const std::string path = dir_.file("scene.vlb");
    const std::string scenes[] = {std::string(4000, 'a') + "\n", std::string(3000, 'b') + "\n"};
    constexpr int kExports = 1500;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::atomic<int> finished{0};
    std::atomic<int> failed{0};
    auto exporter = [&](const std::string& scene) {
        for (int i = 0; i < kExports && std::chrono::steady_clock::now() < deadline; ++i) {
            try {
                nox::LightFileFactory factory(path);
                factory.create()->write_text(scene.c_str());
                factory.release();
                ++finished;
            } catch (const std::runtime_error&) {
                ++failed;
            }
        }
    };
    ::testing::internal::CaptureStderr();
    std::thread first(exporter, scenes[0]);
    std::thread second(exporter, scenes[1]);
    first.join();
    second.join();
    const std::string told = ::testing::internal::GetCapturedStderr();

    std::vector<std::string> names = namesIn(dir_.path());
    const std::vector<std::string> kept = testing_support::namesReportedKept(told);
#ifdef _WIN32
    names.erase(std::remove_if(names.begin(), names.end(), testing_support::isWinesReplaceFile), names.end());
    for (const std::string& name : kept) {
        const auto found = std::find(names.begin(), names.end(), name);
        EXPECT_NE(found, names.end()) << name << " was reported kept";
        if (found != names.end()) names.erase(found);
    }
#else
    EXPECT_EQ(kept, std::vector<std::string>{});
#endif
    EXPECT_EQ(names, std::vector<std::string>{"scene.vlb"});
    const std::string content = readFile(path);
    EXPECT_TRUE(content == scenes[0] || content == scenes[1]) << content.size() << " bytes";
    EXPECT_GT(finished, 0);
#ifndef _WIN32
    EXPECT_EQ(failed, 0) << "of " << finished + failed;
#endif
}

}  // namespace
