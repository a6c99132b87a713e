// The host's renderer installation: hosts started together on one
// installation each set it up, reuse what is in place, and leave one
// consistent installation behind.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/host_paths.h"
#include "platform/host/renderer_setup.h"
#include "platform/windows/win_services.h"
#include "tests/fixtures/scratch.h"
#include "tests/host/installation_registry.h"

namespace {

namespace fs = std::filesystem;
using testing_support::installationNumber;
using testing_support::installationText;

// Each test gets two scratch files standing for the live library and the renderer program. The
// destructor empties the shared registry so values written by one test cannot be seen by the next.
class RendererSetup : public ::testing::Test {
protected:
    RendererSetup() {
        library_ = testing_support::fsPath(scratch_.file("live_library", "the live library"));
        program_ = testing_support::fsPath(scratch_.file("renderer_program", "the renderer"));
    }
    ~RendererSetup() override { standin::registry().clear(); }

    // Checks what a finished setup must leave at root. The library goes into root/bin under a
    // fixed name: a copy on Windows, compared by content, and a symlink to library_ elsewhere.
    // registry.reg must name root/bin and the program. The port block must be firstPort through
    // firstPort + 5, so 47000 gives a maximum of 47005.
    void expectConsistent(const fs::path& root, int firstPort) {
        const fs::path placed = root / "bin" / "noxvelloralive6_64.so";
#ifdef _WIN32
        EXPECT_EQ(testing_support::readFile(host::utf8Of(placed)), "the live library");
#else
        EXPECT_EQ(fs::read_symlink(placed), library_);
#endif
        const fs::path registryFile = root / "registry.reg";
        EXPECT_EQ(installationText(registryFile, L"BinFolder"), host::wideOf(root / "bin"));
        EXPECT_EQ(installationText(registryFile, L"BinName"), host::wideOf(program_));
        EXPECT_EQ(installationNumber(registryFile, L"LiveLinkPort"), static_cast<DWORD>(firstPort));
        EXPECT_EQ(installationNumber(registryFile, L"LiveLinkMaxPort"), static_cast<DWORD>(firstPort + 5));
        // A name containing ".part" in either folder would be an unfinished write. This runs only
        // after every setup has returned, so none may remain.
        for (const fs::path& folder : {root, root / "bin"}) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << "left behind: " << entry.path();
            }
        }
    }

    testing_support::ScratchDir scratch_;
    fs::path library_;
    fs::path program_;
};

TEST_F(RendererSetup, TwoSetUpsAtOnceBothSucceedAndAgree) {
    // Twenty rounds, each on its own root, so every round races on a new, empty installation.
    for (int round = 0; round < 20; ++round) {
        const fs::path root = testing_support::fsPath(scratch_.at("installation" + std::to_string(round)));
        // Each thread adds one and spins until both have, so the two setUpRenderer calls begin as
        // close together as the scheduler allows.
        std::atomic<int> ready{0};
        host::RendererSetup setups[2];
        std::string errors[2];
        // Each slot is written only by thread h and read only after both joins.
        bool done[2] = {false, false};
        std::vector<std::thread> hosts;
        for (int h = 0; h < 2; ++h) {
            // h is captured by value because the loop variable changes before the thread may read
            // it.
            hosts.emplace_back([&, h] {
                ++ready;
                while (ready < 2) std::this_thread::yield();
                done[h] = host::setUpRenderer(root, library_, program_, setups[h], errors[h]);
            });
        }
        for (std::thread& thread : hosts) thread.join();
        ASSERT_TRUE(done[0]) << errors[0];
        ASSERT_TRUE(done[1]) << errors[1];
        // Both hosts must end up with the one port block and scene folder, whichever of them wrote
        // the installation.
        EXPECT_EQ(setups[0].firstPort, setups[1].firstPort) << "one block of ports for the installation";
        EXPECT_EQ(setups[0].sceneFolder, setups[1].sceneFolder);
        expectConsistent(root, setups[0].firstPort);
    }
}

TEST_F(RendererSetup, ASetUpInPlaceIsReusedAndAStaleOneReplaced) {
    const fs::path root = testing_support::fsPath(scratch_.at("installation"));
    host::RendererSetup first;
    std::string error;
    // The first call builds the installation; its registry bytes are kept to compare against after
    // a second call with the same inputs.
    ASSERT_TRUE(host::setUpRenderer(root, library_, program_, first, error)) << error;
    const std::string registryBytes = testing_support::readFile(host::utf8Of(root / "registry.reg"));
    host::RendererSetup again;
    ASSERT_TRUE(host::setUpRenderer(root, library_, program_, again, error)) << error;
    EXPECT_EQ(again.firstPort, first.firstPort);
    // Byte-for-byte equality shows the second call reused the registry file instead of writing it
    // again.
    EXPECT_EQ(testing_support::readFile(host::utf8Of(root / "registry.reg")), registryBytes);
    expectConsistent(root, first.firstPort);

    // An installation of another renderer program is set up afresh.
    const fs::path other = testing_support::fsPath(scratch_.file("other_renderer", "another renderer"));
    host::RendererSetup moved;
    // Same root and library but a different program: BinName must now name the new program.
    ASSERT_TRUE(host::setUpRenderer(root, library_, other, moved, error)) << error;
    EXPECT_EQ(installationText(root / "registry.reg", L"BinName"), host::wideOf(other));
}

}  // namespace
