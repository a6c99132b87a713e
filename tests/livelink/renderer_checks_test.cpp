// The renderer serves while it checks the scenes it stored: the check runs in
// a child process beside the serving loop (made slow here by
// --check-delay-ms), queries and scenes are taken meanwhile, every stored
// scene gets its outcome in turn, and the children end with the renderer.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/livelink/renderer_conversation.h"
#include "tests/livelink/temp_installation.h"

namespace {

using livelink_test::converse;
using livelink_test::kExitBoundMs;
using livelink_test::ping;
using livelink_test::sceneOnceChecked;
using livelink_test::sceneQuery;
using livelink_test::TempInstallation;

// How long the live library's scene query waits for its answer.
constexpr int kQueryLimitMs = 2000;
// A check that outlasts every test here.
constexpr char kEndlessCheckMs[] = "60000";

const std::string kGoodScene = "version 9\n\ngroup \"Bracket\" {\n}\n";
const std::string kBadScene = "group \"a\" {\n";

std::string liveScene(const std::string& scene) { return std::string(livelink::kLiveRequest) + " 4\n" + scene; }

std::string stored(pid_t pid, const std::string& scene) {
    return "READY 9 " + std::to_string(pid) + "\nSTORED " + std::to_string(scene.size()) + "\n";
}

// The scene query as the live library makes it; empty when it gave up.
std::string queryAsTheLibraryDoes(int port) {
    std::string xml;
    livelink::requestReply(port, livelink::kSceneRequest, xml, 1 << 20, kQueryLimitMs);
    return xml;
}

// Whether the renderer ended the connection (with nothing said) after a
// request it does not know. A check's child holding the renderer's sockets
// keeps it open as long as the check runs, far beyond the bound.
bool closedAtOnce(int port, const std::string& request) {
    const livelink::Socket socket = livelink::connectLoopback("127.0.0.1", port, kExitBoundMs);
    if (socket == livelink::kNoSocket) return false;
    livelink::sendAll(socket, request.data(), request.size());
    std::string reply = "<none>";
    const bool closed = livelink::receiveAll(socket, reply, 1024, livelink::Deadline(kExitBoundMs));
    livelink::closeSocket(socket);
    return closed && reply.empty();
}

TEST(RendererChecks, QueriesAndScenesAreTakenWhileASceneIsChecked) {
    TempInstallation install;
    const pid_t pid = install.startRenderer(9, {"--check-delay-ms", kEndlessCheckMs});
    ASSERT_GT(pid, 0);
    const int port = install.firstPort();
    EXPECT_EQ(converse(port, liveScene(kGoodScene)), stored(pid, kGoodScene));

    const std::string xml = queryAsTheLibraryDoes(port);
    EXPECT_NE(xml.find("<scene checking=\"1\">"), std::string::npos) << "answered while the check ran: " << xml;
    EXPECT_NE(xml.find("<modelset name=\"Bracket\" modelset=\"active\">"), std::string::npos) << xml;
    EXPECT_EQ(ping(port), "PONG 9 " + std::to_string(pid) + " " + std::to_string(port) + "\n");
    EXPECT_TRUE(closedAtOnce(port, "HELLO\n")) << "the check's child holds the renderer's sockets";
    EXPECT_EQ(converse(port, liveScene(kBadScene)), stored(pid, kBadScene));
    EXPECT_NE(sceneQuery(port).find("<scene checking=\"2\">"), std::string::npos);
    EXPECT_FALSE(livelink_test::fileExists(install.picturePath(pid, 1)));
    const std::vector<pid_t> checks = livelink_test::childrenOf(pid);
    EXPECT_EQ(checks.size(), 1u) << "one check at a time";

    // Asked to quit, it ends its checks rather than waiting for them.
    EXPECT_EQ(converse(port, std::string(livelink::kQuitRequest) + "\n"), "BYE\n");
    int status = -1;
    ASSERT_TRUE(TempInstallation::waitForExit(pid, kExitBoundMs, &status));
    EXPECT_TRUE(livelink_test::exitedWith(status, 0));
    for (const pid_t check : checks) EXPECT_TRUE(TempInstallation::waitForExit(check, kExitBoundMs)) << check;
}

// The first check outlasts the test, so the scenes stored after it wait
// behind it however slow the machine; quitting ends them all.
TEST(RendererChecks, ScenesStoredDuringACheckWaitForIt) {
    TempInstallation install;
    const pid_t pid = install.startRenderer(9, {"--check-delay-ms", kEndlessCheckMs});
    ASSERT_GT(pid, 0);
    const int port = install.firstPort();
    for (const std::string& scene : {kGoodScene, kBadScene, kGoodScene}) {
        EXPECT_EQ(converse(port, liveScene(scene)), stored(pid, scene));
    }
    const std::string xml = queryAsTheLibraryDoes(port);
    EXPECT_NE(xml.find("<scene checking=\"3\">"), std::string::npos) << "answered while they wait: " << xml;
    const std::vector<pid_t> checks = livelink_test::childrenOf(pid);
    EXPECT_EQ(checks.size(), 1u) << "one check at a time";

    EXPECT_EQ(converse(port, std::string(livelink::kQuitRequest) + "\n"), "BYE\n");
    ASSERT_TRUE(TempInstallation::waitForExit(pid, kExitBoundMs));
    for (const pid_t check : checks) EXPECT_TRUE(TempInstallation::waitForExit(check, kExitBoundMs)) << check;
}

TEST(RendererChecks, ScenesStoredDuringACheckAreCheckedInTurn) {
    TempInstallation install;
    const pid_t pid = install.startRenderer(9, {"--check-delay-ms", "1000"});
    ASSERT_GT(pid, 0);
    const int port = install.firstPort();
    for (const std::string& scene : {kGoodScene, kBadScene, kGoodScene}) {
        EXPECT_EQ(converse(port, liveScene(scene)), stored(pid, scene));
    }
    EXPECT_LE(livelink_test::childrenOf(pid).size(), 1u);

    const std::string xml = sceneOnceChecked(port);
    EXPECT_NE(xml.find("<scene status=\"scene 2 does not read back: "), std::string::npos) << xml;
    EXPECT_TRUE(livelink_test::fileExists(install.picturePath(pid, 1)));
    EXPECT_FALSE(livelink_test::fileExists(install.picturePath(pid, 2)));
    EXPECT_TRUE(livelink_test::fileExists(install.picturePath(pid, 3)));
    EXPECT_TRUE(livelink_test::childrenOf(pid).empty()) << "every check's child reaped";
}

// Idle while it checks, the renderer stays up; idle after the check, it ends.
TEST(RendererChecks, TheIdleTimeWaitsForTheCheck) {
    livelink_test::InstallationOptions options;
    options.renderer_idle_ms = 500;
    TempInstallation install(options);
    const pid_t pid = install.startRenderer(9, {"--check-delay-ms", "2500"});
    ASSERT_GT(pid, 0);
    const int port = install.firstPort();
    EXPECT_EQ(converse(port, liveScene(kGoodScene)), stored(pid, kGoodScene));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(TempInstallation::waitForExit(pid, 0)) << "ended while it checked";
    const std::string xml = sceneOnceChecked(port);
    EXPECT_EQ(xml.rfind("<vellora_scene>\n <scene>\n", 0), 0u) << "the check's end not awaited: " << xml;
    EXPECT_TRUE(livelink_test::fileExists(install.picturePath(pid, 1)));
    EXPECT_TRUE(TempInstallation::waitForExit(pid, kExitBoundMs));
}

}  // namespace
