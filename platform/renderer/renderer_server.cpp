#include "platform/renderer/renderer_server.h"

#include "platform/livelink/announcement.h"
#include "platform/livelink/wire_protocol.h"
#include "platform/renderer/received_scene_file.h"
#include "platform/renderer/scene_outline.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>
#endif

namespace renderer {
namespace {

constexpr int kDrainLimitMs = 2000;
// A renderer ended by --exit-in-scene, as by a kill.
constexpr int kKilledExitCode = 137;

using livelink::kNoSocket;
using livelink::Socket;
using livelink::SocketError;

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t processId() {
#ifdef _WIN32
    return static_cast<int64_t>(GetCurrentProcessId());
#else
    return static_cast<int64_t>(getpid());
#endif
}

// Folders made here are the user's alone: scenes are the user's models.
void makeFolders(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path made;
    try {
        for (const fs::path& part : fs::path(folder)) {
            made /= part;
            if (fs::create_directory(made, error)) fs::permissions(made, fs::perms::owner_all, error);
        }
    } catch (const std::exception&) {
        // Some C++ runtimes throw on odd names even here; storing then fails
        // and says so.
    }
}

// A busy port must fail to bind, so that the scan moves on to the next.
// POSIX: SO_REUSEADDR only lets a port in TIME_WAIT be bound again.
// Windows: SO_REUSEADDR would share a port another process listens on, and
// SO_EXCLUSIVEADDRUSE keeps others from sharing ours.
void keepPortToItself(Socket socket) {
    const int on = 1;
#ifdef _WIN32
    setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
#else
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
#endif
}

Socket listenOn(int port) {
    const Socket socket = livelink::openStreamSocket(AF_INET, true);
    if (socket == kNoSocket) return kNoSocket;
    keepPortToItself(socket);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(socket, SOMAXCONN) != 0) {
        livelink::closeSocket(socket);
        return kNoSocket;
    }
    return socket;
}

int boundPort(Socket socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

}  // namespace

struct RendererServer::Connection {
    enum class Phase { Request, Scene, Reply, Drain };

    Socket socket = kNoSocket;
    Phase phase = Phase::Request;
    std::string request;
    ReceivedSceneFile scene;
    unsigned sceneNumber = 0;
    uint64_t received = 0;
    SceneOutline outline;
    std::string out;
    size_t sent = 0;
    bool quitAfterReply = false;
    bool peerClosed = false;
    int64_t phaseSinceMs = 0;
};

RendererServer::RendererServer(RendererOptions options)
    : options_(std::move(options)), checks_(options_.check_delay_ms) {
    for (const std::string& name : options_.active_sets) modelSets_.add(name, true);
    for (const std::string& name : options_.inactive_sets) modelSets_.add(name, false);
}

RendererServer::~RendererServer() {
    for (auto& connection : connections_) closeConnection(*connection);
    for (const unsigned number : checks_.stop()) {
        std::fprintf(stderr, "vellora_renderer: scene %u not checked: the renderer stopped\n", number);
    }
    livelink::closeSocket(listener_);
    if (!announcement_.empty()) std::remove(announcement_.c_str());
}

bool RendererServer::start(std::string& error) {
    for (int port = options_.first_port; port <= options_.last_port && listener_ == kNoSocket; ++port) {
        listener_ = listenOn(port);
    }
    if (listener_ == kNoSocket) {
        error = "no free port in " + std::to_string(options_.first_port) + "-" + std::to_string(options_.last_port);
        return false;
    }
    port_ = boundPort(listener_);
    makeFolders(options_.scene_dir);
    if (!options_.announce) {
        lastActivityMs_ = nowMs();
        return true;
    }
    announcement_ = livelink::writeAnnouncement(options_.announce_dir, options_.version_major, port_);
    if (announcement_.empty()) {
        error = "cannot announce in " + options_.announce_dir;
        return false;
    }
    lastActivityMs_ = nowMs();
    return true;
}

void RendererServer::run(volatile std::sig_atomic_t* stop) {
    std::vector<pollfd> polled;
    while (!quitRequested_ && (stop == nullptr || *stop == 0)) {
        const int64_t now = nowMs();
        // A scene being received keeps the renderer up however long the
        // sender thinks between its calls; its end (or its sender's) ends it.
        // So does a scene being checked.
        for (const auto& connection : connections_) {
            if (connection->phase == Connection::Phase::Scene) lastActivityMs_ = now;
        }
        if (checks_.pending() > 0) lastActivityMs_ = now;
        const int64_t idleLeft = options_.idle_ms - (now - lastActivityMs_);
        if (idleLeft <= 0) break;
        polled.clear();
        // At the connection limit, or with as many scenes waiting for their
        // check as are kept, newcomers wait in the listen queue.
        const short listening = connections_.size() < kMaxConnections && checks_.hasRoom() ? POLLIN : 0;
        polled.push_back(pollfd{listener_, listening, 0});
        for (auto& connection : connections_) {
            short events = connection->peerClosed ? 0 : POLLIN;
            if (connection->phase == Connection::Phase::Reply) events |= POLLOUT;
            polled.push_back(pollfd{connection->socket, events, 0});
        }
        // The running check's report wakes the loop as a socket does.
        pollfd check{};
        if (checks_.pollEntry(check)) polled.push_back(check);
        int waitMs = static_cast<int>(std::min<int64_t>(idleLeft, 200));
        if (checks_.lookAgainWithinMs() >= 0) waitMs = std::min(waitMs, checks_.lookAgainWithinMs());
        const int ready = livelink::pollSockets(polled.data(), polled.size(), waitMs);
        if (ready < 0 && livelink::lastSocketError() != SocketError::Interrupted) break;
        // Connections are only added after this pass, so indices stay valid.
        for (size_t i = 1; ready > 0 && i <= connections_.size(); ++i) {
            Connection& connection = *connections_[i - 1];
            if (polled[i].revents & (POLLIN | POLLHUP | POLLERR)) readFrom(connection);
            if (connection.socket != kNoSocket && (polled[i].revents & POLLOUT)) writeTo(connection);
        }
        // A peer that never finishes its request, or never closes after the
        // reply, must not hold a connection slot for long.
        for (auto& connection : connections_) {
            if (connection->socket == kNoSocket) continue;
            const int64_t age = nowMs() - connection->phaseSinceMs;
            if ((connection->phase == Connection::Phase::Request && age > options_.request_timeout_ms) ||
                (connection->phase == Connection::Phase::Drain && age > kDrainLimitMs)) {
                closeConnection(*connection);
            }
        }
        connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                          [](const std::unique_ptr<Connection>& c) { return c->socket == kNoSocket; }),
                           connections_.end());
        recordChecks();
        if (ready > 0 && (polled[0].revents & POLLIN)) acceptAll();
    }
}

void RendererServer::acceptAll() {
    while (connections_.size() < kMaxConnections && checks_.hasRoom()) {
        const Socket socket = livelink::acceptConnection(listener_);
        if (socket == kNoSocket) return;
        lastActivityMs_ = nowMs();
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        connection->phaseSinceMs = nowMs();
        connections_.push_back(std::move(connection));
    }
}

void RendererServer::readFrom(Connection& connection) {
    char buffer[65536];
    for (;;) {
        const long received = livelink::receiveSome(connection.socket, buffer, sizeof buffer);
        if (received < 0) {
            const SocketError reason = livelink::lastSocketError();
            if (reason == SocketError::Interrupted) continue;
            if (reason == SocketError::WouldBlock) return;
            // Reset by the peer: what arrived of a scene is kept.
            closeConnection(connection);
            return;
        }
        lastActivityMs_ = nowMs();
        if (received == 0) {
            switch (connection.phase) {
            case Connection::Phase::Scene: finishScene(connection); break;
            case Connection::Phase::Reply: connection.peerClosed = true; break;  // the reply still goes out
            default: closeConnection(connection); break;
            }
            return;
        }
        const char* data = buffer;
        size_t size = static_cast<size_t>(received);
        if (connection.phase == Connection::Phase::Request) {
            const char* end = static_cast<const char*>(std::memchr(data, '\n', size));
            const size_t taken = end != nullptr ? static_cast<size_t>(end - data) : size;
            if (connection.request.size() + taken > livelink::kMaxRequestLine) {
                closeConnection(connection);
                return;
            }
            connection.request.append(data, taken);
            if (end == nullptr) continue;
            data = end + 1;
            size -= taken + 1;
            handleRequest(connection, connection.request);
            if (connection.socket == kNoSocket) return;
        }
        if (connection.phase == Connection::Phase::Scene) {
            receiveScene(connection, data, size);
            if (connection.socket == kNoSocket) return;
        }
        // Anything after a request line other than a scene is ignored.
    }
}

void RendererServer::handleRequest(Connection& connection, const std::string& line) {
    const std::string live = std::string(livelink::kLiveRequest) + " ";
    if (line.compare(0, live.size(), live) == 0) {
        if (options_.refuse_live) {
            closeConnection(connection);
            return;
        }
        const std::string path = options_.scene_dir + "/renderer_" + std::to_string(processId()) + "_scene_" +
                                 std::to_string(++scenesReceived_) + ".txt";
        connection.sceneNumber = scenesReceived_;
        if (!connection.scene.open(path)) {
            std::fprintf(stderr, "vellora_renderer: cannot store scene in %s\n", path.c_str());
            closeConnection(connection);
            return;
        }
        connection.phase = Connection::Phase::Scene;
        // Tells the sender it reached a renderer; a fresh socket takes a line.
        const std::string ready = "READY " + std::to_string(options_.version_major) + " " + std::to_string(processId()) + "\n";
        if (livelink::sendSome(connection.socket, ready.data(), ready.size()) != static_cast<long>(ready.size())) {
            closeConnection(connection);
        }
    } else if (line == livelink::kSceneRequest) {
        reply(connection, sceneXml(options_.version_major, modelSets_, sceneStatus_, checks_.pending()));
    } else if (line == livelink::kPingRequest) {
        reply(connection, "PONG " + std::to_string(options_.version_major) + " " + std::to_string(processId()) + " " +
                              std::to_string(port_) + "\n");
    } else if (line == livelink::kQuitRequest) {
        connection.quitAfterReply = true;
        reply(connection, "BYE\n");
    } else {
        closeConnection(connection);
    }
}

void RendererServer::receiveScene(Connection& connection, const char* data, size_t size) {
    if (size == 0) return;
    if (options_.exit_in_scene != 0 && connection.sceneNumber == options_.exit_in_scene) std::_Exit(kKilledExitCode);
    if (options_.stall_in_scene != 0 && connection.sceneNumber == options_.stall_in_scene) {
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
    if (connection.received + size > options_.max_scene_bytes) {
        // Too big to keep: what fits stays stored, the sender is cut off.
        const size_t fits = static_cast<size_t>(options_.max_scene_bytes - connection.received);
        connection.scene.write(data, fits);
        connection.scene.end();
        std::fprintf(stderr, "vellora_renderer: scene beyond %llu bytes cut off\n",
                     static_cast<unsigned long long>(options_.max_scene_bytes));
        closeConnection(connection);
        return;
    }
    connection.received += size;
    connection.scene.write(data, size);
    std::vector<std::string> opened;
    connection.outline.feed(data, size, opened);
    for (const std::string& name : opened) modelSets_.add(name, true);
}

void RendererServer::finishScene(Connection& connection) {
    // Under its own name before the reply: whoever the reply reaches finds
    // the whole scene there.
    const bool stored = connection.scene.end();
    if (!stored) std::fprintf(stderr, "vellora_renderer: scene %u not fully stored\n", connection.sceneNumber);
    reply(connection, std::string(livelink::kStoredReply) + " " + std::to_string(connection.received) + "\n");
    if (stored) checks_.add(connection.scene.path(), connection.sceneNumber);
}

// A scene that does not read back is reported, in the log and in the status
// of every later scene query; one that does gets its preview picture.
void RendererServer::recordChecks() {
    for (const CheckOutcome& outcome : checks_.collect()) {
        lastActivityMs_ = nowMs();
        if (!outcome.check.readsBack) {
            sceneStatus_ = "scene " + std::to_string(outcome.number) + " does not read back: " + outcome.check.problem;
            std::fprintf(stderr, "vellora_renderer: %s\n", sceneStatus_.c_str());
        } else if (!outcome.check.problem.empty()) {
            std::fprintf(stderr, "vellora_renderer: scene %u: %s\n", outcome.number, outcome.check.problem.c_str());
        }
    }
}

void RendererServer::reply(Connection& connection, const std::string& text) {
    connection.out = text;
    connection.sent = 0;
    connection.phase = Connection::Phase::Reply;
    writeTo(connection);
}

void RendererServer::writeTo(Connection& connection) {
    while (connection.sent < connection.out.size()) {
        const long sent = livelink::sendSome(connection.socket, connection.out.data() + connection.sent,
                                             connection.out.size() - connection.sent);
        if (sent < 0) {
            const SocketError reason = livelink::lastSocketError();
            if (reason == SocketError::Interrupted) continue;
            if (reason == SocketError::WouldBlock) return;
            closeConnection(connection);
            return;
        }
        connection.sent += static_cast<size_t>(sent);
        lastActivityMs_ = nowMs();
    }
    if (connection.quitAfterReply) quitRequested_ = true;
    // Closing while the peer still sends would reset the connection and could
    // lose the reply on its way: shut our side and read until the peer closes.
    livelink::shutdownSend(connection.socket);
    connection.out.clear();
    connection.phase = Connection::Phase::Drain;
    connection.phaseSinceMs = nowMs();
}

void RendererServer::closeConnection(Connection& connection) {
    connection.scene.end();
    livelink::closeSocket(connection.socket);
    connection.socket = kNoSocket;
}

}  // namespace renderer
