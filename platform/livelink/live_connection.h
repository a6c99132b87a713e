#pragma once
// The stream a live scene writes into: a C stream whose bytes go to the
// renderer's socket while a link is open and are dropped otherwise. A
// renderer that goes away mid-scene breaks the link: later bytes are
// dropped, no signal is raised, and closing the link reports it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/livelink/link_stream.h"
#include "platform/livelink/socket_calls.h"

namespace livelink {

enum class LinkState : int {
    Unconnected = 0,
    Connected = 1,
    Broken = 2,  // the renderer went away or stalled; stays so until the next open
};

class LiveConnection {
public:
    LiveConnection();
    ~LiveConnection();
    LiveConnection(const LiveConnection&) = delete;
    LiveConnection& operator=(const LiveConnection&) = delete;

    // Null only when the stream could not be made.
    FILE* stream() const { return stream_->file(); }

    // Closes any open link, drops what was written while unconnected, and
    // links to a renderer on a loopback host; false for any other host, when
    // nothing listens or when the listener does not answer as a renderer.
    bool open(const char* host, int port, int mode);

    // Sends what is pending, ends the scene and waits for the renderer to
    // confirm every byte; false when no link was open or it broke.
    bool close();

    // As of the bytes the stream has handed on (flushed) so far.
    LinkState state() const;
    uint64_t bytesSent() const;
    // Whether the link has broken as far as the sink has got, without
    // waiting for bytes still on their way to it.
    bool brokenYet() const { return broken_; }

private:
    // The stream's sink; the link's state below changes only in the sink and
    // in LinkStream::settled.
    void send(const char* data, size_t size);
    void dropSocket();

    Socket socket_ = kNoSocket;
    std::atomic<bool> broken_{false};  // read by brokenYet beside the sink
    uint64_t sent_ = 0;
    int timeoutMs_;
    std::unique_ptr<LinkStream> stream_;  // closed before the socket
};

}  // namespace livelink
