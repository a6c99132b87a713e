#pragma once
// A C stream whose bytes a sink takes: the writer of a live scene writes
// into it like into a file. The stream never fails, whatever the sink does
// with the bytes.
//
// On POSIX the C library calls the sink from the writer's own calls. Windows'
// C library has no such streams: there the stream writes into a pipe that a
// forwarder thread empties into the sink, under a lock that settled() takes
// too.

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>

namespace livelink {

class LinkStream {
public:
    using Sink = std::function<void(const char* data, size_t size)>;

    explicit LinkStream(Sink sink);
    // Closes the stream; what it still buffered reaches the sink first.
    ~LinkStream();
    LinkStream(const LinkStream&) = delete;
    LinkStream& operator=(const LinkStream&) = delete;

    // Null only when the stream could not be made.
    FILE* file() const { return file_; }

    // Runs `then` once every byte the stream has handed on so far (what a
    // flush pushed out, not what it still buffers) has reached the sink,
    // with the sink held still meanwhile. State the sink reads is changed
    // only in here.
    void settled(const std::function<void()>& then) const;

private:
    struct Forwarder;

    Sink sink_;
    FILE* file_ = nullptr;
    std::unique_ptr<Forwarder> forwarder_;
};

}  // namespace livelink
