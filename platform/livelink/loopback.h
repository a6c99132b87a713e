#pragma once
// Loopback-only TCP for the live link: a host is accepted only when it names
// this machine's loopback interface, so nothing else is ever contacted and no
// name service is ever asked.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/livelink/socket_calls.h"

namespace livelink {

struct Endpoint {
    sockaddr_storage address{};
    socklen_t length = 0;
};

// The loopback endpoints a host stands for: a numeric loopback address
// (127.0.0.0/8, ::1, IPv4-mapped 127.x) or the name "localhost". Empty for
// any other host, for a null host and for a port outside 1..65535.
std::vector<Endpoint> loopbackEndpoints(const char* host, int port);

// A connected stream socket (not inherited by child processes, send and
// receive timeouts set), or kNoSocket.
Socket connectEndpoint(const Endpoint& endpoint, int timeoutMs);
Socket connectLoopback(const char* host, int port, int timeoutMs);

// Sends everything; never raises SIGPIPE. False once the peer is gone or a
// timeout struck.
bool sendAll(Socket socket, const void* data, size_t size);

// Sends everything, however slowly the peer takes it; false once the peer is
// gone or no byte has moved for `idleLimitMs`. Never raises SIGPIPE.
bool sendWhileMoving(Socket socket, const void* data, size_t size, int idleLimitMs);

// The moment by which a whole exchange must be over, however the peer doles
// its bytes out.
class Deadline {
public:
    explicit Deadline(int timeoutMs);
    // Milliseconds left, 0 once it has passed.
    int remainingMs() const;

private:
    std::chrono::steady_clock::time_point end_;
};

// Reads until the peer closes, keeping at most `limit` bytes; false on error,
// when the reply would exceed the limit or when the deadline passes first.
bool receiveAll(Socket socket, std::string& reply, size_t limit, const Deadline& deadline);

// Waits until the socket has bytes or an end to read, however slowly the
// peer takes what this side still has queued for it; false once nothing
// came and no queued byte has moved for `idleLimitMs`. Where the system
// tells no queue the limit bounds the whole wait.
bool awaitReadableWhileTaken(Socket socket, int idleLimitMs);

// Reads one line (without its "\n") of at most `limit` bytes, and nothing
// after it; false on error, at a longer line or when the deadline passes.
bool receiveLine(Socket socket, std::string& line, size_t limit, const Deadline& deadline);

// One request line to a renderer on 127.0.0.1 and its whole reply, all
// within `timeoutMs`; false when the renderer cannot be reached, answers
// nothing or takes longer.
bool requestReply(int port, const std::string& line, std::string& reply, size_t limit, int timeoutMs);

// Whether a socket could bind this port on 127.0.0.1 now, so that a
// renderer's port range can be chosen where nothing listens.
bool loopbackPortFree(int port);

}  // namespace livelink
