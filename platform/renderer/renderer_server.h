#pragma once
// The renderer's one loop: listens on a loopback port, stores every live
// scene it receives, has it read back and its preview drawn beside it by a
// check that runs beside the loop, answers scene queries meanwhile, and
// stops when asked, when signalled or after its idle time. One thread,
// non-blocking sockets, a bounded number of connections and bounded buffers
// per connection.

#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/livelink/socket_calls.h"
#include "platform/renderer/model_sets.h"
#include "platform/renderer/renderer_options.h"
#include "platform/renderer/scene_checks.h"

namespace renderer {

class RendererServer {
public:
    static constexpr size_t kMaxConnections = 32;

    explicit RendererServer(RendererOptions options);
    ~RendererServer();
    RendererServer(const RendererServer&) = delete;
    RendererServer& operator=(const RendererServer&) = delete;

    // Binds the first free port of the range and announces the renderer.
    bool start(std::string& error);
    int port() const { return port_; }

    // Serves until a quit request, the idle time or *stop becoming non-zero.
    void run(volatile std::sig_atomic_t* stop);

private:
    struct Connection;

    void acceptAll();
    void readFrom(Connection& connection);
    void writeTo(Connection& connection);
    void handleRequest(Connection& connection, const std::string& line);
    void receiveScene(Connection& connection, const char* data, size_t size);
    void finishScene(Connection& connection);
    void recordChecks();
    void reply(Connection& connection, const std::string& text);
    void closeConnection(Connection& connection);

    RendererOptions options_;
    livelink::Socket listener_ = livelink::kNoSocket;
    int port_ = 0;
    std::string announcement_;
    ModelSets modelSets_;
    unsigned scenesReceived_ = 0;
    std::string sceneStatus_;  // names the last scene that did not read back
    SceneChecks checks_;
    bool quitRequested_ = false;
    int64_t lastActivityMs_ = 0;
    std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace renderer
