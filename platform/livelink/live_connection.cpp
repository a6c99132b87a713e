/*
 * Links a C stream to a renderer's socket. The LinkStream's sink is `send`, which passes bytes to
 * the socket while a link is open, counts them, and marks the link broken on the first failed
 * send. Outside the sink, the link's state is read and changed only inside settled(), so it never
 * races with the sink. `open` does a one-line handshake with a loopback renderer, and `close`
 * half-closes the socket and expects the renderer to report the exact count of bytes it stored.
 */
#include "platform/livelink/live_connection.h"

#include "platform/livelink/loopback.h"
#include "platform/livelink/wire_protocol.h"

#include <cstdlib>
#include <string>

namespace livelink {
namespace {

constexpr int kDefaultTimeoutMs = 5000;

// How long a renderer may take to answer or to take bytes before the link
// counts as broken; VELLORA_LIVELINK_TIMEOUT_MS overrides it.
int linkTimeoutMs() {
    const char* text = std::getenv("VELLORA_LIVELINK_TIMEOUT_MS");
    if (text == nullptr) return kDefaultTimeoutMs;
    const long value = std::strtol(text, nullptr, 10);
    // Only 1 to 600000 ms is accepted. Text that is not a number parses as 0, so "abc" falls back
    // to 5000.
    return value > 0 && value <= 600000 ? static_cast<int>(value) : kDefaultTimeoutMs;
}

}  // namespace

LiveConnection::LiveConnection()
    : timeoutMs_(linkTimeoutMs()),
      stream_(std::make_unique<LinkStream>([this](const char* data, size_t size) { send(data, size); })) {}

LiveConnection::~LiveConnection() {
    // Closing the stream first lets its last buffered bytes pass through send while the socket is
    // still open. Only after that is the socket dropped.
    stream_.reset();
    dropSocket();
}

bool LiveConnection::open(const char* host, int port, int mode) {
    if (socket_ != kNoSocket) close();
    // Whatever was written before the link exists is not the renderer's.
    if (stream() != nullptr) std::fflush(stream());
    bool linked = false;
    stream_->settled([&] {
        broken_ = false;
        sent_ = 0;
        for (const Endpoint& endpoint : loopbackEndpoints(host, port)) {
            // The deadline starts before connecting and also bounds the wait for the answer line
            // on this endpoint.
            const Deadline deadline(timeoutMs_);
            const Socket socket = connectEndpoint(endpoint, timeoutMs_);
            if (socket == kNoSocket) continue;
            const std::string request = std::string(kLiveRequest) + " " + std::to_string(mode) + "\n";
            std::string answer;
            if (sendAll(socket, request.data(), request.size()) &&
                receiveLine(socket, answer, kMaxRequestLine, deadline) &&
                answer.compare(0, 6, "READY ") == 0) {
                socket_ = socket;
                linked = true;
                // Returning leaves the lambda, which ends the loop over endpoints with this socket
                // kept.
                return;
            }
            closeSocket(socket);
        }
    });
    return linked;
}

bool LiveConnection::close() {
    if (socket_ == kNoSocket) return false;
    // Flushing first means every pending byte has been sent and counted in sent_ before the
    // renderer's count is compared.
    if (stream() != nullptr) std::fflush(stream());
    bool confirmed = false;
    stream_->settled([&] {
        if (!broken_ && shutdownSend(socket_)) {
            std::string answer;
            // Example: after 4096 bytes, the reply must be exactly kStoredReply followed by "
            // 4096".
            const std::string expected = std::string(kStoredReply) + " " + std::to_string(sent_);
            // The sockets may still hold megabytes for a slow renderer: the
            // wait for its answer counts from the last byte it took.
            confirmed = awaitReadableWhileTaken(socket_, timeoutMs_) &&
                        receiveLine(socket_, answer, kMaxRequestLine, Deadline(timeoutMs_)) && answer == expected;
            // A renderer that gives the wrong answer, or none, leaves the state Broken until the
            // next open.
            if (!confirmed) broken_ = true;
        }
        // The socket is dropped whether or not the renderer confirmed.
        dropSocket();
    });
    return confirmed;
}

LinkState LiveConnection::state() const {
    LinkState state = LinkState::Unconnected;
    stream_->settled([&] {
        // Broken wins over Connected, because the socket may still be open after a failed send.
        if (broken_) {
            state = LinkState::Broken;
        } else if (socket_ != kNoSocket) {
            state = LinkState::Connected;
        }
    });
    return state;
}

uint64_t LiveConnection::bytesSent() const {
    uint64_t sent = 0;
    stream_->settled([&] { sent = sent_; });
    return sent;
}

void LiveConnection::send(const char* data, size_t size) {
    // Once the link is broken, later bytes are dropped without being counted, so sent_ holds only
    // the bytes that went out.
    if (socket_ == kNoSocket || broken_) return;
    if (sendWhileMoving(socket_, data, size, timeoutMs_)) {
        sent_ += size;
    } else {
        broken_ = true;
    }
}

void LiveConnection::dropSocket() {
    closeSocket(socket_);
    socket_ = kNoSocket;
}

}  // namespace livelink
