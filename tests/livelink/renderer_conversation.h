#pragma once
// Conversations with a renderer process on its port, as the renderer tests
// hold them: one request and everything answered, and the scene query once
// the renderer has checked every scene it stored.

#include <chrono>
#include <string>
#include <thread>

#include "platform/livelink/loopback.h"
#include "platform/livelink/socket_calls.h"
#include "platform/livelink/wire_protocol.h"

namespace livelink_test {

// A renderer that ends does so within this, even on a loaded machine; only a
// hang outlasts it.
constexpr int kExitBoundMs = 10000;

// One conversation on a renderer's port: sends the bytes, optionally shuts
// the sending side, and returns everything the renderer answered until it
// closed (or the timeout struck).
inline std::string converse(int port, const std::string& bytes, bool shutWrite = true, int timeoutMs = 2000) {
    const livelink::Socket socket = livelink::connectLoopback("127.0.0.1", port, timeoutMs);
    if (socket == livelink::kNoSocket) return "<no connection>";
    livelink::sendAll(socket, bytes.data(), bytes.size());
    if (shutWrite) livelink::shutdownSend(socket);
    std::string reply;
    // Generous: the renderer may still be reading a large scene.
    livelink::receiveAll(socket, reply, 1 << 20, livelink::Deadline(5 * timeoutMs));
    livelink::closeSocket(socket);
    return reply;
}

inline std::string ping(int port) { return converse(port, std::string(livelink::kPingRequest) + "\n"); }

inline std::string sceneQuery(int port) { return converse(port, std::string(livelink::kSceneRequest) + "\n"); }

// The scene query's reply once no stored scene is being checked any more
// (its <scene> element without "checking"); the last reply when that takes
// longer than the bound.
inline std::string sceneOnceChecked(int port, int boundMs = 60000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    std::string xml = sceneQuery(port);
    while (xml.find(" checking=\"") != std::string::npos && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        xml = sceneQuery(port);
    }
    return xml;
}

}  // namespace livelink_test
