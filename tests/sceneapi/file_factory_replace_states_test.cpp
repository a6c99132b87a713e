// Every way Windows documents for a replace to fail, met by a scene at its
// close: the file's name ends with the new scene or the earlier file, and
// only when neither can come back are both kept beside it, under names the
// close tells.

#include "file_factory_fixture.h"
#include "scene_test_support.h"

#include "LightFactory.h"
#include "noxSceneapi_oo.h"
#include "platform/windows/win_utf8.h"
#include "tests/fixtures/replace_failure_cases.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using scene_test::headerBannerVersion;
using scene_test::namesIn;
using scene_test::readFile;
using testing_support::NameHolds;

// Content distinct from the header the scene writes, so reading the file tells which of the two
// the name holds.
const std::string kEarlier = "an earlier scene, which must survive\n";

using FileReplaceStates = scene_test::FileFactoryTest;

// Converts to UTF-8 and keeps what follows the last slash or backslash, e.g. "dir\\a.tmp" gives
// "a.tmp"; with neither, npos + 1 wraps to 0 and the whole string is kept.
std::string fileNameOf(const std::wstring& path) {
    const std::string utf8 = standin::toUtf8(path);
    return utf8.substr(utf8.find_last_of("\\/") + 1);
}

TEST_F(FileReplaceStates, TheNameHoldsTheNewOrTheEarlierFileOrBothAreKeptAndNamed) {
    int folders = 0;
    for (const testing_support::ReplaceFailure& failure : testing_support::kReplaceFailures) {
        SCOPED_TRACE(failure.what);
        // Each failure case gets its own folder "1", "2", …, so files kept beside one case never
        // show up in the next case's name list.
        const std::string folder = dir_.file(std::to_string(++folders));
        ASSERT_TRUE(testing_support::makeFolder(folder));
        const std::string path = folder + "/scene.vlb";
        testing_support::writeFile(path, kEarlier);

        // The wrapper's scope writes the scene before the failure is injected, so the injected
        // failure meets only the replace at release.
        nox::LightFileFactory factory(path);
        { nox::noxSceneapi_oo wrapper(&factory); }
        testing_support::injectReplaceFailure(failure);
        ::testing::internal::CaptureStderr();
        std::string message;
        try {
            // A failed close throws; message stays empty when release succeeds.
            factory.release();
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        const std::string told = ::testing::internal::GetCapturedStderr();
        // Cleared after the close so the injected failure cannot reach later cases or tests.
        standin::clearFailures();
        const nox::FileEnding& ending = factory.ending();

        switch (failure.holds) {
        case NameHolds::NewContent:
            EXPECT_EQ(ending.kind, nox::FileEnding::Written);
            EXPECT_EQ(message, "");
            EXPECT_EQ(readFile(path), headerBannerVersion());
            EXPECT_EQ(namesIn(folder), std::vector<std::string>{"scene.vlb"});
            break;
        case NameHolds::EarlierContent: {
            EXPECT_EQ(ending.kind, nox::FileEnding::NotWritten);
            EXPECT_EQ(message, "could not close file");
            // The expected reason follows the injected error: the plain failure gives EACCES, any
            // other error gives EIO.
            const int reason = failure.error == standin::kPlainFailure ? EACCES : EIO;
            EXPECT_EQ(told, std::string("closing file: ") + std::strerror(reason) + "\n");
            EXPECT_EQ(readFile(path), kEarlier);
            EXPECT_EQ(namesIn(folder), std::vector<std::string>{"scene.vlb"});
            break;
        }
        case NameHolds::Nothing: {
            // ASSERT because the kept paths read below are only set for this ending.
            ASSERT_EQ(ending.kind, nox::FileEnding::KeptBeside);
            EXPECT_EQ(message, "could not close file");
            EXPECT_EQ(told, std::string("closing file: ") + std::strerror(EIO) + "\nthe scene is kept in \"" +
                                standin::toUtf8(ending.keptScene) + "\" and the earlier file in \"" +
                                standin::toUtf8(ending.keptEarlier) + "\"\n");
            // The close reports full paths; only their file parts are looked up inside the case's
            // folder.
            const std::string scene = fileNameOf(ending.keptScene);
            const std::string earlier = fileNameOf(ending.keptEarlier);
            EXPECT_EQ(readFile(folder + "/" + scene), headerBannerVersion());
            EXPECT_EQ(readFile(folder + "/" + earlier), kEarlier);
            EXPECT_FALSE(testing_support::pathExists(path));
            std::vector<std::string> kept{scene, earlier};
            // Sorted, matching the order of the other name lists these tests compare against.
            std::sort(kept.begin(), kept.end());
            EXPECT_EQ(namesIn(folder), kept);
            break;
        }
        }
    }
}

}  // namespace
