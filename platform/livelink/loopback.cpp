#include "platform/livelink/loopback.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/time.h>
#include <unistd.h>

namespace livelink {
namespace {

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

bool isLocalhostName(const char* host) {
    size_t length = std::strlen(host);
    if (length > 0 && host[length - 1] == '.') --length;
    return length == 9 && strncasecmp(host, "localhost", 9) == 0;
}

void setTimeouts(int socket, int timeoutMs) {
    timeval limit{};
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_usec = (timeoutMs % 1000) * 1000;
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

}  // namespace

std::vector<Endpoint> loopbackEndpoints(const char* host, int port) {
    std::vector<Endpoint> endpoints;
    if (host == nullptr || port < 1 || port > 65535) return endpoints;
    in_addr address4{};
    in6_addr address6{};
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

int connectEndpoint(const Endpoint& endpoint, int timeoutMs) {
    const int family = endpoint.address.ss_family;
    const int socket = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return -1;
    setTimeouts(socket, timeoutMs);
    int result;
    do {
        result = ::connect(socket, reinterpret_cast<const sockaddr*>(&endpoint.address), endpoint.length);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

int connectLoopback(const char* host, int port, int timeoutMs) {
    for (const Endpoint& endpoint : loopbackEndpoints(host, port)) {
        const int socket = connectEndpoint(endpoint, timeoutMs);
        if (socket >= 0) return socket;
    }
    return -1;
}

bool sendAll(int socket, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t sent = ::send(socket, bytes, size, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

Deadline::Deadline(int timeoutMs) : end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs)) {}

int Deadline::remainingMs() const {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

namespace {

// Waits until the socket has bytes or an end to read; false when the
// deadline passes first. The receive timeout of the socket bounds each read
// on its own; this bounds all of them together.
bool awaitReadable(int socket, const Deadline& deadline) {
    for (;;) {
        const int left = deadline.remainingMs();
        if (left == 0) return false;
        pollfd watched{socket, POLLIN, 0};
        const int ready = ::poll(&watched, 1, left);
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) return false;
    }
}

// One receive once bytes are there; the count as recv gives it.
ssize_t receiveSome(int socket, void* buffer, size_t size, const Deadline& deadline) {
    for (;;) {
        if (!awaitReadable(socket, deadline)) return -1;
        const ssize_t received = ::recv(socket, buffer, size, 0);
        if (received >= 0 || errno != EINTR) return received;
    }
}

}  // namespace

bool receiveAll(int socket, std::string& reply, size_t limit, const Deadline& deadline) {
    reply.clear();
    char buffer[16384];
    for (;;) {
        const ssize_t received = receiveSome(socket, buffer, sizeof buffer, deadline);
        if (received == 0) return true;
        if (received < 0) return false;
        if (reply.size() + static_cast<size_t>(received) > limit) return false;
        reply.append(buffer, static_cast<size_t>(received));
    }
}

bool receiveLine(int socket, std::string& line, size_t limit, const Deadline& deadline) {
    line.clear();
    char c = 0;
    // Byte by byte: what follows the line is not this reader's.
    while (line.size() <= limit) {
        if (receiveSome(socket, &c, 1, deadline) <= 0) return false;
        if (c == '\n') return true;
        line += c;
    }
    return false;
}

bool requestReply(int port, const std::string& line, std::string& reply, size_t limit, int timeoutMs) {
    reply.clear();
    const Deadline deadline(timeoutMs);
    const int socket = connectLoopback("127.0.0.1", port, timeoutMs);
    if (socket < 0) return false;
    const std::string request = line + "\n";
    bool ok = sendAll(socket, request.data(), request.size());
    if (ok) {
        ::shutdown(socket, SHUT_WR);
        ok = receiveAll(socket, reply, limit, deadline) && !reply.empty();
    }
    ::close(socket);
    if (!ok) reply.clear();
    return ok;
}

}  // namespace livelink
