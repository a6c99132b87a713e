#pragma once
// The live scene: the scene-file writer on a stream that goes to the
// renderer. connect links the stream to a renderer on the loopback
// interface, every call then reaches it as scene-file text, and disconnect
// ends the scene.

#include "importers/sceneapi/noxScene_api_file.h"
#include "platform/livelink/live_connection.h"

namespace livelink {

// The connection is a base so that its stream exists before the writer is
// built on it and outlives the writer.
class LiveScene : private LiveConnection, public noxScene_api_file {
public:
    LiveScene();

    bool connect(const char* host, int port, int mode) override;
    bool disconnect() override;
    // False once the link has broken: the group reaches no renderer. The
    // group is opened all the same, so that the caller's end_group matches.
    bool begin_group(const char* name, bool inline_group) override;

    // False when the stream to the renderer could not be made.
    bool usable() const { return stream() != nullptr; }

    using LiveConnection::bytesSent;
    using LiveConnection::state;
};

}  // namespace livelink
