/*
 * Turns a host and port into loopback socket addresses, connects to the first that answers, and
 * moves bytes under three kinds of bound: the socket's per-call timeout, a Deadline over a whole
 * exchange, and an idle limit that restarts whenever bytes move. requestReply chains these for one
 * exchange: connect, send the line, shut the send side so the peer reads an end, then read until
 * the peer closes. An interrupted call is retried throughout; any other error ends the operation
 * with false or -1.
 */
#include "platform/livelink/loopback.h"

#include <cstring>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#endif

namespace livelink {
namespace {

// Copies a sockaddr_in or sockaddr_in6 into the storage and records that type's own size, which
// the connect call takes as the address length.
template <typename SocketAddress>
Endpoint endpointOf(const SocketAddress& address) {
    Endpoint endpoint;
    std::memcpy(&endpoint.address, &address, sizeof address);
    endpoint.length = sizeof address;
    return endpoint;
}

Endpoint ipv4(const in_addr& address, int port) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    // htons puts the port in network byte order; loopbackEndpoints has already kept the port
    // within 1..65535, so the cast loses nothing.
    in.sin_port = htons(static_cast<uint16_t>(port));
    in.sin_addr = address;
    return endpointOf(in);
}

Endpoint ipv6(const in6_addr& address, int port) {
    sockaddr_in6 in{};
    in.sin6_family = AF_INET6;
    in.sin6_port = htons(static_cast<uint16_t>(port));
    in.sin6_addr = address;
    return endpointOf(in);
}

bool isLoopback4(const in_addr& address) { return (ntohl(address.s_addr) >> 24) == 127; }

bool isLoopback6(const in6_addr& address) {
    if (IN6_IS_ADDR_LOOPBACK(&address)) return true;
    if (!IN6_IS_ADDR_V4MAPPED(&address)) return false;
    return address.s6_addr[12] == 127;
}

// ASCII case only: the C library's case rules follow the locale.
bool isLocalhostName(const char* host) {
    static const char kName[] = "localhost";
    size_t length = std::strlen(host);
    // One trailing dot is dropped, so "localhost." is 9 bytes and compares as "localhost"; any
    // other length fails before the loop.
    if (length > 0 && host[length - 1] == '.') --length;
    if (length != sizeof kName - 1) return false;
    for (size_t i = 0; i < length; ++i) {
        const char c = host[i] >= 'A' && host[i] <= 'Z' ? static_cast<char>(host[i] - 'A' + 'a') : host[i];
        if (c != kName[i]) return false;
    }
    return true;
}

}  // namespace

std::vector<Endpoint> loopbackEndpoints(const char* host, int port) {
    std::vector<Endpoint> endpoints;
    // Port 0 or any port above 65535 does not fit the 16-bit port field, so it yields an empty
    // list, as does a null host.
    if (host == nullptr || port < 1 || port > 65535 || !socketsReady()) return endpoints;
    in_addr address4{};
    in6_addr address6{};
    // Numeric forms are tried first, so no name is ever resolved; a numeric address outside
    // loopback gives an empty list rather than reaching the name check.
    if (inet_pton(AF_INET, host, &address4) == 1) {
        if (isLoopback4(address4)) endpoints.push_back(ipv4(address4, port));
    } else if (inet_pton(AF_INET6, host, &address6) == 1) {
        if (isLoopback6(address6)) endpoints.push_back(ipv6(address6, port));
    } else if (isLocalhostName(host)) {
        address4.s_addr = htonl(INADDR_LOOPBACK);
        endpoints.push_back(ipv4(address4, port));
        endpoints.push_back(ipv6(in6addr_loopback, port));
    }
    return endpoints;
}

Socket connectEndpoint(const Endpoint& endpoint, int timeoutMs) {
    // Opened blocking; the timeouts set below and connectWithin bound each wait instead.
    const Socket socket = openStreamSocket(endpoint.address.ss_family, false);
    if (socket == kNoSocket) return kNoSocket;
    setTimeouts(socket, timeoutMs);
    if (!connectWithin(socket, reinterpret_cast<const sockaddr*>(&endpoint.address),
                       static_cast<int>(endpoint.length), timeoutMs)) {
        // Closed on a failed connect, so the caller only ever gets back a connected socket or
        // kNoSocket.
        closeSocket(socket);
        return kNoSocket;
    }
    return socket;
}

Socket connectLoopback(const char* host, int port, int timeoutMs) {
    for (const Endpoint& endpoint : loopbackEndpoints(host, port)) {
        const Socket socket = connectEndpoint(endpoint, timeoutMs);
        // The first endpoint that connects wins and no later one is tried; each attempt has the
        // full timeoutMs.
        if (socket != kNoSocket) return socket;
    }
    return kNoSocket;
}

bool sendAll(Socket socket, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const long sent = sendSome(socket, bytes, size);
        if (sent < 0) {
            // Only an interruption is retried; a timeout of the socket's send limit comes back as
            // another error and ends the send with false.
            if (lastSocketError() == SocketError::Interrupted) continue;
            return false;
        }
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

Deadline::Deadline(int timeoutMs) : end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs)) {}

int Deadline::remainingMs() const {
    // Rounded up, so 0.3 ms left reads as 1 and still gives a poll a wait; 0 means the deadline
    // has passed.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

namespace {

// pollSockets for one socket.
int pollOne(Socket socket, short events, int timeoutMs) {
    pollfd watched{};
    watched.fd = socket;
    watched.events = events;
    return pollSockets(&watched, 1, timeoutMs);
}

// Waits until the socket has bytes or an end to read; false when the
// deadline passes first. The receive timeout of the socket bounds each read
// on its own; this bounds all of them together.
bool awaitReadable(Socket socket, const Deadline& deadline) {
    for (;;) {
        const int left = deadline.remainingMs();
        // Checked on each pass, so repeated interruptions cannot stretch the wait; each retry
        // polls only for what is left.
        if (left == 0) return false;
        const int ready = pollOne(socket, POLLIN, left);
        if (ready > 0) return true;
        // Poll's 0 means its timeout, that is the deadline, ran out with nothing to read.
        if (ready == 0) return false;
        if (lastSocketError() != SocketError::Interrupted) return false;
    }
}

// One receive once bytes are there; the count as recv gives it.
long receiveWithin(Socket socket, void* buffer, size_t size, const Deadline& deadline) {
    for (;;) {
        if (!awaitReadable(socket, deadline)) return -1;
        const long received = receiveSome(socket, buffer, size);
        // A count of 0 (the peer closed) is returned as is; an interrupted recv goes back to
        // waiting under the same deadline.
        if (received >= 0 || lastSocketError() != SocketError::Interrupted) return received;
    }
}

}  // namespace

bool sendWhileMoving(Socket socket, const void* data, size_t size, int idleLimitMs) {
    const char* bytes = static_cast<const char*>(data);
    // Each byte taken restarts the wait; the socket's own send timeout would
    // restart at every partial send, however long it had waited.
    Deadline idle(idleLimitMs);
    while (size > 0) {
        const long sent = sendSomeNow(socket, bytes, size);
        if (sent > 0) {
            bytes += sent;
            size -= static_cast<size_t>(sent);
            idle = Deadline(idleLimitMs);
            continue;
        }
        // A zero count is treated like WouldBlock: nothing was taken, so the idle wait goes on.
        const SocketError reason = sent < 0 ? lastSocketError() : SocketError::WouldBlock;
        if (reason == SocketError::Interrupted) continue;
        if (reason != SocketError::WouldBlock) return false;
        const int left = idle.remainingMs();
        if (left == 0) return false;
        // Waits for room in the send buffer for at most the rest of the idle window; a poll
        // timeout just loops back, and the check of left above then ends the send.
        if (pollOne(socket, POLLOUT, left) < 0 && lastSocketError() != SocketError::Interrupted) return false;
    }
    return true;
}

bool awaitReadableWhileTaken(Socket socket, int idleLimitMs) {
    // How often the queue is looked at; the limit itself is far longer.
    constexpr int kLookEveryMs = 50;
    uint64_t queued = 0;
    // Taken once before waiting; where the system tells no queue, told stays false and the idle
    // deadline is never restarted.
    const bool told = sendQueueMark(socket, queued);
    Deadline idle(idleLimitMs);
    for (;;) {
        const int left = idle.remainingMs();
        if (left == 0) return false;
        // Polls in 50 ms steps so the queue can be read between them; with 30 ms left the last
        // poll waits only 30.
        const int ready = pollOne(socket, POLLIN, left < kLookEveryMs ? left : kLookEveryMs);
        if (ready > 0) return true;
        if (ready < 0 && lastSocketError() != SocketError::Interrupted) return false;
        uint64_t now = 0;
        // Any change of the figure, up or down, counts as the peer having taken bytes, and the
        // idle window starts again.
        if (told && sendQueueMark(socket, now) && now != queued) {
            queued = now;
            idle = Deadline(idleLimitMs);
        }
    }
}

bool receiveAll(Socket socket, std::string& reply, size_t limit, const Deadline& deadline) {
    reply.clear();
    char buffer[16384];
    for (;;) {
        const long received = receiveWithin(socket, buffer, sizeof buffer, deadline);
        if (received == 0) return true;
        if (received < 0) return false;
        // Checked before appending, so the reply never grows past limit; a reply of exactly limit
        // bytes is accepted.
        if (reply.size() + static_cast<size_t>(received) > limit) return false;
        reply.append(buffer, static_cast<size_t>(received));
    }
}

bool receiveLine(Socket socket, std::string& line, size_t limit, const Deadline& deadline) {
    line.clear();
    char c = 0;
    // Byte by byte: what follows the line is not this reader's.
    while (line.size() <= limit) {
        // An end of the connection (0) before the newline fails the line, as do an error and the
        // deadline.
        if (receiveWithin(socket, &c, 1, deadline) <= 0) return false;
        if (c == '\n') return true;
        line += c;
    }
    return false;
}

bool requestReply(int port, const std::string& line, std::string& reply, size_t limit, int timeoutMs) {
    reply.clear();
    const Deadline deadline(timeoutMs);
    // Always the IPv4 loopback address; the Deadline made above already runs, so connect and send
    // time is taken from what the reply read has left.
    const Socket socket = connectLoopback("127.0.0.1", port, timeoutMs);
    if (socket == kNoSocket) return false;
    const std::string request = line + "\n";
    bool ok = sendAll(socket, request.data(), request.size());
    if (ok) {
        // Its result is not checked.
        shutdownSend(socket);
        // An empty reply counts as failure: the renderer answered nothing.
        ok = receiveAll(socket, reply, limit, deadline) && !reply.empty();
    }
    closeSocket(socket);
    // A partial reply is cleared, so a caller never sees part of one.
    if (!ok) reply.clear();
    return ok;
}

bool loopbackPortFree(int port) {
    const Socket socket = openStreamSocket(AF_INET, false);
    if (socket == kNoSocket) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool free = ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    closeSocket(socket);
    return free;
}

}  // namespace livelink
