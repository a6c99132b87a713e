// A peer that doles its answer out one byte at a time, each byte well within
// the time limit, the whole answer well beyond it: the limit bounds the whole
// wait, so the answer counts as none. The same answer sent at once is taken.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "importers/sceneapi/dev/velloralive_loader.h"
#include "importers/sceneapi/noxScene_api.h"
#include "platform/livelink/loopback.h"
#include "platform/livelink/socket_calls.h"
#include "platform/livelink/wire_protocol.h"
#include "tests/livelink/loopback_probe.h"
#include "tests/livelink/temp_installation.h"

namespace {

using livelink::Socket;
using livelink_test::listenOnLoopback;
using livelink_test::ScopedEnv;
using livelink_test::TempInstallation;

constexpr int kLimitMs = 1000;
constexpr int kGapMs = 200;  // a fifth of the limit between two bytes

// Accepts one connection on a loopback port, reads its request line, then
// answers with `answer` (trickled a byte per kGapMs, or at once). With
// `storedAtEnd` it first takes the scene until the sender shuts its side and
// then answers "STORED <bytes of the scene>". With `stalls` it answers and
// then takes nothing more until it is stopped.
class SlowPeer {
public:
    SlowPeer(std::string answer, bool trickled, bool storedAtEnd = false, bool stalls = false)
        : answer_(std::move(answer)), trickled_(trickled), storedAtEnd_(storedAtEnd), stalls_(stalls) {
        listener_ = listenOnLoopback(port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~SlowPeer() {
        stopping_ = true;
        thread_.join();
        livelink::closeSocket(listener_);
    }
    int port() const { return port_; }

private:
    // Closing or shutting a listener wakes no accept on Windows: the peer
    // looks for a caller until it is told to stop.
    bool awaitCaller() const {
        while (!stopping_) {
            pollfd watched{};
            watched.fd = listener_;
            watched.events = POLLIN;
            if (livelink::pollSockets(&watched, 1, 20) > 0) return true;
        }
        return false;
    }

    void serve() {
        if (!awaitCaller()) return;
        const Socket peer = ::accept(listener_, nullptr, nullptr);
        if (peer == livelink::kNoSocket) return;
        char c = 0;
        while (livelink::receiveSome(peer, &c, 1) == 1 && c != '\n') {
        }
        if (storedAtEnd_) {
            send(peer, "READY 9 1\n");
            size_t scene = 0;
            char buffer[4096];
            for (long n; (n = livelink::receiveSome(peer, buffer, sizeof buffer)) > 0;) scene += static_cast<size_t>(n);
            answer_ = std::string(livelink::kStoredReply) + " " + std::to_string(scene) + "\n";
        }
        if (trickled_) {
            for (const char byte : answer_) {
                if (!send(peer, std::string(1, byte))) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(kGapMs));
            }
        } else {
            send(peer, answer_);
        }
        while (stalls_ && !stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        livelink::shutdownSend(peer);
        char rest[4096];
        while (livelink::receiveSome(peer, rest, sizeof rest) > 0) {
        }
        livelink::closeSocket(peer);
    }
    static bool send(Socket socket, const std::string& text) {
        return livelink::sendAll(socket, text.data(), text.size());
    }

    std::string answer_;
    bool trickled_;
    bool storedAtEnd_;
    bool stalls_;
    Socket listener_ = livelink::kNoSocket;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

TEST(SlowPeer, AQueryReplyTrickledPastTheLimitIsNoReply) {
    const std::string reply = "<instances></instances>";  // 23 bytes: over four limits when trickled
    for (const bool trickled : {false, true}) {
        SlowPeer peer(reply, trickled);
        std::string received;
        EXPECT_EQ(livelink::requestReply(peer.port(), livelink::kSceneRequest, received, 1024, kLimitMs), !trickled);
        EXPECT_EQ(received, trickled ? "" : reply);
    }
}

TEST(SlowPeer, AReadyLineTrickledPastTheLimitIsNoRenderer) {
    TempInstallation install;
    ScopedEnv timeout("VELLORA_LIVELINK_TIMEOUT_MS", std::to_string(kLimitMs));
    noxScene_api* scene = nox_get_scene_api(7, 20);
    ASSERT_NE(scene, nullptr);
    for (const bool trickled : {false, true}) {
        SlowPeer peer("READY 9 12345\n", trickled);
        EXPECT_EQ(scene->connect("127.0.0.1", peer.port(), 1), !trickled);
        scene->disconnect();
    }
    unload_live_library();
}

TEST(SlowPeer, AStoredLineTrickledPastTheLimitIsNoConfirmation) {
    TempInstallation install;
    ScopedEnv timeout("VELLORA_LIVELINK_TIMEOUT_MS", std::to_string(kLimitMs));
    noxScene_api* scene = nox_get_scene_api(7, 20);
    ASSERT_NE(scene, nullptr);
    for (const bool trickled : {false, true}) {
        SlowPeer peer("", trickled, true);
        ASSERT_TRUE(scene->connect("127.0.0.1", peer.port(), 1));
        scene->version(9);
        EXPECT_EQ(scene->disconnect(), !trickled);
    }
    unload_live_library();
}

// A peer that answers and then takes nothing: the sender's bytes stop at
// the limit, the link breaks instead of hanging, and the writer goes on.
TEST(SlowPeer, APeerThatTakesNothingBreaksTheLinkAtTheLimit) {
    TempInstallation install;
    ScopedEnv timeout("VELLORA_LIVELINK_TIMEOUT_MS", std::to_string(kLimitMs));
    noxScene_api* scene = nox_get_scene_api(7, 20);
    ASSERT_NE(scene, nullptr);
    // Through the generic function type: a function of the module by name.
    const auto linkState = reinterpret_cast<int (*)(noxScene_api*)>(
        reinterpret_cast<void (*)()>(GetProcAddress(live_loader->module, "vellora_live_standin_link_state")));
    ASSERT_NE(linkState, nullptr);
    constexpr int kBroken = 2;
    SlowPeer peer("READY 9 1\n", false, false, true);
    ASSERT_TRUE(scene->connect("127.0.0.1", peer.port(), 1));
    // Far more than the socket buffers (and any pipe on the way) take.
    std::vector<float> points(3 * 100000, 2.5f);
    const noxScene_array mesh{points.data(), 100000};
    for (int i = 0; i < 40 && linkState(scene) != kBroken; ++i) {
        scene->set_parameter("vertices", noxScene_value_type::ARRAY | noxScene_value_type::FLOAT3, &mesh);
    }
    EXPECT_EQ(linkState(scene), kBroken);
    EXPECT_FALSE(scene->disconnect());
    unload_live_library();
}

// A renderer that takes a scene steadily but slowly: a read every hundredth
// of the limit, so small that what the sockets still hold when the scene ends
// (sized on this machine) takes it some three limits to drain. Each byte it
// takes restarts the wait, also for its answer, so the link holds and the
// renderer confirms all. Where the system tells no send queue, the wait for
// the answer is one fixed limit for all the sockets still hold: there the
// limit is doubled and the reads are large, so the scene (some 12 MB) still
// outlasts the limit while its end drains within one.
TEST(SlowPeer, APeerThatKeepsReadingSlowlyKeepsTheLink) {
    bool queueTold = false;
    {
        const Socket probe = livelink::openStreamSocket(AF_INET, false);
        uint64_t mark = 0;
        queueTold = livelink::sendQueueMark(probe, mark);
        livelink::closeSocket(probe);
    }
    // Some 1.2 MB of text each.
    constexpr size_t kMeshBytes = 1200000;
    int limitMs = 2 * kLimitMs;
    size_t readSize = 64 * 1024;
    size_t sceneBytes = 10 * kMeshBytes;
    if (queueTold) {
        const size_t held = livelink_test::bytesHeldForAStalledPeer();
        ASSERT_GT(held, 0u);
        limitMs = kLimitMs;
        readSize = std::max<size_t>(held / 300, 1024);
        sceneBytes = 2 * held;  // twice what the sockets hold in all
    }
    TempInstallation install;
    ScopedEnv timeout("VELLORA_LIVELINK_TIMEOUT_MS", std::to_string(limitMs));
    noxScene_api* scene = nox_get_scene_api(7, 20);
    ASSERT_NE(scene, nullptr);
    int port = 0;
    const Socket listener = listenOnLoopback(port);
    ASSERT_GT(port, 0);
    std::thread reader([listener, readSize, limitMs] {
        const Socket peer = ::accept(listener, nullptr, nullptr);
        if (peer == livelink::kNoSocket) return;
        char c = 0;
        while (livelink::receiveSome(peer, &c, 1) == 1 && c != '\n') {
        }
        const std::string ready = "READY 9 1\n";
        livelink::sendAll(peer, ready.data(), ready.size());
        size_t taken = 0;
        std::vector<char> chunk(readSize);
        for (long n; (n = livelink::receiveSome(peer, chunk.data(), chunk.size())) > 0;) {
            taken += static_cast<size_t>(n);
            std::this_thread::sleep_for(std::chrono::milliseconds(limitMs / 100));
        }
        const std::string stored = std::string(livelink::kStoredReply) + " " + std::to_string(taken) + "\n";
        livelink::sendAll(peer, stored.data(), stored.size());
        livelink::shutdownSend(peer);
        livelink::closeSocket(peer);
    });
    ASSERT_TRUE(scene->connect("127.0.0.1", port, 1));
    std::vector<float> points(3 * 100000, 2.5f);
    const noxScene_array mesh{points.data(), 100000};
    for (size_t sent = 0; sent < sceneBytes; sent += kMeshBytes) {
        scene->set_parameter("vertices", noxScene_value_type::ARRAY | noxScene_value_type::FLOAT3, &mesh);
    }
    EXPECT_TRUE(scene->disconnect()) << "the link broke under a renderer that kept reading";
    reader.join();
    livelink::closeSocket(listener);
    unload_live_library();
}

TEST(SlowPeer, AListenerWithAFullQueueIsNoRendererWithinTheLimit) {
    int port = 0;
    const Socket listener = listenOnLoopback(port);
    ASSERT_GT(port, 0);
    std::vector<Socket> queued;
    bool turnedAway = false;
    for (int i = 0; i < 16 && !turnedAway; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const Socket caller = livelink::connectLoopback("127.0.0.1", port, kGapMs);
        if (caller == livelink::kNoSocket) {
            turnedAway = true;
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        } else {
            queued.push_back(caller);
        }
    }
    EXPECT_TRUE(turnedAway);
    std::string reply;
    EXPECT_FALSE(livelink::requestReply(port, livelink::kPingRequest, reply, 64, kLimitMs));
    for (const Socket caller : queued) livelink::closeSocket(caller);
    livelink::closeSocket(listener);
}

}  // namespace
