#pragma once
// Loopback sockets for tests: a listener on a free port, and what the sockets
// of one link hold for a peer that reads nothing (it differs by system and
// machine, so tests that must outgrow it ask).

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#endif

#include <cstddef>
#include <vector>

#include "platform/livelink/loopback.h"
#include "platform/livelink/socket_calls.h"

namespace livelink_test {

// A listener on a free loopback port with room for one waiting caller; the
// port is left 0 on failure.
inline livelink::Socket listenOnLoopback(int& port) {
    const livelink::Socket listener = livelink::openStreamSocket(AF_INET, false);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listener, 1) == 0) {
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    return listener;
}

// The bytes a sender gets rid of on one loopback link before it must wait
// for a peer that takes none; 0 when no link could be made.
inline std::size_t bytesHeldForAStalledPeer() {
    int port = 0;
    const livelink::Socket listener = listenOnLoopback(port);
    const livelink::Socket sender = port > 0 ? livelink::connectLoopback("127.0.0.1", port, 2000) : livelink::kNoSocket;
    const livelink::Socket peer = sender != livelink::kNoSocket ? livelink::acceptConnection(listener)
                                                                : livelink::kNoSocket;
    std::size_t held = 0;
    if (peer != livelink::kNoSocket) {
        const std::vector<char> chunk(64 * 1024, 'x');
        // Buffers may grow while they fill: done once they take nothing for
        // a while.
        for (;;) {
            const long sent = livelink::sendSomeNow(sender, chunk.data(), chunk.size());
            if (sent > 0) {
                held += static_cast<std::size_t>(sent);
                continue;
            }
            pollfd watched{};
            watched.fd = sender;
            watched.events = POLLOUT;
            if (livelink::pollSockets(&watched, 1, 300) <= 0) break;
        }
    }
    livelink::closeSocket(peer);
    livelink::closeSocket(sender);
    livelink::closeSocket(listener);
    return held;
}

}  // namespace livelink_test
