#include "platform/livelink/live_connection.h"

#include "platform/livelink/loopback.h"
#include "platform/livelink/wire_protocol.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace livelink {
namespace {

constexpr size_t kStreamBuffer = 65536;
constexpr int kDefaultTimeoutMs = 5000;

// How long a renderer may take to answer or to take bytes before the link
// counts as broken; VELLORA_LIVELINK_TIMEOUT_MS overrides it.
int linkTimeoutMs() {
    const char* text = std::getenv("VELLORA_LIVELINK_TIMEOUT_MS");
    if (text == nullptr) return kDefaultTimeoutMs;
    const long value = std::strtol(text, nullptr, 10);
    return value > 0 && value <= 600000 ? static_cast<int>(value) : kDefaultTimeoutMs;
}

}  // namespace

LiveConnection::LiveConnection() : timeoutMs_(linkTimeoutMs()) {
    cookie_io_functions_t functions{};
    functions.write = &LiveConnection::writeToLink;
    stream_ = fopencookie(this, "w", functions);
    if (stream_ != nullptr) setvbuf(stream_, nullptr, _IOFBF, kStreamBuffer);
}

LiveConnection::~LiveConnection() {
    if (stream_ != nullptr) std::fclose(stream_);
    dropSocket();
}

bool LiveConnection::open(const char* host, int port, int mode) {
    if (socket_ >= 0) close();
    // Whatever was written before the link exists is not the renderer's.
    if (stream_ != nullptr) std::fflush(stream_);
    broken_ = false;
    sent_ = 0;
    for (const Endpoint& endpoint : loopbackEndpoints(host, port)) {
        const Deadline deadline(timeoutMs_);
        const int socket = connectEndpoint(endpoint, timeoutMs_);
        if (socket < 0) continue;
        const std::string request = std::string(kLiveRequest) + " " + std::to_string(mode) + "\n";
        std::string answer;
        if (sendAll(socket, request.data(), request.size()) &&
            receiveLine(socket, answer, kMaxRequestLine, deadline) &&
            answer.compare(0, 6, "READY ") == 0) {
            socket_ = socket;
            return true;
        }
        ::close(socket);
    }
    return false;
}

bool LiveConnection::close() {
    if (socket_ < 0) return false;
    if (stream_ != nullptr) std::fflush(stream_);
    bool confirmed = false;
    if (!broken_ && ::shutdown(socket_, SHUT_WR) == 0) {
        std::string answer;
        const std::string expected = std::string(kStoredReply) + " " + std::to_string(sent_);
        confirmed = receiveLine(socket_, answer, kMaxRequestLine, Deadline(timeoutMs_)) && answer == expected;
        if (!confirmed) broken_ = true;
    }
    dropSocket();
    return confirmed;
}

LinkState LiveConnection::state() const {
    if (broken_) return LinkState::Broken;
    return socket_ >= 0 ? LinkState::Connected : LinkState::Unconnected;
}

ssize_t LiveConnection::writeToLink(void* cookie, const char* data, size_t size) {
    static_cast<LiveConnection*>(cookie)->send(data, size);
    // Always all taken: a lost renderer must not put the writer's stream
    // into an error state that would outlive the link.
    return static_cast<ssize_t>(size);
}

void LiveConnection::send(const char* data, size_t size) {
    if (socket_ < 0 || broken_) return;
    if (sendAll(socket_, data, size)) {
        sent_ += size;
    } else {
        broken_ = true;
    }
}

void LiveConnection::dropSocket() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
}

}  // namespace livelink
